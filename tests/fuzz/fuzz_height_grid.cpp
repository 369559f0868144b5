// Arbitrary bytes as the heightmap picture, decoded as a PNG when they start like one and as a BMP otherwise (the two
// kinds of picture the game reads): the height table is rectangular with heights 0..1, the ground lookup stays inside
// it for any position, and the terrain mesh built from the same bytes has the size its picture promises.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <IL/il.h>

#include "terrain/HeightGrid.h"
#include "terrain/HeightMapTerrain.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G'};
// Meshes are built for pictures up to this many pixels, to keep each run quick.
const std::size_t kLargestMeshPixels = 64 * 64;

const float kPlaces[][2] = {
    {0.0f, 0.0f},
    {10.3f, 20.9f},
    {-5.0f, 200.0f},
    {127.9f, 127.9f},
    {1e30f, -1e30f},
    {std::numeric_limits<float>::quiet_NaN(), 3.0f},
    {std::numeric_limits<float>::infinity(), 1.0f},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ilInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool png = size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0;
    const HeightGrid::Table table = HeightGrid::readMemory(png ? "Heightmap.png" : "Heightmap.bmp", data, size);

    for (const std::vector<float>& row : table) {
        FUZZ_CHECK(row.size() == table.front().size());
        for (float height : row)
            FUZZ_CHECK(height >= 0.0f && height <= 1.0f);
    }
    for (const auto& place : kPlaces) {
        const float y = HeightGrid::groundHeight(table, 2.0f, place[0], place[1]);
        FUZZ_CHECK(y >= -10.0f && y <= 20.0f);
    }

    if (table.empty() || table.front().empty() || table.size() * table.front().size() > kLargestMeshPixels)
        return 0;
    const int rows = static_cast<int>(table.size());
    const int columns = static_cast<int>(table.front().size());
    std::vector<unsigned char> bytes;
    for (const std::vector<float>& row : table) {
        for (float height : row)
            bytes.push_back(static_cast<unsigned char>(std::lround(height * 255.0f)));
    }
    const HeightMapTerrain::Grid grid = HeightMapTerrain::buildGrid(bytes, rows, columns);
    if (rows < 2 || columns < 2) {
        FUZZ_CHECK(grid.positions.empty() && grid.indices.empty());
        return 0;
    }
    FUZZ_CHECK(grid.positions.size() == bytes.size() && grid.normals.size() == bytes.size());
    FUZZ_CHECK(grid.indices.size() == static_cast<std::size_t>(HeightMapTerrain::indexCount(rows, columns)));
    for (GLuint index : grid.indices)
        FUZZ_CHECK(index <= grid.restartIndex);
    return 0;
}
