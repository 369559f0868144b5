#pragma once

#include <cstddef>
#include <string>

// Hands picture files to DevIL only when their structure holds together. DevIL 1.7.8 does not tell libpng when a PNG
// ends early, so a chunk whose length runs past the end of the file has libpng read on for minutes, and it reads BMP
// pixels from wherever the header points, allocates whatever palette the header claims, and spends seconds and
// hundreds of MB on a run-length BMP of a few bytes that claims millions of rows. Such pictures are refused here
// instead, like any picture DevIL cannot decode.
class PictureFile {
public:
    // Loads the file at a native path into the bound DevIL image, choosing the decoder as ilLoadImage does.
    static bool load(const std::string& path);
    // The same for a picture in memory; name only chooses the decoder by its extension (the bytes when it has none).
    static bool loadMemory(const std::string& name, const unsigned char* bytes, std::size_t size);
    // False for a PNG whose chunks up to IEND do not all lie inside the bytes, and for a BMP whose headers, palette
    // or uncompressed rows do not, or that is wider or taller than 16384 pixels, or whose run-length encoding does
    // not match its depth; other bytes are left to DevIL.
    static bool holdsTogether(const unsigned char* bytes, std::size_t size);
};
