#include "render/PictureFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include <IL/il.h>

namespace {

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Every PNG chunk: a 4-byte length, a 4-byte type, the data, a 4-byte checksum.
const std::size_t kChunkFrame = 12;

// A BMP: the 14-byte file header (pixel data offset at byte 10), then an info header that starts with its own size.
const std::size_t kBmpFileHeader = 14;
const std::size_t kOs2InfoHeader = 12;
const std::size_t kWindowsInfoHeader = 40;
const std::uint32_t kBmpUncompressed = 0;
const std::uint32_t kBmpRunLength8 = 1;
const std::uint32_t kBmpRunLength4 = 2;
const std::uint32_t kBmpBitFields = 3;
// Run-length pixels may stop early and leave the rest of a picture blank, so the file's size does not bound the
// picture's; no picture wider or taller than the largest texture OpenGL implementations take is read.
const std::int64_t kLargestSide = 16384;

std::size_t bigEndian32(const unsigned char* at)
{
    return (static_cast<std::size_t>(at[0]) << 24) | (static_cast<std::size_t>(at[1]) << 16) |
        (static_cast<std::size_t>(at[2]) << 8) | static_cast<std::size_t>(at[3]);
}

std::uint32_t littleEndian32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
        (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::uint32_t littleEndian16(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8);
}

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

// Both headers, the palette and, for uncompressed pixels, every row of the picture must lie inside the file, in
// that order.
bool bmpHoldsTogether(const unsigned char* bytes, std::size_t size)
{
    if (size < kBmpFileHeader + 4)
        return false;
    const std::size_t pixelOffset = littleEndian32(bytes + 10);
    const std::size_t infoSize = littleEndian32(bytes + kBmpFileHeader);
    if (pixelOffset > size || infoSize < kOs2InfoHeader || infoSize > size - kBmpFileHeader)
        return false;

    const unsigned char* info = bytes + kBmpFileHeader;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kBmpUncompressed;
    std::size_t paletteColours = 0;
    if (infoSize < kWindowsInfoHeader) {
        width = littleEndian16(info + 4);
        height = littleEndian16(info + 6);
        bitsPerPixel = littleEndian16(info + 10);
    } else {
        width = static_cast<std::int32_t>(littleEndian32(info + 4));
        // A negative height marks rows stored top row first.
        height = static_cast<std::int32_t>(littleEndian32(info + 8));
        bitsPerPixel = littleEndian16(info + 14);
        compression = littleEndian32(info + 16);
        paletteColours = littleEndian32(info + 32);
    }
    // The palette follows the info header, four bytes a colour, and the pixels follow both.
    if (paletteColours > (size - kBmpFileHeader - infoSize) / 4)
        return false;
    if (pixelOffset < kBmpFileHeader + infoSize + paletteColours * 4)
        return false;
    if (height < 0)
        height = -height;
    if (width <= 0 || height == 0 || bitsPerPixel == 0 || width > kLargestSide || height > kLargestSide)
        return false;
    // Runs of 8-bit pixels, or of 4-bit ones, encode only pictures of that depth.
    if (compression == kBmpRunLength8)
        return bitsPerPixel == 8;
    if (compression == kBmpRunLength4)
        return bitsPerPixel == 4;
    if (compression != kBmpUncompressed && compression != kBmpBitFields)
        return true;
    // Rows are padded to whole 32-bit words.
    const std::int64_t rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
    const std::int64_t available = static_cast<std::int64_t>(size - pixelOffset);
    return rowBytes <= available && height <= available / rowBytes;
}

}  // namespace

bool PictureFile::holdsTogether(const unsigned char* bytes, std::size_t size)
{
    if (bytes == nullptr)
        return true;
    if (size >= sizeof(kPngSignature) && std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0)
        return pngHoldsTogether(bytes, size);
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return bmpHoldsTogether(bytes, size);
    return true;
}

bool PictureFile::load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!holdsTogether(bytes.data(), bytes.size()))
        return false;
    return ilLoadImage(path.c_str()) == IL_TRUE;
}

bool PictureFile::loadMemory(const std::string& name, const unsigned char* bytes, std::size_t size)
{
    // DevIL measures a picture in memory with 32 bits.
    if (bytes == nullptr || size == 0 || size > std::numeric_limits<ILuint>::max())
        return false;
    if (!holdsTogether(bytes, size))
        return false;
    ILenum type = ilTypeFromExt(name.c_str());
    if (type == IL_TYPE_UNKNOWN)
        type = ilDetermineTypeL(bytes, static_cast<ILuint>(size));
    if (type == IL_TYPE_UNKNOWN)
        return false;
    return ilLoadL(type, bytes, static_cast<ILuint>(size)) == IL_TRUE;
}
