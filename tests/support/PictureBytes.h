#pragma once

// Picture files written byte by byte in the tests, so that every header field a reader sees is the test's choice.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace picture_bytes {

inline void putLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void putBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A BMP as its header fields and rows.
struct Bmp {
    // 40 for the Windows header; 52, 56, 108 and 124 for the later versions.
    std::uint32_t infoSize = 40;
    int width = 0;
    bool topDown = false;
    int bitsPerPixel = 24;
    // 0 uncompressed, 1 and 2 runs of 8- and 4-bit pixels, 3 bit fields, 6 bit fields with alpha.
    std::uint32_t compression = 0;
    // Red, green, blue and alpha: after a 40-byte header (three for bit fields, four for bit fields with alpha),
    // else in the header's own mask fields (as many as it has).
    std::vector<std::uint32_t> masks;
    // Colours as 0x00RRGGBB.
    std::vector<std::uint32_t> palette;
    // The pixel bytes of each row from the top, unpadded; for run-length pictures the whole encoded stream in
    // rowsFromTop[0] and the picture's height in runHeight.
    std::vector<std::string> rowsFromTop;
    int runHeight = 0;
};

inline std::string bmpBytes(const Bmp& bmp)
{
    const bool runs = bmp.compression == 1 || bmp.compression == 2;
    const int height = runs ? bmp.runHeight : static_cast<int>(bmp.rowsFromTop.size());
    const std::size_t rowBytes = (static_cast<std::size_t>(bmp.width) * bmp.bitsPerPixel + 31) / 32 * 4;
    std::string pixels;
    if (runs) {
        pixels = bmp.rowsFromTop.at(0);
    } else {
        for (int n = 0; n < height; ++n) {
            std::string row = bmp.rowsFromTop[static_cast<std::size_t>(bmp.topDown ? n : height - 1 - n)];
            row.resize(rowBytes, '\0');
            pixels += row;
        }
    }

    std::string info;
    putLittleEndian(info, bmp.infoSize, 4);
    putLittleEndian(info, static_cast<std::uint32_t>(bmp.width), 4);
    putLittleEndian(info, static_cast<std::uint32_t>(bmp.topDown ? -height : height), 4);
    putLittleEndian(info, 1, 2);
    putLittleEndian(info, static_cast<std::uint32_t>(bmp.bitsPerPixel), 2);
    putLittleEndian(info, bmp.compression, 4);
    putLittleEndian(info, static_cast<std::uint32_t>(pixels.size()), 4);
    putLittleEndian(info, 2835, 4);
    putLittleEndian(info, 2835, 4);
    putLittleEndian(info, static_cast<std::uint32_t>(bmp.palette.size()), 4);
    putLittleEndian(info, 0, 4);
    std::string masks;
    for (std::uint32_t mask : bmp.masks)
        putLittleEndian(masks, mask, 4);
    if (bmp.infoSize > 40) {
        masks.resize(16, '\0');
        // The colour space of the 108- and 124-byte headers: "sRGB", as image editors write it.
        if (bmp.infoSize >= 108)
            masks += "BGRs";
        info += masks;
        info.resize(bmp.infoSize, '\0');
        masks.clear();
    }
    std::string palette;
    for (std::uint32_t colour : bmp.palette)
        putLittleEndian(palette, colour, 4);

    const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + masks.size() + palette.size());
    std::string out = "BM";
    putLittleEndian(out, offset + static_cast<std::uint32_t>(pixels.size()), 4);
    putLittleEndian(out, 0, 4);
    putLittleEndian(out, offset, 4);
    return out + info + masks + palette + pixels;
}

// An uncompressed BMP with the Windows header: 8 bits per pixel over a grey palette, or 24 bits; rowsFromTop[r]
// holds the pixel bytes of row r from the top (blue, green, red for 24 bits).
inline std::string plainBmp(int width, int bitsPerPixel, const std::vector<std::vector<std::uint8_t>>& rowsFromTop)
{
    Bmp bmp;
    bmp.width = width;
    bmp.bitsPerPixel = bitsPerPixel;
    for (const std::vector<std::uint8_t>& row : rowsFromTop)
        bmp.rowsFromTop.emplace_back(row.begin(), row.end());
    if (bitsPerPixel == 8)
        for (std::uint32_t grey = 0; grey < 256; ++grey)
            bmp.palette.push_back(grey * 0x010101u);
    return bmpBytes(bmp);
}

// Writes value little-endian over count bytes of a picture already made, from byte at: one header field bent.
inline void setLittleEndian(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int count = 4)
{
    std::string encoded;
    putLittleEndian(encoded, value, count);
    for (int i = 0; i < count; ++i)
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<unsigned char>(encoded[static_cast<std::size_t>(i)]);
}

// A PNG cut after its IHDR chunk (checksum zero): enough for a reader of its header, too little to decode.
inline std::string pngHeader(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType)
{
    std::string out = "\x89PNG\r\n\x1a\n";
    putBigEndian(out, 13);
    out += "IHDR";
    putBigEndian(out, width);
    putBigEndian(out, height);
    out += {static_cast<char>(bitDepth), static_cast<char>(colourType), '\0', '\0', '\0'};
    putBigEndian(out, 0);
    return out;
}

}  // namespace picture_bytes
