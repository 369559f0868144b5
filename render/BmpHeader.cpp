/*
 * Reads a BMP's header fields and derives from them how its pixels are stored and where its parts
 * end. read fills the struct from the bytes; the other methods work from those fields alone, so
 * they mean something only after read returned true.
 */
#include "render/BmpHeader.h"

#include <algorithm>

#include "render/ByteOrder.h"

bool BmpHeader::read(const unsigned char* bytes, std::size_t size, BmpHeader& header)
{
    if (size < kFileHeader + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    header = BmpHeader();
    header.pixelOffset = littleEndian32(bytes + 10);
    header.infoSize = littleEndian32(bytes + kFileHeader);
    const unsigned char* info = bytes + kFileHeader;
    const std::size_t available = size - kFileHeader;
    // This bounds the reads below: 12 bytes cover the field at 10, and 40 bytes cover the one at
    // 32.
    if (header.infoSize < kOs2InfoHeader || header.infoSize > available)
        return false;
    // Compression and palette count keep their defaults here.
    if (header.infoSize < kWindowsInfoHeader) {
        header.width = littleEndian16(info + 4);
        header.height = littleEndian16(info + 6);
        header.bitsPerPixel = littleEndian16(info + 10);
        return true;
    }
    // The 32-bit signed cast comes before the widening, so that 0xFFFFFFFF becomes -1 and not
    // 4294967295.
    header.width = static_cast<std::int32_t>(littleEndian32(info + 4));
    header.height = static_cast<std::int32_t>(littleEndian32(info + 8));
    header.bitsPerPixel = littleEndian16(info + 14);
    header.compression = littleEndian32(info + 16);
    header.paletteColours = littleEndian32(info + 32);
    return true;
}

bool BmpHeader::hasLaterInfoHeader() const
{
    return infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124;
}

bool BmpHeader::hasMaskedPixels() const
{
    if (infoSize != kWindowsInfoHeader && !hasLaterInfoHeader())
        return false;
    if (bitsPerPixel != 16 && bitsPerPixel != 32)
        return false;
    return compression == kUncompressed || compression == kBitFields || compression == kAlphaBitFields;
}

std::size_t BmpHeader::maskCount() const
{
    if (compression == kAlphaBitFields)
        return 4;
    if (compression != kBitFields || infoSize < kWindowsInfoHeader)
        return 0;
    // From the 56-byte header on, the alpha mask is a field of the header.
    return infoSize >= kMasksInInfo + 16 ? 4 : 3;
}

std::size_t BmpHeader::headersEnd() const
{
    // With a 40-byte header, three masks end at 14 + 40 + 12 = 66, past the header's end at 54;
    // with a 56-byte one, both ends are 70.
    const std::size_t masksEnd = maskCount() == 0 ? 0 : kFileHeader + kMasksInInfo + 4 * maskCount();
    return std::max(kFileHeader + infoSize, masksEnd);
}

std::int64_t BmpHeader::rowBytes() const
{
    // Three 24-bit pixels are 72 bits: (72 + 31) / 32 gives 3 words, 12 bytes.
    return (width * bitsPerPixel + 31) / 32 * 4;
}
