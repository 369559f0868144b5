#include "terrain/HeightGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <IL/il.h>

#include "app/DataPath.h"
#include "render/PictureFile.h"

namespace {

// The battlefield spans 256 cells per side; larger pictures are never read beyond that.
constexpr float kLastCell = 255.0f;
constexpr float kHeightRange = 30.0f;
constexpr float kLowestHeight = -10.0f;

// floor(coordinate * gridScale) clamped to 0..last in floating point, so NaN and huge values stay in range.
std::size_t cellIndex(float coordinate, float gridScale, float last)
{
    const float product = coordinate * gridScale;
    const float cell = static_cast<float>(std::floor(static_cast<double>(product)));
    if (!(cell > 0.0f)) {
        return 0;
    }
    if (cell > last) {
        return static_cast<std::size_t>(last);
    }
    return static_cast<std::size_t>(cell);
}

// Only whole bytes per channel can be read by the first-byte rule; wider channels are narrowed first.
bool makeBytePixels()
{
    const ILint type = ilGetInteger(IL_IMAGE_TYPE);
    if (type == IL_UNSIGNED_BYTE || type == IL_BYTE) {
        return true;
    }
    return ilConvertImage(static_cast<ILenum>(ilGetInteger(IL_IMAGE_FORMAT)), IL_UNSIGNED_BYTE) == IL_TRUE;
}

HeightGrid::Table tableFromBoundImage()
{
    HeightGrid::Table table;
    if (!makeBytePixels()) {
        return table;
    }
    const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
    const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
    // One byte per channel, so the pixel stride in bytes is the channel count of any layout.
    const ILint bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
    const ILint dataSize = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    const ILubyte* data = ilGetData();
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0 || data == nullptr) {
        return table;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    if (rowBytes * static_cast<std::size_t>(height) > static_cast<std::size_t>(dataSize)) {
        return table;
    }
    table.assign(static_cast<std::size_t>(height), std::vector<float>(static_cast<std::size_t>(width), 0.0f));
    for (std::size_t row = 0; row < table.size(); ++row) {
        const ILubyte* rowData = data + row * rowBytes;
        for (std::size_t column = 0; column < table[row].size(); ++column) {
            table[row][column] = static_cast<float>(rowData[column * static_cast<std::size_t>(bytesPerPixel)] / 255.0);
        }
    }
    return table;
}

// Loads one picture with load() into a fresh DevIL image, rows bottom row first as the terrain mesh reads them,
// and turns it into a table; the image is released in every case.
template <typename Load> HeightGrid::Table readWith(Load load)
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    ilEnable(IL_ORIGIN_SET);

    HeightGrid::Table table;
    if (load()) {
        table = tableFromBoundImage();
    }
    ilDeleteImages(1, &image);
    return table;
}

}  // namespace

HeightGrid::Table HeightGrid::read(const std::string& path)
{
    const std::string file = nativePath(path);
    return readWith([&file]() { return PictureFile::load(file); });
}

HeightGrid::Table HeightGrid::readMemory(const std::string& name, const unsigned char* bytes, std::size_t size)
{
    return readWith([&name, bytes, size]() { return PictureFile::loadMemory(name, bytes, size); });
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
    const float lastColumn = std::min(kLastCell, static_cast<float>(cells.size() - 1));
    const std::size_t column = cellIndex(x, gridScale, lastColumn);
    return cells[column] * kHeightRange + kLowestHeight;
}
