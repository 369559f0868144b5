#pragma once

#include <cstddef>
#include <cstdint>

// The fields of a BMP's file header and info header that say where its parts lie and how its pixels are stored.
// A BMP is the 14-byte file header, an info header that starts with its own size (12 bytes for OS/2, 40 for
// Windows, 52, 56, 108 or 124 for the later versions, which only add fields after the first 40), the colour masks
// of bit-field pixels (after a 40-byte header; inside the later ones), the palette, and the pixel rows.
struct BmpHeader {
    static constexpr std::size_t kFileHeader = 14;
    static constexpr std::uint32_t kOs2InfoHeader = 12;
    static constexpr std::uint32_t kWindowsInfoHeader = 40;
    static constexpr std::uint32_t kUncompressed = 0;
    static constexpr std::uint32_t kRunLength8 = 1;
    static constexpr std::uint32_t kRunLength4 = 2;
    static constexpr std::uint32_t kBitFields = 3;
    static constexpr std::uint32_t kAlphaBitFields = 6;
    // Where the red, green, blue and alpha masks start, counted from the start of the info header.
    static constexpr std::size_t kMasksInInfo = 40;

    std::uint32_t infoSize = 0;
    std::int64_t width = 0;
    // Negative for rows stored top row first.
    std::int64_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = kUncompressed;
    std::uint32_t paletteColours = 0;
    std::uint32_t pixelOffset = 0;

    // Reads the headers of a BMP; false for bytes that do not start with "BM" or are too few to hold both headers'
    // fields.
    static bool read(const unsigned char* bytes, std::size_t size, BmpHeader& header);

    // True for the info headers of the versions after the 40-byte one: 52, 56, 108 and 124 bytes.
    bool hasLaterInfoHeader() const;
    // True for pixels unpacked through colour masks: 16 and 32 bits, uncompressed or bit fields, in a BMP with the
    // 40-byte info header or a later one.
    bool hasMaskedPixels() const;
    // The number of masks stored for bit-field pixels: red, green, blue, and alpha for the later headers.
    std::size_t maskCount() const;
    // The end of the info header and of any masks stored after it, where the palette starts.
    std::size_t headersEnd() const;
    // Bytes of one row of pixels, padded to whole 32-bit words.
    std::int64_t rowBytes() const;
};
