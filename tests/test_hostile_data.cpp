// Data files as a modder might leave them: pictures read from memory must give the same ground as from disk, and
// whatever bytes arrive, the readers give an empty or a sound result instead of reading past their input.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <IL/il.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "render/BmpRewrite.h"
#include "render/PictureFile.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMapTerrain.h"
#include "tests/support/GlContext.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/TempDir.h"

namespace {

using picture_bytes::setLittleEndian;

std::vector<unsigned char> bytesOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The pictures the height-grid fuzzer starts from: BMPs of 1, 4, 8, 16, 24 and 32 bits (plain and RLE, and two with
// a newer header), PNGs of grey, palette, RGB and RGBA pixels, and broken pictures the fuzzer found.
std::vector<std::string> seedPictures()
{
    const std::string folder = sourcePath("tests/fuzz/corpus/fuzz_height_grid");
    std::vector<std::string> paths;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return paths;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && (name.substr(name.size() - 4) == ".bmp" || name.substr(name.size() - 4) == ".png"))
            paths.push_back(folder + "/" + name);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

class HostileHeightPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ilInit(); }
};

TEST_F(HostileHeightPictures, MemoryAndFileGiveTheSameGround)
{
    const std::vector<std::string> pictures = seedPictures();
    ASSERT_GE(pictures.size(), 14u);
    for (const std::string& path : pictures) {
        const std::vector<unsigned char> bytes = bytesOf(path);
        const std::string name = path.substr(path.find_last_of('/') + 1);
        const HeightGrid::Table fromFile = HeightGrid::read(path);
        const HeightGrid::Table fromMemory = HeightGrid::readMemory(name, bytes.data(), bytes.size());
        EXPECT_EQ(fromMemory, fromFile) << name;
        // Pictures with the later "v5" BMP headers load like the others.
        const bool refused = name.compare(0, 7, "broken_") == 0;
        EXPECT_EQ(fromFile.empty(), refused) << name;
    }
}

TEST_F(HostileHeightPictures, ThePictureKindComesFromTheNameOrElseFromTheBytes)
{
    const std::string path = sourcePath("tests/fuzz/corpus/fuzz_height_grid/rgb24.bmp");
    const std::vector<unsigned char> bytes = bytesOf(path);
    const HeightGrid::Table expected = HeightGrid::read(path);
    ASSERT_EQ(expected.size(), 16u);

    EXPECT_EQ(HeightGrid::readMemory("ground", bytes.data(), bytes.size()), expected);
    // A BMP's bytes under a PNG's name go to the PNG reader, which refuses them, as it would for such a file.
    EXPECT_TRUE(HeightGrid::readMemory("ground.png", bytes.data(), bytes.size()).empty());
}

TEST_F(HostileHeightPictures, BrokenPicturesGiveAnEmptyTable)
{
    const std::vector<unsigned char> bmp = bytesOf(sourcePath("tests/fuzz/corpus/fuzz_height_grid/rgb24.bmp"));
    const std::vector<unsigned char> png = bytesOf(sourcePath("tests/fuzz/corpus/fuzz_height_grid/grey8.png"));
    ASSERT_GT(bmp.size(), 100u);
    ASSERT_GT(png.size(), 100u);
    const std::string text = "not a picture at all";

    struct Case {
        const char* what;
        std::string name;
        const unsigned char* bytes;
        std::size_t size;
    };
    const Case cases[] = {
        {"no bytes", "Heightmap.bmp", nullptr, 0},
        {"an empty buffer", "Heightmap.bmp", bmp.data(), 0},
        {"a BMP header only", "Heightmap.bmp", bmp.data(), 54},
        {"a BMP cut in its pixels", "Heightmap.bmp", bmp.data(), bmp.size() / 2},
        {"a PNG cut after its header", "Heightmap.png", png.data(), 33},
        {"a PNG cut in its data", "Heightmap.png", png.data(), png.size() - 20},
        {"text", "Heightmap.bmp", reinterpret_cast<const unsigned char*>(text.data()), text.size()},
        {"text without a name", "", reinterpret_cast<const unsigned char*>(text.data()), text.size()},
    };
    for (const Case& c : cases) {
        const HeightGrid::Table table = HeightGrid::readMemory(c.name, c.bytes, c.size);
        // Either nothing, or a whole table that the lookup can read.
        for (const std::vector<float>& row : table)
            EXPECT_EQ(row.size(), table.front().size()) << c.what;
        EXPECT_GE(HeightGrid::groundHeight(table, 2.0f, 64.0f, 64.0f), -10.0f) << c.what;
    }
    EXPECT_TRUE(HeightGrid::readMemory("Heightmap.bmp", nullptr, 0).empty());
    EXPECT_TRUE(HeightGrid::readMemory("Heightmap.bmp", bmp.data(), 54).empty());
    EXPECT_TRUE(HeightGrid::readMemory("", reinterpret_cast<const unsigned char*>(text.data()), text.size()).empty());
}

// A PNG made of the given chunks, each written as length, type, data and a checksum of zeros.
std::vector<unsigned char> png(const std::vector<std::pair<std::string, std::size_t>>& chunks,
                               std::size_t declaredExtra = 0)
{
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const std::size_t length = chunks[i].second;
        // The last chunk may claim more data than it carries.
        const std::size_t declared = length + (i + 1 == chunks.size() ? declaredExtra : 0);
        std::string lengthField;
        picture_bytes::putBigEndian(lengthField, static_cast<std::uint32_t>(declared));
        bytes.insert(bytes.end(), lengthField.begin(), lengthField.end());
        bytes.insert(bytes.end(), chunks[i].first.begin(), chunks[i].first.end());
        bytes.insert(bytes.end(), length + 4, 0);
    }
    return bytes;
}

TEST(PictureStructure, APngMustReachItsEndChunkWithEveryChunkInside)
{
    using Chunks = std::vector<std::pair<std::string, std::size_t>>;
    const Chunks whole = {{"IHDR", 13}, {"IDAT", 20}, {"IEND", 0}};
    const std::vector<unsigned char> complete = png(whole);

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool holds;
    };
    const Case cases[] = {
        {"header, data and end", complete, true},
        {"bytes after the end chunk",
         [&] {
             auto b = complete;
             b.insert(b.end(), 7, 0xff);
             return b;
         }(),
         true},
        {"no end chunk", png({{"IHDR", 13}, {"IDAT", 20}}), false},
        {"cut inside the data", std::vector<unsigned char>(complete.begin(), complete.begin() + 40), false},
        {"cut inside a chunk header", std::vector<unsigned char>(complete.begin(), complete.begin() + 14), false},
        {"a chunk claiming one byte too many", png({{"IHDR", 13}, {"IDAT", 20}}, 1), false},
        {"a chunk claiming two gigabytes", png({{"IHDR", 13}, {"gAMA", 4}}, 0x7ffffff0), false},
        {"a chunk claiming four gigabytes", png({{"IHDR", 13}, {"tEXt", 4}}, 0xfffffff0), false},
        {"only the signature", std::vector<unsigned char>(complete.begin(), complete.begin() + 8), false},
        {"other bytes are not judged", {'G', 'I', 'F', '8'}, true},
        {"nothing at all is not judged", {}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFile::holdsTogether(c.bytes.data(), c.bytes.size()), c.holds) << c.what;
}

// A BMP with the Windows info header and payload bytes of 0x80 after it; every field can be bent afterwards.
std::vector<unsigned char> bmpFile(int width, int height, int bitsPerPixel, std::uint32_t compression,
                                   std::size_t payload)
{
    std::vector<unsigned char> bytes(54 + payload, 0x80);
    std::fill(bytes.begin(), bytes.begin() + 54, 0);
    bytes.at(0) = 'B';
    bytes.at(1) = 'M';
    setLittleEndian(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    setLittleEndian(bytes, 10, 54);
    setLittleEndian(bytes, 14, 40);
    setLittleEndian(bytes, 18, static_cast<std::uint32_t>(width));
    setLittleEndian(bytes, 22, static_cast<std::uint32_t>(height));
    bytes.at(26) = 1;
    bytes.at(28) = static_cast<unsigned char>(bitsPerPixel);
    setLittleEndian(bytes, 30, compression);
    return bytes;
}

// A 24-bit BMP of width by height pixels.
std::vector<unsigned char> bmp(int width, int height)
{
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    return bmpFile(width, height, 24, 0, rowBytes * static_cast<std::size_t>(height));
}

// An 8-bit run-length BMP with a one-colour palette whose runs stop at once (the rest of the picture is blank).
std::vector<unsigned char> rle8(int width, int height)
{
    std::vector<unsigned char> bytes = bmpFile(width, height, 8, 1, 6);
    setLittleEndian(bytes, 46, 1);
    setLittleEndian(bytes, 10, 58);
    setLittleEndian(bytes, 54, 0);
    bytes.at(58) = 0;
    bytes.at(59) = 1;
    return bytes;
}

TEST(PictureStructure, ABmpMustHoldItsHeadersAndItsRows)
{
    const std::vector<unsigned char> whole = bmp(5, 3);
    auto with = [&whole](std::size_t at, std::uint32_t value) {
        std::vector<unsigned char> bytes = whole;
        setLittleEndian(bytes, at, value);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool holds;
    };
    const Case cases[] = {
        {"three rows of five pixels", whole, true},
        {"rows stored top first", with(22, static_cast<std::uint32_t>(-3)), true},
        {"run-length pixels are left to DevIL", rle8(5, 3), true},
        {"the last row cut short", std::vector<unsigned char>(whole.begin(), whole.end() - 1), false},
        {"only the file header", std::vector<unsigned char>(whole.begin(), whole.begin() + 14), false},
        {"pixels said to start past the end", with(10, 0xda000076), false},
        {"pixels said to start inside the headers", with(10, 0), false},
        {"pixels said to start at the last header byte", with(10, 53), false},
        {"an info header larger than the file", with(14, 4000), false},
        {"an info header too small to be one", with(14, 4), false},
        {"a palette of 637 million colours", with(46, 0x26000100), false},
        {"a palette of one colour more than the file holds",
         with(46, static_cast<std::uint32_t>(whole.size() - 54) / 4 + 1), false},
        {"a palette overlapping the pixels", with(46, 1), false},
        {"no columns", with(18, 0), false},
        {"no rows", with(22, 0), false},
        {"two billion columns", with(18, 0x7fffffff), false},
        {"16384 rows", rle8(1, 16384), true},
        {"16385 rows", rle8(1, 16385), false},
        {"16385 rows stored top first", rle8(1, -16385), false},
        {"8-bit runs in a 24-bit picture", with(30, 1), false},
        {"4-bit runs in a 24-bit picture", with(30, 2), false},
        {"the most negative height", with(22, 0x80000000), false},
        {"bit fields whose masks lie in the pixels", with(30, 3), false},
        {"bit fields with room for their masks",
         [&] {
             std::vector<unsigned char> bytes = bmpFile(5, 3, 32, 3, 12 + 5 * 4 * 3);
             setLittleEndian(bytes, 10, 66);
             return bytes;
         }(),
         true},
        {"alpha bit fields whose alpha mask lies in the pixels",
         [&] {
             std::vector<unsigned char> bytes = bmpFile(5, 3, 32, 6, 12 + 5 * 4 * 3);
             setLittleEndian(bytes, 10, 66);
             return bytes;
         }(),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFile::holdsTogether(c.bytes.data(), c.bytes.size()), c.holds) << c.what;
}

TEST_F(HostileHeightPictures, ABmpWhosePixelsLieOutsideItIsRefused)
{
    // The header points the pixels 3.6 GB past this 197-byte picture; DevIL read it from memory out of bounds.
    const std::string path = sourcePath("tests/fuzz/corpus/fuzz_height_grid/broken_pixels_past_end.bmp");
    const std::vector<unsigned char> bytes = bytesOf(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(HeightGrid::read(path).empty());
    EXPECT_TRUE(HeightGrid::readMemory("Heightmap.bmp", bytes.data(), bytes.size()).empty());
}

TEST_F(HostileHeightPictures, BytesWithoutTheBmpSignatureAreNotUnpackedUnderABmpName)
{
    // A header of 16-bit bit-field pixels after "BE" instead of "BM": the fuzzer found its pixels unpacked from past
    // the end of its 141 bytes, because the name chose the BMP reader and the structure check skips non-BMP bytes.
    const std::string path = sourcePath("tests/fuzz/corpus/fuzz_height_grid/broken_masks_without_signature.bmp");
    const std::vector<unsigned char> bytes = bytesOf(path);
    ASSERT_EQ(bytes.size(), 141u);
    EXPECT_EQ(BmpRewrite::of(bytes.data(), bytes.size()).form, BmpRewrite::Form::Unchanged);
    EXPECT_TRUE(HeightGrid::readMemory("Heightmap.bmp", bytes.data(), bytes.size()).empty());
    EXPECT_TRUE(HeightGrid::read(path).empty());
}

TEST_F(HostileHeightPictures, APalettePictureNamingColoursItsPaletteLacksIsRefused)
{
    // Two colours, and pixels naming colours 2 and 255, which DevIL would read from beyond its palette when it turns
    // the picture into colours (the fuzzer found a run-length picture doing so with whatever its memory held).
    picture_bytes::Bmp bmp;
    bmp.width = 4;
    bmp.bitsPerPixel = 8;
    bmp.palette = {0x000000, 0xffffff};
    bmp.rowsFromTop = {std::string{'\0', '\1', '\1', '\0'}, std::string{'\1', '\0', '\2', '\xff'}};
    const std::string outside = picture_bytes::bmpBytes(bmp);
    bmp.rowsFromTop[1] = std::string{'\1', '\0', '\1', '\1'};
    const std::string inside = picture_bytes::bmpBytes(bmp);
    const auto table = [](const std::string& bytes) {
        return HeightGrid::readMemory("Heightmap.bmp", reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size());
    };
    EXPECT_TRUE(table(outside).empty());
    const HeightGrid::Table whole = table(inside);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0], (std::vector<float>{1.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(HostileHeightPictures, ARunLengthBmpOfMillionsOfRowsIsRefused)
{
    // 58 bytes claiming 654 million rows of 4-bit runs in a 24-bit picture: DevIL spent 13 s and 640 MB on it.
    const std::string path = sourcePath("tests/fuzz/corpus/fuzz_height_grid/broken_millions_of_rows.bmp");
    const std::vector<unsigned char> bytes = bytesOf(path);
    ASSERT_EQ(bytes.size(), 58u);
    EXPECT_FALSE(PictureFile::holdsTogether(bytes.data(), bytes.size()));
    EXPECT_TRUE(HeightGrid::read(path).empty());
}

TEST_F(HostileHeightPictures, APngWhoseChunkRunsPastItsEndIsRefusedAtOnce)
{
    // Before the check, DevIL let libpng read this 429-byte picture for minutes.
    const std::string path = sourcePath("tests/fuzz/corpus/fuzz_height_grid/broken_chunk_past_end.png");
    const std::vector<unsigned char> bytes = bytesOf(path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(PictureFile::holdsTogether(bytes.data(), bytes.size()));
    EXPECT_TRUE(HeightGrid::read(path).empty());
    EXPECT_TRUE(HeightGrid::readMemory("Heightmap.png", bytes.data(), bytes.size()).empty());
}

TEST_F(HostileHeightPictures, AHeightmapTooLargeForTheMeshIsRefusedWithAMessage)
{
    // A run-length picture of a kilobyte can claim 16384 by 16384 pixels, which would cost the mesh 10 GB.
    TempDir dir;
    const int sides[][2] = {{4097, 2}, {2, 4097}, {16384, 16384}};
    for (const auto& side : sides) {
        const std::vector<unsigned char> bytes = rle8(side[0], side[1]);
        const std::string path = dir.write("Heightmap.bmp", std::string(bytes.begin(), bytes.end()));
        const std::string refusal = "Picture " + path + " is " + std::to_string(side[0]) + " by " +
            std::to_string(side[1]) + " pixels; the largest read is 4096 by 4096 pixels and 256 MB\n";
        testing::internal::CaptureStdout();
        // A picture that gives no mesh makes no GL call.
        HeightMapTerrain terrain(path, nullptr, {}, glm::vec3(0.0f), glm::mat4(1.0f));
        const HeightGrid::Table ground = HeightGrid::read(path);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  refusal + "loading Heightmap\nHeightmap " + path + " could not be read\n" + refusal)
            << side[0] << " by " << side[1];
        EXPECT_EQ(terrain.positions, nullptr);
        EXPECT_TRUE(ground.empty());
    }
}

// What a header claims decides, before any pixel is decoded: a picture wider or taller than the caller takes, or
// whose pixels would pass 256 MB, is refused with one line. The pictures here are headers only, so decoding any of
// them could only fail; a picture that is not refused for its size is refused silently as cut short.
TEST_F(HostileHeightPictures, APictureTooLargeIsRefusedFromItsHeader)
{
    using picture_bytes::pngHeader;
    TempDir dir;
    auto bmpHeader = [](int width, int height, int bits) {
        const std::vector<unsigned char> bytes = bmpFile(width, height, bits, 0, 0);
        return std::string(bytes.begin(), bytes.end());
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::int64_t largestSide;
        const char* size;
        // A prefetch may read the file ahead: a PNG or BMP whose whole header claims a size taken without a line.
        bool takenSilently;
    };
    const Case cases[] = {
        {"a PNG of 30000 by 30000 pixels", pngHeader(30000, 30000, 8, 2), 16384, "30000 by 30000", false},
        {"a PNG one pixel wider than the largest side", pngHeader(4097, 1, 8, 0), 4096, "4097 by 1", false},
        {"a PNG one pixel taller than the largest side", pngHeader(1, 4097, 8, 0), 4096, "1 by 4097", false},
        {"a PNG of the largest side", pngHeader(4096, 4096, 8, 0), 4096, nullptr, true},
        {"an RGBA PNG of 256 MB", pngHeader(8192, 8192, 8, 6), 16384, nullptr, true},
        {"an RGBA PNG of just over 256 MB", pngHeader(8192, 8193, 8, 6), 16384, "8192 by 8193", false},
        {"a 16-bit RGBA PNG of 512 MB", pngHeader(8192, 8192, 16, 6), 16384, "8192 by 8192", false},
        {"a PNG of four billion pixels a side", pngHeader(0xffffffff, 0xffffffff, 16, 6), 16384,
         "4294967295 by 4294967295", false},
        {"a BMP of 30000 by 30000 pixels", bmpHeader(30000, 30000, 24), 16384, "30000 by 30000", false},
        {"a BMP of 30000 rows stored top first", bmpHeader(2, -30000, 8), 16384, "2 by 30000", false},
        {"a 24-bit BMP of 256 MB", bmpHeader(8192, 10922, 24), 16384, nullptr, true},
        {"a 32-bit BMP of just over 256 MB", bmpHeader(8192, 8193, 32), 16384, "8192 by 8193", false},
        {"a PNG of no columns", pngHeader(0, 5, 8, 0), 4096, nullptr, false},
        {"a PNG cut inside its IHDR", pngHeader(30000, 30000, 8, 2).substr(0, 28), 16384, nullptr, false},
    };
    for (const Case& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const bool png = c.bytes[0] != 'B';
        const std::string name = png ? "big.png" : "big.bmp";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(PictureFile::loadMemory(name, bytes, c.bytes.size(), c.largestSide)) << c.what;
        std::fflush(stdout);
        const std::string expected = c.size == nullptr
            ? std::string()
            : "Picture " + name + " is " + c.size + " pixels; the largest read is " + std::to_string(c.largestSide) +
                " by " + std::to_string(c.largestSide) + " pixels and 256 MB\n";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected) << c.what;
        EXPECT_EQ(PictureFile::takesSizeSilently(dir.write(name, c.bytes), c.largestSide), c.takenSilently) << c.what;
    }
}

TEST_F(HostileHeightPictures, AGiantPngHeightmapIsRefusedByTheMeshAndTheGround)
{
    TempDir dir;
    const std::string path = dir.write("Heightmap.png", picture_bytes::pngHeader(30000, 30000, 8, 0));
    const std::string refusal =
        "Picture " + path + " is 30000 by 30000 pixels; the largest read is 4096 by 4096 pixels and 256 MB\n";
    testing::internal::CaptureStdout();
    HeightMapTerrain terrain(path, nullptr, {}, glm::vec3(0.0f), glm::mat4(1.0f));
    EXPECT_TRUE(HeightGrid::read(path).empty());
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              refusal + "loading Heightmap\nHeightmap " + path + " could not be read\n" + refusal);
    EXPECT_EQ(terrain.positions, nullptr);
    EXPECT_EQ(terrain.rows, 0);
}

class HostileTextures : public GlTest {};

TEST_F(HostileTextures, AHeightmapOfTheLargestSideStillGetsItsMesh)
{
    TempDir dir;
    const std::vector<unsigned char> bytes = bmp(4096, 2);
    const std::string path = dir.write("Heightmap.bmp", std::string(bytes.begin(), bytes.end()));
    testing::internal::CaptureStdout();
    HeightMapTerrain terrain(path, nullptr, {}, glm::vec3(0.0f), glm::mat4(1.0f));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading Heightmap\n");
    ASSERT_NE(terrain.positions, nullptr);
    EXPECT_EQ(terrain.positions->count, 4096 * 2);
}

TEST_F(HostileTextures, AGiantPngTextureIsRefusedWithItsSize)
{
    TempDir dir;
    const std::string path = dir.write("Texture/huge.png", picture_bytes::pngHeader(30000, 30000, 8, 6));
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    testing::internal::CaptureStdout();
    Texture texture(path);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Picture " + path + " is 30000 by 30000 pixels; the largest read is " + std::to_string(largest) + " by " +
                  std::to_string(largest) + " pixels and 256 MB\n");
    EXPECT_EQ(texture.id, 0u);
}

TEST_F(HostileTextures, ABrokenPngLeavesTheTextureEmpty)
{
    TempDir dir;
    const std::vector<unsigned char> bytes =
        bytesOf(sourcePath("tests/fuzz/corpus/fuzz_height_grid/broken_chunk_past_end.png"));
    const std::string path = dir.write("Texture/card melee.png", std::string(bytes.begin(), bytes.end()));
    Texture broken;
    broken.load(path);
    EXPECT_EQ(broken.id, 0u);

    // The same picture whole again loads as before.
    Texture whole;
    whole.load(sourcePath("tests/fuzz/corpus/fuzz_height_grid/rgba.png"));
    EXPECT_NE(whole.id, 0u);
}

}  // namespace
