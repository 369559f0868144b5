/*
 * Builds a terrain mesh from a height picture and uploads it to GL. The constructor runs the
 * build, which takes a prefetched mesh or prepares one on the spot, then fills the vertex buffers,
 * the index buffer and the vertex array. Preparing computes positions, texture coordinates,
 * normals and strip indices in plain memory, while the upload after it needs a current GL context.
 * An unreadable or too small picture prints a line and ends the build before any buffer is made.
 */
#include "terrain/HeightMapTerrain.h"

#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "base/DataPath.h"
#include "render/AttributeLocations.h"
#include "render/VertexBuffer.h"
#include "terrain/HeightMeshPrefetch.h"

namespace {

// A grid needs two rows and two columns to have a cell between them.
const int kSmallestSide = 2;
// The texture repeats once every two pixels.
const float kTexcoordRepeatsPerPixel = 0.5f;

}  // namespace

HeightMapTerrain::HeightMapTerrain(std::string path, HeightMapShaderprogram* program, std::vector<Texture*> textureList,
                                   glm::vec3 position, glm::mat4 scaleMatrix)
{
    shader = program;
    textures = textureList;
    scale = scaleMatrix;
    build(path);
    // The scale sizes the unit-cube vertices first, then the translation places them.
    model = glm::translate(glm::mat4(1.0f), position) * scale;
}

// Each of the rows - 1 strips takes two indices per column, with one restart index between
// neighbouring strips and none after the last. For 3 rows by 4 columns that is 8 + 1 + 8 = 17, and
// the formula gives 9 * 2 - 1 = 17.
int HeightMapTerrain::indexCount(int gridRows, int gridColumns)
{
    if (gridRows < kSmallestSide || gridColumns < kSmallestSide)
        return 0;
    return (2 * gridColumns + 1) * (gridRows - 1) - 1;
}

HeightMapTerrain::Grid HeightMapTerrain::buildGrid(const std::vector<unsigned char>& heights, int gridRows,
                                                   int gridColumns)
{
    Grid grid;
    // Negative sides count as zero, since casting them to size_t would give a huge count.
    const size_t vertexCount =
        static_cast<size_t>(gridRows > 0 ? gridRows : 0) * static_cast<size_t>(gridColumns > 0 ? gridColumns : 0);
    // Requiring two per side also keeps the divisions by side - 1 below from dividing by zero.
    if (gridRows < kSmallestSide || gridColumns < kSmallestSide || heights.size() < vertexCount)
        return grid;

    auto at = [gridColumns](int row, int column) { return static_cast<size_t>(row) * gridColumns + column; };

    grid.positions.resize(vertexCount);
    grid.texcoords.resize(vertexCount);
    for (int i = 0; i < gridRows; ++i) {
        for (int j = 0; j < gridColumns; ++j) {
            const float s = static_cast<float>(j) / static_cast<float>(gridColumns - 1);
            const float t = static_cast<float>(i) / static_cast<float>(gridRows - 1);
            const float h = static_cast<float>(heights[at(i, j)] / 255.0);
            grid.positions[at(i, j)] = glm::vec3(s, h, t);
            // For 256 by 256 pixels the first coordinate runs from 0 to 128 and the second from 1
            // down to -127.
            grid.texcoords[at(i, j)] =
                glm::vec2(s * (gridColumns * kTexcoordRepeatsPerPixel), 1.0f - t * (gridRows * kTexcoordRepeatsPerPixel));
        }
    }

    // Two triangles per cell: N0 over corners A, B, C and N1 over D, C, B.
    const size_t cellCount = static_cast<size_t>(gridRows - 1) * static_cast<size_t>(gridColumns - 1);
    std::vector<glm::vec3> first(cellCount, glm::vec3(0.0f));
    std::vector<glm::vec3> second(cellCount, glm::vec3(0.0f));
    auto cell = [gridColumns](int row, int column) { return static_cast<size_t>(row) * (gridColumns - 1) + column; };
    for (int i = 0; i < gridRows - 1; ++i) {
        for (int j = 0; j < gridColumns - 1; ++j) {
            const glm::vec3 a = grid.positions[at(i, j)];
            const glm::vec3 b = grid.positions[at(i + 1, j)];
            const glm::vec3 c = grid.positions[at(i, j + 1)];
            const glm::vec3 d = grid.positions[at(i + 1, j + 1)];
            // Both cross products are ordered so that y comes out positive, which makes the
            // normals point up whatever the heights are.
            first[cell(i, j)] = glm::normalize(glm::cross(a - b, a - c));
            second[cell(i, j)] = glm::normalize(glm::cross(d - c, d - b));
        }
    }

    // Each vertex averages the up to six triangles that touch it.
    grid.normals.resize(vertexCount);
    for (int i = 0; i < gridRows; ++i) {
        for (int j = 0; j < gridColumns; ++j) {
            glm::vec3 sum(0.0f);
            // Here the vertex is corner D of its cell, which only N1 touches. As B or C it touches
            // both triangles of a cell, and as A only N0, so an inner vertex sums 1 + 2 + 1 + 2 =
            // 6 normals and the vertex at row 0, column 0 just one.
            if (i > 0 && j > 0)
                sum += second[cell(i - 1, j - 1)];
            if (i > 0 && j < gridColumns - 1)
                sum += first[cell(i - 1, j)] + second[cell(i - 1, j)];
            if (i < gridRows - 1 && j < gridColumns - 1)
                sum += first[cell(i, j)];
            if (i < gridRows - 1 && j > 0)
                sum += first[cell(i, j - 1)] + second[cell(i, j - 1)];
            // Every summed normal has a positive y, so the sum cannot be zero and always has a
            // direction.
            grid.normals[at(i, j)] = glm::normalize(sum);
        }
    }

    // One past the last vertex index, so it can never be mistaken for a real vertex.
    grid.restartIndex = static_cast<GLuint>(vertexCount);
    grid.indices.reserve(static_cast<size_t>(indexCount(gridRows, gridColumns)));
    for (int r = 0; r < gridRows - 1; ++r) {
        // Alternating between the two rows yields triangles A, B, C and then C, B, D, the same
        // split the normals were computed for.
        for (int c = 0; c < gridColumns; ++c) {
            grid.indices.push_back(static_cast<GLuint>(at(r, c)));
            grid.indices.push_back(static_cast<GLuint>(at(r + 1, c)));
        }
        if (r < gridRows - 2)
            grid.indices.push_back(grid.restartIndex);
    }
    return grid;
}

HeightMapTerrain::Prepared HeightMapTerrain::prepare(const std::string& path)
{
    Prepared prepared;
    prepared.heights = HeightPicture::read(path);
    if (prepared.heights.read)
        prepared.grid = buildGrid(prepared.heights.bytes, prepared.heights.rows, prepared.heights.columns);
    return prepared;
}

void HeightMapTerrain::build(std::string path)
{
    Prepared prepared;
    // The mesh prepared while the window was made, when its picture is unchanged since; otherwise it is made here.
    if (!HeightMeshPrefetch::take(path, prepared))
        prepared = prepare(path);
    const HeightPicture::Heights& heights = prepared.heights;
    if (heights.read) {
        rows = heights.rows;
        columns = heights.columns;
    }
    std::printf("loading Heightmap\n");
    if (!heights.read) {
        std::printf("Heightmap %s could not be read\n", nativePath(path).c_str());
        return;
    }
    if (rows < kSmallestSide || columns < kSmallestSide) {
        std::printf("Heightmap %s is smaller than 2 by 2 pixels\n", nativePath(path).c_str());
        return;
    }

    const Grid& grid = prepared.grid;
    positions = new VertexBuffer(GL_ARRAY_BUFFER, grid.positions, GL_STATIC_DRAW);
    texcoords = new VertexBuffer(grid.texcoords, GL_STATIC_DRAW);
    normals = new VertexBuffer(GL_ARRAY_BUFFER, grid.normals, GL_STATIC_DRAW);

    // Bound before the vertex array exists, so the vertex array does not record it.
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.indices.size() * sizeof(GLuint)),
                 grid.indices.data(), GL_STATIC_DRAW);

    glGenVertexArrays(1, &vao);
    // Has to come before the attributes are set up, because GL records attribute pointers in
    // whichever vertex array is bound at that moment.
    glBindVertexArray(vao);
    positions->bindAsAttribute(attribute::position, 3);
    texcoords->bindAsAttribute(attribute::texcoord, 2);
    normals->bindAsAttribute(attribute::normal, 3);
}
