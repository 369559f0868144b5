#include "render/PictureFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include <IL/il.h>

#include "render/BmpHeader.h"
#include "render/BmpRewrite.h"
#include "render/ByteOrder.h"

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Every PNG chunk: a 4-byte length, a 4-byte type, the data, a 4-byte checksum.
const std::size_t kChunkFrame = 12;

// Run-length pixels may stop early and leave the rest of a picture blank, so the file's size does not bound the
// picture's; no picture wider or taller than the largest texture OpenGL implementations take is read.
const std::int64_t kLargestSide = 16384;

// A PNG ends with its IEND chunk; one that stops before it is cut short.
bool pngHoldsTogether(const unsigned char* bytes, std::size_t size)
{
    std::size_t at = sizeof(kPngSignature);
    while (size - at >= kChunkFrame) {
        const std::size_t length = bigEndian32(bytes + at);
        if (length > size - at - kChunkFrame)
            return false;
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0)
            return true;
        at += kChunkFrame + length;
    }
    return false;
}

// Both headers, the masks, the palette and, for uncompressed pixels, every row of the picture must lie inside the
// file, in that order.
bool bmpHoldsTogether(const unsigned char* bytes, std::size_t size)
{
    BmpHeader header;
    if (!BmpHeader::read(bytes, size, header))
        return false;
    const std::size_t headersEnd = header.headersEnd();
    if (header.pixelOffset > size || headersEnd > size)
        return false;
    // The palette follows the headers, four bytes a colour, and the pixels follow all of them.
    if (header.paletteColours > (size - headersEnd) / 4)
        return false;
    if (header.pixelOffset < headersEnd + std::size_t{header.paletteColours} * 4)
        return false;
    const std::int64_t width = header.width;
    const std::int64_t height = header.height < 0 ? -header.height : header.height;
    if (width <= 0 || height == 0 || header.bitsPerPixel == 0 || width > kLargestSide || height > kLargestSide)
        return false;
    // Runs of 8-bit pixels, or of 4-bit ones, encode only pictures of that depth.
    if (header.compression == BmpHeader::kRunLength8)
        return header.bitsPerPixel == 8;
    if (header.compression == BmpHeader::kRunLength4)
        return header.bitsPerPixel == 4;
    if (header.compression != BmpHeader::kUncompressed && header.compression != BmpHeader::kBitFields &&
        header.compression != BmpHeader::kAlphaBitFields)
        return true;
    const std::int64_t rowBytes = header.rowBytes();
    const std::int64_t available = static_cast<std::int64_t>(size - header.pixelOffset);
    return rowBytes <= available && height <= available / rowBytes;
}

// Enough of a file to hold the header of any PNG or BMP the game reads, so its size is known before the rest is read.
const std::size_t kHeaderBytes = 1024;

// A PNG's first chunk is IHDR: width and height, then the bit depth and the colour type.
const std::size_t kIhdrType = 12;
const std::size_t kIhdrEnd = 8 + 8 + 13;

bool isPng(const unsigned char* bytes, std::size_t size)
{
    return size >= sizeof(kPngSignature) && std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0;
}

bool isBmp(const unsigned char* bytes, std::size_t size)
{
    return size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

std::uint64_t decodedBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel)
{
    if (width == 0 || height == 0)
        return 0;
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    if (width > most / height || width * height > most / bytesPerPixel)
        return most;
    return width * height * bytesPerPixel;
}

// Channels once decoded: grey, -, RGB, palette (its colours may carry alpha), grey and alpha, -, RGBA.
std::uint64_t pngChannels(unsigned char colourType)
{
    const std::uint64_t channels[] = {1, 4, 3, 4, 2, 4, 4};
    return colourType < sizeof(channels) / sizeof(channels[0]) ? channels[colourType] : 4;
}

// BMP palettes and 24-bit pixels give three bytes a pixel; 16- and 32-bit ones may carry alpha.
std::uint64_t bmpBytesPerPixel(std::uint32_t bitsPerPixel)
{
    return bitsPerPixel <= 8 || bitsPerPixel == 24 ? 3 : 4;
}

// Whether a caller taking sides up to largestSide reads a picture of this size.
bool fits(const PictureFile::Size& size, std::int64_t largestSide)
{
    return size.width <= largestSide && size.height <= largestSide &&
        size.decodedBytes <= PictureFile::kLargestDecodedBytes;
}

// Prints the line of a picture too large for the caller and says whether it is.
bool tooLarge(const std::string& name, const PictureFile::Size& size, std::int64_t largestSide)
{
    if (fits(size, largestSide))
        return false;
    std::printf("Picture %s is %lld by %lld pixels; the largest read is %lld by %lld pixels and %llu MB\n",
                name.c_str(), static_cast<long long>(size.width), static_cast<long long>(size.height),
                static_cast<long long>(largestSide), static_cast<long long>(largestSide),
                static_cast<unsigned long long>(PictureFile::kLargestDecodedBytes >> 20));
    return true;
}

// The decoder ilLoadImage would choose: the name's extension, else the bytes.
ILenum pictureKind(const std::string& name, const unsigned char* bytes, std::size_t size)
{
    const ILenum kind = ilTypeFromExt(name.c_str());
    if (kind != IL_TYPE_UNKNOWN)
        return kind;
    return ilDetermineTypeL(bytes, static_cast<ILuint>(size));
}

// False for a palette picture in the bound image with a pixel naming a colour past its palette, which DevIL would
// read from beyond the palette when it turns the picture into colours (BMP palettes may be shorter than 256
// colours, and run-length pictures that stop early leave whatever the memory held).
bool indicesInPalette()
{
    if (ilGetInteger(IL_IMAGE_FORMAT) != IL_COLOUR_INDEX)
        return true;
    const ILint colours = ilGetInteger(IL_PALETTE_NUM_COLS);
    const ILint size = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    const ILubyte* indices = ilGetData();
    if (colours > 255)
        return true;
    if (indices == nullptr || size < 0)
        return false;
    for (ILint i = 0; i < size; ++i) {
        if (indices[i] >= colours)
            return false;
    }
    return true;
}

// Checks and decodes a picture into the bound image; decodeAsIs hands DevIL the original picture.
template <typename Decode>
bool decode(const std::string& name, const unsigned char* bytes, std::size_t size, std::int64_t largestSide,
            Decode decodeAsIs)
{
    PictureFile::Size claimed;
    const bool sizeKnown = PictureFile::claimedSize(bytes, size, claimed);
    if (sizeKnown && tooLarge(name, claimed, largestSide))
        return false;
    if (!PictureFile::holdsTogether(bytes, size))
        return false;

    bool decoded = false;
    const BmpRewrite rewrite = pictureKind(name, bytes, size) == IL_BMP ? BmpRewrite::of(bytes, size) : BmpRewrite();
    if (rewrite.form == BmpRewrite::Form::Pixels) {
        const ILenum format = rewrite.channels == 4 ? IL_BGRA : IL_BGR;
        decoded = ilTexImage(static_cast<ILuint>(rewrite.width), static_cast<ILuint>(rewrite.height), 1,
                             static_cast<ILubyte>(rewrite.channels), format, IL_UNSIGNED_BYTE,
                             const_cast<unsigned char*>(rewrite.bytes.data())) == IL_TRUE;
        // The rows were laid out bottom row first.
        ilRegisterOrigin(IL_ORIGIN_LOWER_LEFT);
    } else if (rewrite.form == BmpRewrite::Form::ShortHeader) {
        decoded = ilLoadL(IL_BMP, rewrite.bytes.data(), static_cast<ILuint>(rewrite.bytes.size())) == IL_TRUE;
    } else {
        decoded = decodeAsIs();
    }
    if (!decoded || !indicesInPalette())
        return false;
    if (sizeKnown)
        return true;
    // Other kinds of picture are measured once decoded.
    PictureFile::Size actual;
    actual.width = ilGetInteger(IL_IMAGE_WIDTH);
    actual.height = ilGetInteger(IL_IMAGE_HEIGHT);
    actual.decodedBytes = static_cast<std::uint64_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA));
    return !tooLarge(name, actual, largestSide);
}

}  // namespace

bool PictureFile::holdsTogether(const unsigned char* bytes, std::size_t size)
{
    if (bytes == nullptr)
        return true;
    if (isPng(bytes, size))
        return pngHoldsTogether(bytes, size);
    if (isBmp(bytes, size))
        return bmpHoldsTogether(bytes, size);
    return true;
}

bool PictureFile::claimedSize(const unsigned char* bytes, std::size_t size, Size& claimed)
{
    if (bytes == nullptr)
        return false;
    claimed = Size();
    if (isPng(bytes, size)) {
        if (size < kIhdrEnd || std::memcmp(bytes + kIhdrType, "IHDR", 4) != 0)
            return false;
        const std::uint32_t width = bigEndian32(bytes + 16);
        const std::uint32_t height = bigEndian32(bytes + 20);
        const std::uint64_t bytesPerChannel = bytes[24] == 16 ? 2 : 1;
        claimed.width = width;
        claimed.height = height;
        claimed.decodedBytes = decodedBytes(width, height, pngChannels(bytes[25]) * bytesPerChannel);
        return true;
    }
    BmpHeader header;
    if (!BmpHeader::read(bytes, size, header))
        return false;
    claimed.width = header.width;
    claimed.height = header.height < 0 ? -header.height : header.height;
    const std::uint64_t width = claimed.width > 0 ? static_cast<std::uint64_t>(claimed.width) : 0;
    claimed.decodedBytes =
        decodedBytes(width, static_cast<std::uint64_t>(claimed.height), bmpBytesPerPixel(header.bitsPerPixel));
    return true;
}

bool PictureFile::takesSizeSilently(const std::string& path, std::int64_t largestSide)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[kHeaderBytes] = {};
    file.read(reinterpret_cast<char*>(header), sizeof(header));
    const std::size_t size = static_cast<std::size_t>(file.gcount());
    Size claimed;
    return claimedSize(header, size, claimed) && claimed.width > 0 && claimed.height > 0 && fits(claimed, largestSide);
}

bool PictureFile::load(const std::string& path, std::int64_t largestSide)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // The header first, so that a picture too large is refused before the rest of the file is read.
    std::vector<unsigned char> bytes(kHeaderBytes, 0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    Size claimed;
    if (claimedSize(bytes.data(), bytes.size(), claimed) && tooLarge(path, claimed, largestSide))
        return false;
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (bytes.size() > std::numeric_limits<ILuint>::max())
        return false;
    return decode(path, bytes.data(), bytes.size(), largestSide,
                  [&path]() { return ilLoadImage(path.c_str()) == IL_TRUE; });
}

bool PictureFile::loadMemory(const std::string& name, const unsigned char* bytes, std::size_t size,
                             std::int64_t largestSide)
{
    // DevIL measures a picture in memory with 32 bits.
    if (bytes == nullptr || size == 0 || size > std::numeric_limits<ILuint>::max())
        return false;
    return decode(name, bytes, size, largestSide, [&name, bytes, size]() {
        const ILenum kind = pictureKind(name, bytes, size);
        return kind != IL_TYPE_UNKNOWN && ilLoadL(kind, bytes, static_cast<ILuint>(size)) == IL_TRUE;
    });
}
