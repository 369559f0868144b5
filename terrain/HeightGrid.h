#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The ground the game logic walks on: a table of heights 0..1, row = z, column = x. Plain C++, no GL.
class HeightGrid {
public:
    using Table = std::vector<std::vector<float>>;

    // Reads a picture into a table: each pixel's height byte (see HeightPicture) / 255, bottom row first.
    // A picture that cannot be read, or is wider or taller than HeightPicture::kLargestSide, gives an empty table.
    static Table read(const std::string& path);
    // The same from a picture held in memory; name only chooses the decoder by its extension, as a file's name does.
    static Table readMemory(const std::string& name, const unsigned char* bytes, std::size_t size);

    // World height at (x, z): cell floor(x * gridScale), floor(z * gridScale), clamped to the table, height * 30 - 10.
    // An empty table gives -10.
    static float groundHeight(const Table& grid, float gridScale, float x, float z);
};
