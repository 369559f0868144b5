#pragma once

#include <string>
#include <vector>

#include "tools/datagen/Preview.h"

// The battlefield's ground: 256 by 256 cells, cell (row r, column c) is world z = r / 2, x = c / 2.
// Heights are stored as the bytes the game reads (world height = byte / 255 * 30 - 10).
class Terrain {
public:
    static constexpr int size = 256;
    static constexpr float cellsPerUnit = 2.0f;
    static constexpr float lowest = -10.0f;
    static constexpr float range = 30.0f;
    // Height levels the drawn terrain picture is raised by, to make up for the drawn terrain lying 1.5 units lower.
    static constexpr int drawnGroundLift = 13;

    Terrain();

    // Byte of cell (row, column); row 0 is the picture's bottom row.
    unsigned char byteAt(int row, int column) const;
    // World height of the ground the units walk on at (x, z).
    float groundAt(float x, float z) const;

    // Writes "base/Heightmap.bmp" (8-bit grey) and "base/test.png" (RGB grey, same bytes) below dataDir.
    bool save(const std::string& dataDir) const;
    // A shaded relief map with the bases marked, for looking at.
    bool savePreview(const std::string& path) const;
    // The ground as drawn (1.5 below the logic ground), every `step` cells, for preview renders.
    std::vector<PreviewVertex> triangles(int step) const;
    // Prints the steepest step between neighbouring cells on the line between the ancients and in the bases.
    void report() const;

private:
    std::vector<unsigned char> bytes;
};
