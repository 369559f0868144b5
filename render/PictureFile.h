#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Hands picture files to DevIL only when their structure holds together and their size is one the caller can take.
// DevIL 1.7.8 does not tell libpng when a PNG ends early, so a chunk whose length runs past the end of the file has
// libpng read on for minutes, and it reads BMP pixels from wherever the header points, allocates whatever palette
// the header claims, and spends seconds and hundreds of MB on a run-length BMP of a few bytes that claims millions
// of rows. Such pictures are refused here instead, like any picture DevIL cannot decode. BMPs with the later info
// headers or with colour masks, which DevIL refuses or reads without their alpha, reach it in a form it reads
// whole (see BmpRewrite).
class PictureFile {
public:
    // No picture whose pixels would take more than this once decoded to 8-bit channels is decoded.
    static constexpr std::uint64_t kLargestDecodedBytes = 256ull * 1024 * 1024;

    // The size a picture's header claims, read without decoding it.
    struct Size {
        std::int64_t width = 0;
        std::int64_t height = 0;
        // Width x height x the bytes of a pixel in 8-bit (16-bit for such PNGs) channels, palettes expanded.
        std::uint64_t decodedBytes = 0;
    };

    // Loads the file at a native path into the bound DevIL image, choosing the decoder as ilLoadImage does. A
    // picture wider or taller than largestSide, or larger than kLargestDecodedBytes, is refused before it is
    // decoded (after, for kinds other than PNG and BMP), with one line naming the file and its size. A palette
    // picture with a pixel naming a colour its palette lacks is refused once decoded.
    static bool load(const std::string& path, std::int64_t largestSide);
    // The same for a picture in memory; name only chooses the decoder by its extension (the bytes when it has none)
    // and names the picture in the line.
    static bool loadMemory(const std::string& name, const unsigned char* bytes, std::size_t size,
                           std::int64_t largestSide);
    // False for a PNG whose chunks up to IEND do not all lie inside the bytes, and for a BMP whose headers, masks,
    // palette or uncompressed rows do not, or that is wider or taller than 16384 pixels, or whose run-length
    // encoding does not match its depth; other bytes are left to DevIL.
    static bool holdsTogether(const unsigned char* bytes, std::size_t size);
    // The size in a PNG's IHDR chunk or a BMP's info header; false for other bytes and headers cut short.
    static bool claimedSize(const unsigned char* bytes, std::size_t size, Size& claimed);
    // True for a PNG or BMP file (a native path) whose header claims a size of at least one pixel that load takes
    // with this largestSide without its line; false for every other file, which load may have to measure.
    static bool takesSizeSilently(const std::string& path, std::int64_t largestSide);
};
