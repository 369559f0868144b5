/*
 * Turns a height picture into a table of heights and answers how high the ground is at a world
 * point. Both readers pass their decoded picture through one converter, and the lookup works on
 * the finished table alone, with no state kept between calls. A picture that was not read becomes
 * an empty table, which the lookup answers with the lowest height.
 */
#include "terrain/HeightGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "terrain/HeightPicture.h"

namespace {

// The battlefield spans 256 cells per side; larger pictures are never read beyond that.
constexpr float kLastCell = 255.0f;
// Table heights 0..1 become world heights -10..20; a byte of 128 is about 0.502 and lands near
// 5.06.
constexpr float kHeightRange = 30.0f;
constexpr float kLowestHeight = -10.0f;

// floor(coordinate * gridScale) clamped to 0..last in floating point, so NaN and huge values stay in range.
std::size_t cellIndex(float coordinate, float gridScale, float last)
{
    const float product = coordinate * gridScale;
    const float cell = static_cast<float>(std::floor(static_cast<double>(product)));
    // Written as a negated test because NaN fails every > comparison, so it ends in cell 0
    // together with negative values.
    if (!(cell > 0.0f)) {
        return 0;
    }
    if (cell > last) {
        return static_cast<std::size_t>(last);
    }
    return static_cast<std::size_t>(cell);
}

HeightGrid::Table tableOf(const HeightPicture::Heights& heights)
{
    HeightGrid::Table table;
    if (!heights.read)
        return table;
    const std::size_t columns = static_cast<std::size_t>(heights.columns);
    table.assign(static_cast<std::size_t>(heights.rows), std::vector<float>(columns, 0.0f));
    for (std::size_t row = 0; row < table.size(); ++row) {
        for (std::size_t column = 0; column < columns; ++column)
            table[row][column] = static_cast<float>(heights.bytes[row * columns + column] / 255.0);
    }
    return table;
}

}  // namespace

HeightGrid::Table HeightGrid::read(const std::string& path)
{
    return tableOf(HeightPicture::read(path));
}

HeightGrid::Table HeightGrid::readMemory(const std::string& name, const unsigned char* bytes, std::size_t size)
{
    return tableOf(HeightPicture::readMemory(name, bytes, size));
}

float HeightGrid::groundHeight(const Table& grid, float gridScale, float x, float z)
{
    if (grid.empty()) {
        return kLowestHeight;
    }
    const float lastRow = std::min(kLastCell, static_cast<float>(grid.size() - 1));
    const std::size_t row = cellIndex(z, gridScale, lastRow);
    const std::vector<float>& cells = grid[row];
    if (cells.empty()) {
        return kLowestHeight;
    }
    // Taken from this row's own length, and after the empty check, since size() - 1 would wrap
    // around on zero.
    const float lastColumn = std::min(kLastCell, static_cast<float>(cells.size() - 1));
    const std::size_t column = cellIndex(x, gridScale, lastColumn);
    return cells[column] * kHeightRange + kLowestHeight;
}
