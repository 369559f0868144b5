/*
 * Checks that picture files become GL textures with the right colours, alpha and row order. Test
 * pictures are held as pixel rows from the top; the builders encode them as BMP or TGA bytes or
 * save them as PNG. The fixture then loads the file into a Texture, reads the texels back from the
 * bound texture and compares them with the same rows turned bottom first. Other tests compare
 * BmpRewrite's output byte for byte and check when PicturePrefetch hands out a picture decoded
 * ahead. PicturePrefetch is reached through static calls, so the tests that start it also stop it
 * before they end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <IL/il.h>

#include "render/BmpRewrite.h"
#include "render/PicturePrefetch.h"
#include "render/Texture.h"
#include "render/TexturePixels.h"
#include "tests/support/GlContext.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/TempDir.h"

namespace {

struct Rgba {
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
};

// EXPECT_EQ on vectors of texels compares them element by element through this.
bool operator==(const Rgba& x, const Rgba& y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// Googletest prints mismatched texels with this. The casts to int matter, since an unsigned char
// would be streamed as a character, not a number.
std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// A picture given as rows from the top, the way it is seen.
struct Picture {
    int width;
    // Each row must hold exactly width pixels: bmp indexes by width, while tga and savePng run
    // through whole rows and write the width separately.
    std::vector<std::vector<Rgba>> rowsFromTop;
    int height() const { return static_cast<int>(rowsFromTop.size()); }
};

// Three columns, so 24-bit rows need padding in the file and are tight in DevIL.
const Picture kSample = {3,
                        {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
                         {{255, 255, 255, 255}, {0, 0, 0, 255}, {10, 20, 30, 255}}}};

// The four alphas all differ, so a lost or misplaced one shows. The blue pixel has alpha 0 and
// must still keep its colour.
const Picture kTranslucent = {2, {{{255, 0, 0, 255}, {0, 255, 0, 128}}, {{0, 0, 255, 0}, {200, 100, 50, 64}}}};

void put16(std::string& out, uint16_t v)
{
    picture_bytes::putLittleEndian(out, v, 2);
}

void put32(std::string& out, uint32_t v)
{
    picture_bytes::putLittleEndian(out, v, 4);
}

// An uncompressed BMP of 24 or 32 bits, or of 8 bits with a palette of the picture's colours.
std::string bmp(const Picture& picture, int bits, bool topDown = false)
{
    // One entry per pixel in reading order, with repeated colours not merged, so a pixel's index
    // follows from its position alone. This limits an 8-bit picture to 256 pixels.
    std::vector<Rgba> palette;
    if (bits == 8) {
        for (const auto& row : picture.rowsFromTop)
            for (const Rgba& c : row)
                palette.push_back(c);
    }
    // Rows are rounded up to a multiple of 4 bytes: three pixels take 9 bytes at 24 bits and are
    // stored as 12, and 3 bytes at 8 bits are stored as 4.
    int rowBytes = (picture.width * bits / 8 + 3) / 4 * 4;
    uint32_t paletteBytes = bits == 8 ? 256 * 4 : 0;
    // Pixels start after the 14-byte file header, the 40-byte info header and the palette: at 54
    // without a palette, at 1078 with one.
    uint32_t offset = 14 + 40 + paletteBytes;
    std::string out = "BM";
    put32(out, offset + static_cast<uint32_t>(rowBytes * picture.height()));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(picture.width));
    // A negative height marks rows stored from the top. The cast keeps its two's complement bits,
    // so -2 is written as 0xfffffffe.
    put32(out, static_cast<uint32_t>(topDown ? -picture.height() : picture.height()));
    put16(out, 1);
    put16(out, static_cast<uint16_t>(bits));
    put32(out, 0);
    put32(out, static_cast<uint32_t>(rowBytes * picture.height()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, bits == 8 ? 256 : 0);
    put32(out, 0);
    // All 256 entries are written, because the header states that count and the pixel offset
    // allows for it. Entries past the picture's colours are black.
    for (uint32_t i = 0; i < paletteBytes / 4; ++i) {
        Rgba c = i < palette.size() ? palette[i] : Rgba{0, 0, 0, 0};
        // Palette entries are stored blue, green, red and then a reserved byte, so the picture's
        // alpha is not kept here.
        out += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r), '\0'};
    }
    for (int n = 0; n < picture.height(); ++n) {
        // n counts rows as the file stores them. For a bottom-up file of two rows, n = 0 picks row
        // 1, the lowest one seen.
        int fromTop = topDown ? n : picture.height() - 1 - n;
        std::string row;
        for (int x = 0; x < picture.width; ++x) {
            const Rgba& c = picture.rowsFromTop[fromTop][x];
            if (bits == 8) {
                // Matches the order in which the palette was filled: row 1, column 2 of a picture
                // three wide gives index 5, the sixth colour.
                row += static_cast<char>(fromTop * picture.width + x);
                continue;
            }
            row += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
            if (bits == 32)
                row += static_cast<char>(c.a);
        }
        // Adds the zero padding that rowBytes allows for; the headers were written with the padded
        // size already.
        row.resize(static_cast<size_t>(rowBytes), '\0');
        out += row;
    }
    return out;
}

// An uncompressed 32-bit TGA with its rows stored from the bottom; DevIL delivers it as BGRA.
std::string tga(const Picture& picture)
{
    std::string out;
    // No identification text, no colour map, and image type 2, which is uncompressed true colour.
    out += {'\0', '\0', '\2'};
    // The colour map fields, five bytes in all, must be present even though there is no map. The
    // two 16-bit values after them are the picture's origin.
    put16(out, 0);
    put16(out, 0);
    out += '\0';
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<uint16_t>(picture.width));
    put16(out, static_cast<uint16_t>(picture.height()));
    // 32 bits per pixel, then a descriptor with 8 alpha bits. The descriptor's row order bit is
    // clear, which means rows from the bottom, so the loop below must start with the last row.
    out += {'\x20', '\x08'};
    for (int y = picture.height() - 1; y >= 0; --y)
        for (const Rgba& c : picture.rowsFromTop[y])
            out += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r), static_cast<char>(c.a)};
    return out;
}

// Colour masks, red, green, blue and alpha.
using Masks = std::vector<uint32_t>;
// The masks apply to a little-endian word, so the bytes in the file lie blue, green, red, alpha.
// In kRgba8888 red comes first instead.
const Masks kBgra8888 = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
const Masks kRgba8888 = {0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000};
// Three masks mean no alpha; maskedBmp looks at the count before it uses a fourth.
const Masks kRgb565 = {0xf800, 0x07e0, 0x001f};
const Masks kRgb555 = {0x7c00, 0x03e0, 0x001f};
const Masks kArgb4444 = {0x0f00, 0x00f0, 0x000f, 0xf000};

// value (0..255) in a channel of mask, rounded to the mask's steps.
uint32_t field(unsigned char value, uint32_t mask)
{
    // An empty mask has no set bit for the loop below to stop at, and the shift would run past the
    // width of the mask.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const uint32_t largest = mask >> shift;
    return ((value * largest + 127) / 255) << shift;
}

// A BMP of 16- or 32-bit pixels packed through masks; the header carries the masks when compression is 3 or 6.
std::string maskedBmp(const Picture& picture, uint32_t infoSize, int bits, uint32_t compression, const Masks& masks,
                      bool topDown = false)
{
    picture_bytes::Bmp bmp;
    bmp.infoSize = infoSize;
    bmp.width = picture.width;
    bmp.topDown = topDown;
    bmp.bitsPerPixel = bits;
    bmp.compression = compression;
    // With other compressions the header gets no masks, though the pixels are still packed with
    // them. The caller must then pass the layout a reader assumes, as the uncompressed 16-bit
    // cases do with kRgb555.
    if (compression == 3 || compression == 6)
        bmp.masks = masks;
    // Rows are handed over from the top whatever topDown says; the flag is only passed on.
    for (const auto& row : picture.rowsFromTop) {
        std::string bytes;
        for (const Rgba& c : row) {
            // The channels occupy separate bits, so they can be joined with or. Pure red in
            // kRgb565 becomes 0xf800, stored as the bytes 00 f8.
            const uint32_t word = field(c.r, masks[0]) | field(c.g, masks[1]) | field(c.b, masks[2]) |
                (masks.size() > 3 ? field(c.a, masks[3]) : 0);
            picture_bytes::putLittleEndian(bytes, word, bits / 8);
        }
        bmp.rowsFromTop.push_back(bytes);
    }
    return picture_bytes::bmpBytes(bmp);
}

// A BMP of 24-bit pixels, or of 8-bit ones with a palette of the picture's colours (run-length encoded on asking).
std::string laterBmp(const Picture& picture, uint32_t infoSize, int bits, bool topDown = false, bool runs = false)
{
    picture_bytes::Bmp bmp;
    bmp.infoSize = infoSize;
    bmp.width = picture.width;
    bmp.topDown = topDown;
    bmp.bitsPerPixel = bits;
    bmp.compression = runs ? 1 : 0;
    // Collects all rows when runs are used, since run-length data is one stream and not rows of
    // equal length.
    std::string encoded;
    for (int y = 0; y < picture.height(); ++y) {
        // Runs list rows from the bottom: each pixel a run of one, then the end of the row.
        const auto& row = picture.rowsFromTop[static_cast<size_t>(runs ? picture.height() - 1 - y : y)];
        std::string bytes;
        for (const Rgba& c : row) {
            if (bits == 24) {
                bytes += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
                continue;
            }
            // Taken before the colour is added, so it is the index of the new entry. With runs the
            // rows are visited from the bottom, and index 0 is then the bottom left pixel.
            const char index = static_cast<char>(bmp.palette.size());
            // Packed as 0x00RRGGBB: (10, 20, 30) becomes 0x000a141e.
            bmp.palette.push_back((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
            // A run is a count and an index, so each pixel takes two bytes here instead of one.
            bytes += runs ? std::string{'\1', index} : std::string(1, index);
        }
        if (runs)
            encoded += bytes + std::string{'\0', '\0'};
        else
            bmp.rowsFromTop.push_back(bytes);
    }
    if (runs) {
        // Zero and one end the whole picture. kSample gives two rows of 8 bytes, each three runs
        // and a row end, plus these 2, so 18 bytes. They are built from character lists because a
        // string literal would stop at its first zero.
        bmp.rowsFromTop = {encoded + std::string{'\0', '\1'}};
        // The stream is a single entry in rowsFromTop, so the number of entries no longer tells
        // the height and it has to be given separately.
        bmp.runHeight = picture.height();
    }
    return picture_bytes::bmpBytes(bmp);
}

// Saves a PNG through DevIL with the picture's top row first in the file.
std::string savePng(const std::string& path, const Picture& picture, ILenum format, ILenum type)
{
    // Any format other than the three named counts as one channel, which suits IL_LUMINANCE.
    int channels = format == IL_RGBA ? 4 : format == IL_RGB ? 3 : format == IL_LUMINANCE_ALPHA ? 2 : 1;
    int bytes = type == IL_UNSIGNED_SHORT ? 2 : 1;
    std::vector<unsigned char> data;
    for (const auto& row : picture.rowsFromTop) {
        for (const Rgba& c : row) {
            std::vector<unsigned char> values;
            // Grey formats store the red value alone, which is why grey() spreads red over the
            // other channels to get the expected picture.
            if (channels >= 3)
                values = {c.r, c.g, c.b};
            else
                values = {c.r};
            if (channels == 4 || channels == 2)
                values.push_back(c.a);
            // For 16 bits the byte is written twice, so 128 becomes 0x8080. That is 128 * 257, the
            // same fraction of full scale, and it reads the same in either byte order.
            for (unsigned char v : values)
                for (int b = 0; b < bytes; ++b)
                    data.push_back(v);
        }
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(static_cast<ILuint>(picture.width), static_cast<ILuint>(picture.height()), 1,
               static_cast<ILubyte>(channels), format, type, data.data());
    // Tells DevIL that the first row of data is the top one. Without it the rows could be saved
    // upside down and the row order checks would mean nothing.
    ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
    // DevIL refuses to save over an existing file unless this is enabled.
    ilEnable(IL_FILE_OVERWRITE);
    ilSave(IL_PNG, path.c_str());
    ilDeleteImages(1, &image);
    return path;
}

Picture grey(const Picture& picture)
{
    Picture result = picture;
    for (auto& row : result.rowsFromTop)
        for (Rgba& c : row)
            c = {c.r, c.r, c.r, c.a};
    return result;
}

// Gives the expected picture for files that carry no alpha, since GL reads a missing alpha channel
// back as 255.
Picture opaque(const Picture& picture)
{
    Picture result = picture;
    for (auto& row : result.rowsFromTop)
        for (Rgba& c : row)
            c.a = 255;
    return result;
}

// Colours a 16-bit pixel holds exactly: 132 is 16 of 31 steps, 130 is 32 of 63, 136 is 8 of 15, 68 is 4 of 15.
const Picture kSteps565 = {3,
                          {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
                           {{255, 255, 255, 255}, {0, 0, 0, 255}, {132, 130, 132, 255}}}};
// Green has 5 bits here instead of 6, so the last pixel uses 132 for it, not the 130 of kSteps565.
const Picture kSteps555 = {3,
                          {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
                           {{255, 255, 255, 255}, {0, 0, 0, 255}, {132, 132, 132, 255}}}};
// All values are multiples of 17, which is 255 / 15, so 4 bits hold them exactly: 204 is stored as
// 12 and read back as 12 * 17.
const Picture kSteps4444 = {2, {{{255, 0, 0, 255}, {0, 255, 0, 136}}, {{0, 0, 255, 0}, {204, 102, 51, 68}}}};

// The static readers work on whatever is bound to GL_TEXTURE_2D, not on a given Texture, so a test
// has to read a texture while it is still bound, before it loads another.
class RenderTextureTest : public GlTest {
protected:
    static GLint level0(GLenum parameter)
    {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
        return value;
    }

    // Texels of the bound texture, rows from the bottom as GL stores them.
    static std::vector<Rgba> texels()
    {
        int w = level0(GL_TEXTURE_WIDTH);
        int h = level0(GL_TEXTURE_HEIGHT);
        std::vector<Rgba> out(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0});
        // With a pack alignment of 8, a row of three texels would take 16 bytes instead of 12 and
        // GL would write past the end of the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Asking for RGBA bytes gives one layout for every internal format, so textures with and
        // without alpha can be compared in the same way.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    // What GL should hold: the bottom row of the picture first.
    static std::vector<Rgba> expectedTexels(const Picture& picture)
    {
        std::vector<Rgba> out;
        for (int y = picture.height() - 1; y >= 0; --y)
            for (const Rgba& c : picture.rowsFromTop[y])
                out.push_back(c);
        return out;
    }

    // Loads the file and puts what the constructor wrote to standard output in printed, replacing
    // its earlier content. The fixture owns the returned texture, so callers must not delete it.
    Texture* loadCaptured(const std::string& path, std::string& printed)
    {
        testing::internal::CaptureStdout();
        Texture* texture = new Texture(path);
        // Pushes out what is still in the C buffer, so that it counts as output of this load.
        std::fflush(stdout);
        printed = testing::internal::GetCapturedStdout();
        textures.push_back(texture);
        return texture;
    }

    void TearDown() override
    {
        // Also runs after a failed ASSERT, so tests need no clean-up of their own. A failed load
        // leaves id 0, which glDeleteTextures ignores. The id is read from the object, so the GL
        // texture has to go first.
        for (Texture* texture : textures) {
            glDeleteTextures(1, &texture->id);
            delete texture;
        }
    }

    TempDir dir;
    std::vector<Texture*> textures;
};

// Dropped demands a texture without alpha bits and Kept one with 8. EitherWay skips both checks
// and leaves only the colours and the texels read back.
enum class Alpha { Dropped, Kept, EitherWay };

struct PictureCase {
    // Becomes part of the test's name, so it must be unique within its list and hold only letters,
    // digits or underscores.
    const char* name;
    // Writes the fixture into the directory and returns its path.
    std::string (*make)(const TempDir& dir);
    // What the texture must hold, which can differ from the picture that was written: a grey PNG
    // made from kSample is compared with its grey version.
    Picture shown;
    Alpha alpha;
};

// Makes googletest show the case by name in its messages instead of dumping the bytes of the
// struct.
void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << c.name;
}

// Every test of this suite runs for every case of both lists below, so a new case is also checked
// for decoding ahead.
class RenderPictureFormats : public RenderTextureTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(RenderPictureFormats, ShowsTrueColoursWithTheFirstRowAtTheBottom)
{
    const PictureCase& c = GetParam();
    std::string path = c.make(dir);
    std::string printed;
    Texture* texture = loadCaptured(path, printed);

    // Stops here on a failed load, since the checks below would otherwise read some other texture.
    ASSERT_NE(texture->id, 0u);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The load must leave its texture bound; level0 and texels depend on it.
    EXPECT_EQ(static_cast<GLuint>(bound), texture->id);

    EXPECT_EQ(level0(GL_TEXTURE_WIDTH), c.shown.width);
    EXPECT_EQ(level0(GL_TEXTURE_HEIGHT), c.shown.height());
    // The sizes show that GL stores full 8-bit channels and has not picked a smaller format that
    // would round the colours.
    EXPECT_EQ(level0(GL_TEXTURE_RED_SIZE), 8);
    EXPECT_EQ(level0(GL_TEXTURE_GREEN_SIZE), 8);
    EXPECT_EQ(level0(GL_TEXTURE_BLUE_SIZE), 8);
    GLint internal = level0(GL_TEXTURE_INTERNAL_FORMAT);
    if (c.alpha == Alpha::Kept) {
        EXPECT_EQ(level0(GL_TEXTURE_ALPHA_SIZE), 8);
        // GL may report either the unsized format that was asked for or the sized one it chose, so
        // both are accepted.
        EXPECT_TRUE(internal == GL_RGBA || internal == GL_RGBA8) << std::hex << internal;
    } else if (c.alpha == Alpha::Dropped) {
        EXPECT_EQ(level0(GL_TEXTURE_ALPHA_SIZE), 0);
        EXPECT_TRUE(internal == GL_RGB || internal == GL_RGB8) << std::hex << internal;
    }

    EXPECT_EQ(texels(), expectedTexels(c.shown));
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A PNG or BMP decoded on the worker gives the pixels its loading step would decode; other kinds are left to the
// loading step. Queued twice, the file is taken twice, and the second use becomes the texture itself.
TEST_P(RenderPictureFormats, DecodedAheadGivesThePixelsOfTheLoadingStep)
{
    const PictureCase& c = GetParam();
    const std::string path = c.make(dir);
    // Two entries are needed: take uses up the first, and the load further down the second.
    PicturePrefetch::start({path, path});
    TexturePixels ahead;
    // Called straight after start without finish, so the expectation below relies on take waiting
    // for a decode that is still under way.
    const bool taken = PicturePrefetch::take(path, ahead);
    EXPECT_EQ(taken, !endsWith(path, ".tga"));
    TexturePixels here;
    ASSERT_TRUE(TexturePixels::decode(path, 16384, here));
    if (taken) {
        EXPECT_EQ(ahead.width, here.width);
        EXPECT_EQ(ahead.height, here.height);
        EXPECT_EQ(ahead.format, here.format);
        EXPECT_EQ(ahead.bytes, here.bytes);
    }
    std::string printed;
    Texture* texture = loadCaptured(path, printed);
    // Must come after the load, which is meant to use the second entry, and stands before the
    // ASSERT so that a failure there cannot leave the worker running into the next test.
    PicturePrefetch::stop();
    ASSERT_NE(texture->id, 0u);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(texels(), expectedTexels(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RenderPictureFormats,
    ::testing::Values(
        PictureCase{"Bmp24", [](const TempDir& d) { return d.write("p24.bmp", bmp(kSample, 24)); }, kSample,
                    Alpha::Dropped},
        PictureCase{"Bmp24TopDown", [](const TempDir& d) { return d.write("p24top.bmp", bmp(kSample, 24, true)); },
                    kSample, Alpha::Dropped},
        // Whether the fourth byte of a 32-bit BMP counts as alpha is the decoder's choice; colours must hold.
        PictureCase{"Bmp32", [](const TempDir& d) { return d.write("p32.bmp", bmp(opaque(kTranslucent), 32)); },
                    opaque(kTranslucent), Alpha::EitherWay},
        PictureCase{"Tga32Bgra", [](const TempDir& d) { return d.write("p32.tga", tga(kTranslucent)); }, kTranslucent,
                    Alpha::Kept},
        PictureCase{"Bmp8Palette", [](const TempDir& d) { return d.write("p8.bmp", bmp(kSample, 8)); }, kSample,
                    Alpha::Dropped},
        PictureCase{
            "PngRgba",
            [](const TempDir& d) { return savePng(d.path() + "/rgba.png", kTranslucent, IL_RGBA, IL_UNSIGNED_BYTE); },
            kTranslucent, Alpha::Kept},
        PictureCase{"PngRgb",
                    [](const TempDir& d) { return savePng(d.path() + "/rgb.png", kSample, IL_RGB, IL_UNSIGNED_BYTE); },
                    kSample, Alpha::Dropped},
        PictureCase{
            "Png16Bit",
            [](const TempDir& d) { return savePng(d.path() + "/wide.png", kTranslucent, IL_RGBA, IL_UNSIGNED_SHORT); },
            kTranslucent, Alpha::Kept},
        PictureCase{
            "PngGrey",
            [](const TempDir& d) { return savePng(d.path() + "/grey.png", kSample, IL_LUMINANCE, IL_UNSIGNED_BYTE); },
            opaque(grey(kSample)), Alpha::Dropped},
        PictureCase{"PngGreyAlpha",
                    [](const TempDir& d) {
                        // Stores red and alpha only, so (200, 100, 50, 64) is expected back as
                        // (200, 200, 200, 64).
                        return savePng(d.path() + "/greyalpha.png", kTranslucent, IL_LUMINANCE_ALPHA, IL_UNSIGNED_BYTE);
                    },
                    grey(kTranslucent), Alpha::Kept}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// BMPs with each info header size, colour masks, alpha and row order, as image editors and ImageMagick write them.
INSTANTIATE_TEST_SUITE_P(
    LaterBmps, RenderPictureFormats,
    ::testing::Values(
        PictureCase{"Header40BitFields32InRgbaOrder",
                    [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kSample, 40, 32, 3, kRgba8888)); }, kSample,
                    Alpha::Dropped},
        PictureCase{"Header40AlphaBitFields32",
                    [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kTranslucent, 40, 32, 6, kBgra8888)); },
                    kTranslucent, Alpha::Kept},
        PictureCase{"Header40Uncompressed16",
                    [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kSteps555, 40, 16, 0, kRgb555)); },
                    kSteps555, Alpha::Dropped},
        PictureCase{"Header52BitFields16Rgb565",
                    [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kSteps565, 52, 16, 3, kRgb565)); },
                    kSteps565, Alpha::Dropped},
        PictureCase{"Header56BitFields32Alpha",
                    [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kTranslucent, 56, 32, 3, kBgra8888)); },
                    kTranslucent, Alpha::Kept},
        PictureCase{"Header108BitFields16Argb4444",
                    [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kSteps4444, 108, 16, 3, kArgb4444)); },
                    kSteps4444, Alpha::Kept},
        PictureCase{"Header108Palette8", [](const TempDir& d) { return d.write("a.bmp", laterBmp(kSample, 108, 8)); },
                    kSample, Alpha::Dropped},
        PictureCase{"Header124Rgb24", [](const TempDir& d) { return d.write("a.bmp", laterBmp(kSample, 124, 24)); },
                    kSample, Alpha::Dropped},
        PictureCase{"Header124Rgb24TopDown",
                    [](const TempDir& d) { return d.write("a.bmp", laterBmp(kSample, 124, 24, true)); }, kSample,
                    Alpha::Dropped},
        PictureCase{"Header124Uncompressed16TopDown",
                    [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kSteps555, 124, 16, 0, kRgb555, true)); },
                    kSteps555, Alpha::Dropped},
        PictureCase{"Header124BitFields32Alpha",
                    [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kTranslucent, 124, 32, 3, kBgra8888)); },
                    kTranslucent, Alpha::Kept},
        PictureCase{
            "Header124BitFields32AlphaTopDown",
            [](const TempDir& d) { return d.write("a.bmp", maskedBmp(kTranslucent, 124, 32, 3, kBgra8888, true)); },
            kTranslucent, Alpha::Kept},
        PictureCase{"Header124RunLength8",
                    [](const TempDir& d) { return d.write("a.bmp", laterBmp(kSample, 124, 8, false, true)); }, kSample,
                    Alpha::Dropped}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// A later header is cut to the 40 bytes DevIL reads, and the file is then exactly the one written with those.
TEST(BmpRewrites, ALaterHeaderIsCutToTheWindowsHeaderByteForByte)
{
    struct Case {
        const char* what;
        int bits;
        bool topDown;
        bool runs;
    };
    const Case cases[] = {
        {"24 bits", 24, false, false},
        {"24 bits stored top first", 24, true, false},
        {"a palette", 8, false, false},
        {"runs of a palette", 8, false, true},
    };
    for (uint32_t infoSize : {52u, 56u, 108u, 124u}) {
        for (const Case& c : cases) {
            const std::string later = laterBmp(kSample, infoSize, c.bits, c.topDown, c.runs);
            // The same picture and options with only the header size changed, so any difference
            // from the rewritten bytes comes from the rewrite.
            const std::string windows = laterBmp(kSample, 40, c.bits, c.topDown, c.runs);
            const BmpRewrite rewrite =
                BmpRewrite::of(reinterpret_cast<const unsigned char*>(later.data()), later.size());
            EXPECT_EQ(rewrite.form, BmpRewrite::Form::ShortHeader) << c.what << ", header " << infoSize;
            // Comparing whole files also covers the size and offset fields in the headers, which
            // have to change along with the shorter header.
            EXPECT_EQ(std::string(rewrite.bytes.begin(), rewrite.bytes.end()), windows)
                << c.what << ", header " << infoSize;
        }
    }
    // A picture with the Windows header goes to DevIL as it is.
    const std::string windows = laterBmp(kSample, 40, 24);
    EXPECT_EQ(BmpRewrite::of(reinterpret_cast<const unsigned char*>(windows.data()), windows.size()).form,
              BmpRewrite::Form::Unchanged);
}

TEST_F(RenderTextureTest, RepeatsAndSamplesNearestWithoutMipmaps)
{
    std::string printed;
    Texture* texture = loadCaptured(dir.write("p.bmp", bmp(kSample, 24)), printed);
    ASSERT_NE(texture->id, 0u);
    glBindTexture(GL_TEXTURE_2D, texture->id);

    struct Parameter {
        GLenum name;
        GLint value;
    };
    for (const Parameter& p :
         {Parameter{GL_TEXTURE_WRAP_S, GL_REPEAT}, Parameter{GL_TEXTURE_WRAP_T, GL_REPEAT},
          Parameter{GL_TEXTURE_MAG_FILTER, GL_NEAREST}, Parameter{GL_TEXTURE_MIN_FILTER, GL_NEAREST}}) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
        EXPECT_EQ(value, p.value) << std::hex << p.name;
    }
    // Only level 0 exists.
    EXPECT_EQ(level0(GL_TEXTURE_WIDTH), 3);
    // Starts at -1 so that a query that writes nothing cannot pass for the 0 GL reports for a
    // level that does not exist.
    GLint level1Width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
    EXPECT_EQ(level1Width, 0);
}

TEST_F(RenderTextureTest, LeavesTheUnpackAlignmentAsItFoundIt)
{
    // Three 24-bit pixels make a tight row of 9 bytes, which GL would read as 12 at this
    // alignment. A loader therefore has reason to change the setting, and 4 shows whether it was
    // put back.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::string printed;
    loadCaptured(dir.write("p.bmp", bmp(kSample, 24)), printed);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

TEST_F(RenderTextureTest, BackslashPathsAreOpened)
{
    // Written with a forward slash and opened with backslashes, so the load succeeds only if the
    // separators are converted.
    dir.write("Texture/p.bmp", bmp(kSample, 24));
    std::string printed;
    Texture* texture = loadCaptured(dir.path() + "\\Texture\\p.bmp", printed);
    EXPECT_NE(texture->id, 0u);
}

TEST_F(RenderTextureTest, UnreadableFilesLeaveIdZeroAndPrintNothing)
{
    GLint before = 0;
    glGenTextures(1, reinterpret_cast<GLuint*>(&before));
    glDeleteTextures(1, reinterpret_cast<GLuint*>(&before));

    // Three ways to fail: no file, a file that is no picture, and a BMP cut after 20 bytes, which
    // is 6 bytes into its info header.
    for (const std::string& path : {dir.path() + "/missing.png", dir.write("garbage.png", "not a picture at all"),
                                    dir.write("truncated.bmp", bmp(kSample, 24).substr(0, 20))}) {
        SCOPED_TRACE(path);
        std::string printed;
        Texture* texture = loadCaptured(path, printed);
        EXPECT_EQ(texture->id, 0u);
        EXPECT_EQ(printed, "");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A picture rewritten after the worker decoded it is decoded again at its loading step.
TEST_F(RenderTextureTest, PictureChangedSinceItWasDecodedAheadIsDecodedAgain)
{
    const std::string path = dir.write("p.bmp", bmp(kSample, 24));
    PicturePrefetch::start({path});
    // Waits until the first version has been decoded. Without it the worker might read the file
    // only after the rewrite, and the test would pass without testing anything.
    PicturePrefetch::finish();
    // The new picture is 2 by 2 instead of 3 by 2, and its file has 70 bytes instead of 78, so old
    // pixels cannot be taken for new ones.
    dir.write("p.bmp", bmp(kTranslucent, 24));
    std::string printed;
    Texture* texture = loadCaptured(path, printed);
    PicturePrefetch::stop();
    ASSERT_NE(texture->id, 0u);
    // The file has 24 bits per pixel, so the alphas of kTranslucent are lost and 255 is expected.
    EXPECT_EQ(texels(), expectedTexels(opaque(kTranslucent)));
}

// Files not queued, taken more often than queued, unreadable, or larger than every GL takes are not handed out; the
// loading step reads them and says what it says then.
TEST_F(RenderTextureTest, OnlyQueuedPicturesThatDecodeSilentlyAreHandedOut)
{
    const std::string once = dir.write("once.bmp", bmp(kSample, 24));
    const std::string garbage = dir.write("garbage.png", "not a picture at all");
    // One texel wider than 1024 and a single row high, so it goes past the limit with little data.
    const Picture wide = {1025, {std::vector<Rgba>(1025, Rgba{10, 20, 30, 255})}};
    const std::string large = savePng(dir.path() + "/wide.png", wide, IL_RGB, IL_UNSIGNED_BYTE);
    const std::string missing = dir.path() + "/missing.png";
    PicturePrefetch::start({once, garbage, large, missing});
    TexturePixels pixels;
    // A readable picture that was not passed to start, so it is refused for not being queued and
    // not for its content.
    EXPECT_FALSE(PicturePrefetch::take(dir.write("other.bmp", bmp(kSample, 24)), pixels));
    EXPECT_TRUE(PicturePrefetch::take(once, pixels));
    EXPECT_EQ(pixels.width, 3);
    EXPECT_FALSE(PicturePrefetch::take(once, pixels));
    // The refused take must leave the pixels of the earlier one untouched.
    EXPECT_EQ(pixels.width, 3);
    for (const std::string& path : {garbage, large, missing})
        EXPECT_FALSE(PicturePrefetch::take(path, pixels)) << path;
    std::string printed;
    // The picture refused above still loads in the ordinary way, provided the GL in use takes a
    // width of 1025.
    EXPECT_NE(loadCaptured(large, printed)->id, 0u);
    EXPECT_EQ(level0(GL_TEXTURE_WIDTH), 1025);
    EXPECT_EQ(loadCaptured(garbage, printed)->id, 0u);
    EXPECT_EQ(printed, "");
    PicturePrefetch::stop();
}

// The worker runs what it is given to wait for (the model import, in the game) before it decodes anything.
TEST_F(RenderTextureTest, DecodingAheadStartsAfterWhatItWaitsFor)
{
    const std::string path = dir.write("p.bmp", bmp(kSample, 24));
    int waits = 0;
    // The worker gets a reference to waits, so waits has to live until stop has returned.
    PicturePrefetch::start({path}, [&waits] { ++waits; });
    TexturePixels pixels;
    EXPECT_TRUE(PicturePrefetch::take(path, pixels));
    // Read only after take has handed out a decoded picture, by which time the function must have
    // run, and exactly once.
    EXPECT_EQ(waits, 1);
    PicturePrefetch::stop();
}

TEST_F(RenderTextureTest, LoadLaterFillsADefaultTexture)
{
    Texture* texture = new Texture();
    // This test does not go through loadCaptured, so it has to register the texture itself for
    // TearDown to free it.
    textures.push_back(texture);
    EXPECT_EQ(texture->id, 0u);
    texture->load(dir.write("p.bmp", bmp(kSample, 24)));
    ASSERT_NE(texture->id, 0u);
    // GL counts a name as a texture only once it has been bound, so this checks more than that an
    // id was generated.
    EXPECT_EQ(glIsTexture(texture->id), GL_TRUE);
}

}  // namespace
