#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The one reader of a heightmap picture's heights, for the terrain mesh and the ground the units walk on alike.
// A pixel's height is the first byte of the pixel as the picture stores it, after palettes are expanded to their
// colours and wider channels narrowed to 8 bits: the grey level of grey pictures, the blue of BMPs (stored blue,
// green, red) and the red of PNGs. So a 24-bit grey picture gives its grey, and a picture keeps its heights
// when it gains an alpha channel or changes its depth. DevIL must have been initialised (ilInit). No GL.
class HeightPicture {
public:
    // No heightmap wider or taller than this is read: each pixel costs the mesh 40 bytes, 670 MB at this size.
    static constexpr std::int64_t kLargestSide = 4096;

    // A picture read one byte per pixel, row 0 the bottom row of the picture, rows without gaps.
    struct Heights {
        bool read = false;
        int rows = 0;
        int columns = 0;
        std::vector<unsigned char> bytes;
    };

    // Reads a picture file; read stays false for a picture that cannot be read or is too large (which is said in
    // one line naming the file and its size, see PictureFile).
    static Heights read(const std::string& path);
    // The same from a picture held in memory; name only chooses the decoder by its extension, as a file's name does.
    static Heights readMemory(const std::string& name, const unsigned char* bytes, std::size_t size);
};
