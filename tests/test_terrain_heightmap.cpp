/*
 * Follows a heightmap from picture file to GL buffers: HeightPicture reads one height byte per
 * pixel with the bottom row first, HeightMapTerrain::buildGrid turns the bytes into vertices and
 * triangle strips, and the terrain's constructor uploads them. The tests of the grid and of
 * picture reading run without a GL context; the fixtures derived from GlTest read the uploaded
 * buffers back. The last part compares a terrain built alone with one served by
 * HeightMeshPrefetch, where start queues paths, take hands out each queued use once, and the
 * terrain's constructor takes a use by itself. The prefetch is reached through static calls, so
 * each test that starts it has to end with stop. Printed lines are part of the checked behaviour,
 * so terrains are built under stdout capture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/VertexBuffer.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMapTerrain.h"
#include "terrain/HeightMeshPrefetch.h"
#include "terrain/HeightPicture.h"
#include "tests/support/GlContext.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/SceneFixtures.h"
#include "tests/support/TempDir.h"

using namespace scene_fixtures;

namespace {

using Grid = HeightMapTerrain::Grid;

// Compares component by component with a small tolerance, because normalized vectors and divided
// coordinates carry rounding error; the text tells which vertex failed.
void expectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// A table size with the exact index list its strips must give, restart markers included.
struct StripCase {
    int rows;
    int columns;
    std::vector<GLuint> indices;
};

class StripIndices : public ::testing::TestWithParam<StripCase> {};

// Every height is the same 9, since the indices depend on the table's size alone.
TEST_P(StripIndices, WalkRowPairsWithARestartBetweenStrips)
{
    const StripCase& c = GetParam();
    const Grid grid = HeightMapTerrain::buildGrid(
        std::vector<unsigned char>(static_cast<size_t>(c.rows * c.columns), 9), c.rows, c.columns);
    EXPECT_EQ(grid.indices, c.indices);
    // The restart marker is the vertex count, the first number that no vertex has: 9 for a 3 by 3
    // table, whose vertices are 0 to 8.
    EXPECT_EQ(grid.restartIndex, static_cast<GLuint>(c.rows * c.columns));
    // Each pair of rows takes two indices a column, and one marker stands between strips but none
    // after the last: 3 by 3 gives 2 * 3 * 2 + 1 = 13.
    EXPECT_EQ(HeightMapTerrain::indexCount(c.rows, c.columns), static_cast<int>(c.indices.size()));
    EXPECT_EQ(grid.positions.size(), static_cast<size_t>(c.rows * c.columns));
}

// The two unequal sizes, 3 by 2 and 2 by 3, would show rows and columns being swapped, which the
// square tables cannot.
INSTANTIATE_TEST_SUITE_P(Table, StripIndices,
                         ::testing::Values(StripCase{2, 2, {0, 2, 1, 3}},
                                           StripCase{3, 3, {0, 3, 1, 4, 2, 5, 9, 3, 6, 4, 7, 5, 8}},
                                           StripCase{3, 2, {0, 2, 1, 3, 6, 2, 4, 3, 5}},
                                           StripCase{2, 3, {0, 3, 1, 4, 2, 5}}));

TEST(HeightMapGrid, PlacesPixelsInTheUnitCubeRowByRow)
{
    // Three rows of four columns: vertex number = row * 4 + column, x from the column, z from the row.
    const std::vector<unsigned char> heights = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 255};
    // Coordinates run from 0 to 1 over the gaps between pixels, not over the pixels: four columns
    // lie 1/3 apart and three rows 1/2 apart. Vertex 4 is therefore row 1, column 0, at z = 0.5
    // with height 40/255.
    const Grid grid = HeightMapTerrain::buildGrid(heights, 3, 4);
    ASSERT_EQ(grid.positions.size(), 12u);
    expectNear(grid.positions[0], glm::vec3(0.0f, 0.0f, 0.0f), "first");
    expectNear(grid.positions[1], glm::vec3(1.0f / 3.0f, 10.0f / 255.0f, 0.0f), "next column");
    expectNear(grid.positions[4], glm::vec3(0.0f, 40.0f / 255.0f, 0.5f), "next row");
    expectNear(grid.positions[11], glm::vec3(1.0f, 1.0f, 1.0f), "last");
}

// With 256 columns x runs from 0 to 256 / 2 = 128, while y starts at 1 and falls by 128 to -127 at
// the last row.
TEST(HeightMapGrid, TexturesRepeatEveryTwoPixels)
{
    const Grid grid = HeightMapTerrain::buildGrid(std::vector<unsigned char>(256 * 256, 0), 256, 256);
    EXPECT_EQ(grid.texcoords.front(), glm::vec2(0.0f, 1.0f));
    EXPECT_NEAR(grid.texcoords.back().x, 128.0f, 1e-4f);
    EXPECT_NEAR(grid.texcoords.back().y, -127.0f, 1e-4f);
    // The 256 pixels have 255 gaps between them, so two pixels on, x is 2/255 * 128, about 1.004,
    // and not exactly one repeat.
    EXPECT_NEAR(grid.texcoords[2].x, 2.0f / 255.0f * 128.0f, 1e-5f);
}

// The parameter is the height byte given to every pixel; both ends of the byte's range are among
// the values.
class FlatHeightMap : public ::testing::TestWithParam<int> {};

TEST_P(FlatHeightMap, PointsEveryNormalUp)
{
    const unsigned char value = static_cast<unsigned char>(GetParam());
    const Grid grid = HeightMapTerrain::buildGrid(std::vector<unsigned char>(5 * 4, value), 5, 4);
    for (size_t v = 0; v < grid.normals.size(); ++v) {
        expectNear(grid.normals[v], glm::vec3(0.0f, 1.0f, 0.0f), "normal " + std::to_string(v));
        // The byte 255 must map to exactly the top of the unit cube, so the divisor is 255 and not
        // 256; 77 gives about 0.302.
        EXPECT_FLOAT_EQ(grid.positions[v].y, static_cast<float>(value / 255.0));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, FlatHeightMap, ::testing::Values(0, 77, 255));

// One cell makes two triangles that share the edge between vertices 1 and 2. Those two corners get
// the normalized sum of both face normals, while corners 0 and 3 keep the normal of their single
// triangle.
TEST(HeightMapGrid, VertexNormalsSumTheTrianglesTouchingThem)
{
    const Grid grid = HeightMapTerrain::buildGrid({0, 255, 128, 64}, 2, 2);
    // The letters follow the strip order 0, 2, 1, 3, so the first triangle is a, b, c and the
    // second adds d across the edge b-c.
    const glm::vec3 a = grid.positions[0], b = grid.positions[2], c = grid.positions[1], d = grid.positions[3];
    // Face normals are normalized before they are summed, so both triangles weigh the same
    // whatever their area. The order of the cross product's operands decides the sign: here n0
    // points along (-1, 1, -128/255), that is, upwards.
    const glm::vec3 n0 = glm::normalize(glm::cross(a - b, a - c));
    const glm::vec3 n1 = glm::normalize(glm::cross(d - c, d - b));
    expectNear(grid.normals[0], n0, "corner with the first triangle only");
    expectNear(grid.normals[1], glm::normalize(n0 + n1), "corner of both triangles");
    expectNear(grid.normals[2], glm::normalize(n0 + n1), "corner of both triangles");
    expectNear(grid.normals[3], n1, "corner with the second triangle only");
    // The expected normals are checked too: with the operands swapped, both sides of the
    // comparisons above could agree on normals that point down.
    EXPECT_GT(n0.y, 0.0f);
    EXPECT_GT(n1.y, 0.0f);
}

// A mesh needs at least two rows and two columns; with one, there is no cell to triangulate and no
// gap to spread the coordinates over.
TEST(HeightMapGrid, RefusesTablesWithoutACell)
{
    // The table always holds 25 bytes, more than any of these sizes needs, so the refusal comes
    // from the size and not from missing data.
    for (const glm::ivec2 size : {glm::ivec2(1, 1), glm::ivec2(1, 5), glm::ivec2(5, 1), glm::ivec2(0, 0)}) {
        const Grid grid = HeightMapTerrain::buildGrid(std::vector<unsigned char>(25, 0), size.x, size.y);
        EXPECT_TRUE(grid.positions.empty());
        EXPECT_TRUE(grid.indices.empty());
        EXPECT_EQ(HeightMapTerrain::indexCount(size.x, size.y), 0);
    }
    // The opposite case: the size is fine, but 2 by 2 needs four bytes and only three are given.
    EXPECT_TRUE(HeightMapTerrain::buildGrid(std::vector<unsigned char>(3, 0), 2, 2).positions.empty());
}

// Reading pictures needs DevIL only, no GL.
class HeightPictures : public ::testing::Test {
protected:
    // DevIL has to be initialised before any of its calls, and these tests have no GL fixture that
    // could do it.
    void SetUp() override { ilInit(); }
    TempDir dir;
};

TEST_F(HeightPictures, TwentyFourBitPixelsGiveTheirFirstByteBottomRowFirst)
{
    // Rows from the top; each pixel's bytes in file order differ, the first is the height.
    const std::string path =
        dir.write("rgb.bmp", picture_bytes::plainBmp(2, 24, {{10, 1, 2, 20, 3, 4}, {30, 5, 6, 40, 7, 8}}));
    const HeightPicture::Heights heights = HeightPicture::read(path);
    ASSERT_TRUE(heights.read);
    EXPECT_EQ(heights.rows, 2);
    EXPECT_EQ(heights.columns, 2);
    // BMP pads each row to a multiple of four bytes, so these 6-byte rows take 8 in the file; no
    // padding byte may turn up among the heights. The picture's lower row, 30 and 40, comes first.
    EXPECT_EQ(heights.bytes, (std::vector<unsigned char>{30, 40, 10, 20}));
}

TEST_F(HeightPictures, EightBitPixelsAreReadByteForByte)
{
    const std::string path = dir.write("grey.bmp", picture_bytes::plainBmp(3, 8, {{1, 2, 3}, {4, 5, 6}}));
    const HeightPicture::Heights heights = HeightPicture::read(path);
    ASSERT_TRUE(heights.read);
    EXPECT_EQ(heights.rows, 2);
    EXPECT_EQ(heights.columns, 3);
    EXPECT_EQ(heights.bytes, (std::vector<unsigned char>{4, 5, 6, 1, 2, 3}));
}

// Grey stored in more than one byte per pixel must still give one height a pixel, in the order in
// which the pixels were saved.
TEST_F(HeightPictures, WideAndAlphaGreyPicturesGiveTheirGrey)
{
    // Both bytes of each sample are equal, so the 8-bit result is the same whichever byte order is
    // used and however the value is scaled down: 0x8080 gives 0x80.
    const uint16_t wide[4] = {0x0000, 0x8080, 0xFFFF, 0x4040};
    const std::string widePath = dir.path() + "/wide.png";
    ASSERT_TRUE(savePicture(widePath, 2, 2, IL_LUMINANCE, IL_UNSIGNED_SHORT, wide));
    const HeightPicture::Heights wideHeights = HeightPicture::read(widePath);
    ASSERT_TRUE(wideHeights.read);
    EXPECT_EQ(wideHeights.bytes, (std::vector<unsigned char>{0x00, 0x80, 0xFF, 0x40}));

    // The third pixel is fully transparent and must still give its grey of 50, so alpha neither
    // scales nor hides a height.
    const unsigned char rgba[16] = {200, 200, 200, 255, 0, 0, 0, 255, 50, 50, 50, 0, 255, 255, 255, 255};
    const std::string rgbaPath = dir.path() + "/rgba.png";
    ASSERT_TRUE(savePicture(rgbaPath, 2, 2, IL_RGBA, IL_UNSIGNED_BYTE, rgba));
    const HeightPicture::Heights rgbaHeights = HeightPicture::read(rgbaPath);
    ASSERT_TRUE(rgbaHeights.read);
    ASSERT_EQ(rgbaHeights.bytes.size(), 4u);
    const std::vector<int> expected = {200, 0, 50, 255};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(rgbaHeights.bytes[i], expected[i], 1) << "pixel " << i;
}

// A 32-bit BGRA pixel whose channels all differ, as a BMP with a 124-byte header and colour masks stores it.
std::string bgraWord(unsigned char blue, unsigned char green, unsigned char red, unsigned char alpha)
{
    // Built from a list of characters, so zero bytes are kept and the string is always four long;
    // a C string would end at the zero green of one pixel below.
    return {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red), static_cast<char>(alpha)};
}

// Three by two pixels whose blue bytes are the heights: 10, 20, 30 in the top row and 40, 50, 255
// in the bottom one. The other channels hold different values, so reading a wrong channel or a
// grey average would show.
std::string colourHeightmap()
{
    picture_bytes::Bmp bmp;
    bmp.infoSize = 124;
    bmp.width = 3;
    bmp.bitsPerPixel = 32;
    // Compression 3 means that the channel masks describe the pixels. With these masks, stored
    // little-endian, blue is the first byte of each pixel.
    bmp.compression = 3;
    bmp.masks = {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000};
    bmp.rowsFromTop = {bgraWord(10, 200, 30, 255) + bgraWord(20, 100, 40, 128) + bgraWord(30, 0, 50, 0),
                       bgraWord(40, 90, 60, 255) + bgraWord(50, 80, 70, 255) + bgraWord(255, 70, 80, 255)};
    return picture_bytes::bmpBytes(bmp);
}

// The height is the first byte of the decoded pixel and not a brightness, so which colour counts
// depends on the format's channel order: blue for the BMP pictures, red for the PNG one.
TEST_F(HeightPictures, ColourPicturesOfEveryLayoutGiveTheFirstByteOfTheirPixels)
{
    // Blue comes first in BMP pixels; alpha and a later header change nothing.
    const HeightPicture::Heights colour = HeightPicture::read(dir.write("bgra.bmp", colourHeightmap()));
    ASSERT_TRUE(colour.read);
    EXPECT_EQ(colour.rows, 2);
    EXPECT_EQ(colour.columns, 3);
    EXPECT_EQ(colour.bytes, (std::vector<unsigned char>{40, 50, 255, 10, 20, 30}));

    // A palette picture gives its colours, not its indices.
    picture_bytes::Bmp palette;
    palette.width = 2;
    palette.bitsPerPixel = 8;
    // Entries are written as red, green, blue from the high byte down. The bottom row's index 3 is
    // 0x405060, whose blue 0x60 becomes the first height; index 0 gives 0x00, and the top row's 1
    // and 2 give 0x30 and 0xff.
    palette.palette = {0x000000, 0x102030, 0xffffff, 0x405060};
    palette.rowsFromTop = {std::string{'\1', '\2'}, std::string{'\3', '\0'}};
    const HeightPicture::Heights indexed =
        HeightPicture::read(dir.write("palette.bmp", picture_bytes::bmpBytes(palette)));
    ASSERT_TRUE(indexed.read);
    EXPECT_EQ(indexed.bytes, (std::vector<unsigned char>{0x60, 0x00, 0x30, 0xff}));

    // Red comes first in PNG pixels.
    const unsigned char rgba[16] = {200, 1, 2, 255, 0, 3, 4, 255, 50, 5, 6, 0, 255, 7, 8, 255};
    const std::string pngPath = dir.path() + "/rgba.png";
    ASSERT_TRUE(savePicture(pngPath, 2, 2, IL_RGBA, IL_UNSIGNED_BYTE, rgba));
    const HeightPicture::Heights png = HeightPicture::read(pngPath);
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.bytes, (std::vector<unsigned char>{200, 0, 50, 255}));
}

// Two kinds of failure are told apart: a picture that cannot be read leaves the size at 0 by 0,
// while one that is read but too small keeps its real size. Both leave the buffers unmade.
TEST_F(HeightPictures, UnreadablePicturesBuildNoMeshAndSaySo)
{
    struct Case {
        std::string file;
        std::string content;
        std::string message;
        int rows;
        int columns;
    };
    const std::vector<Case> cases = {
        {"missing.bmp", "", "could not be read", 0, 0},
        {"broken.bmp", "BM this is not a picture", "could not be read", 0, 0},
        {"dot.bmp", picture_bytes::plainBmp(1, 8, {{200}}), "is smaller than 2 by 2 pixels", 1, 1},
        {"line.bmp", picture_bytes::plainBmp(5, 8, {{1, 2, 3, 4, 5}}), "is smaller than 2 by 2 pixels", 1, 5},
    };
    for (const Case& c : cases) {
        // Empty content stands for a file that is never written, which is how the missing picture
        // is made.
        const std::string path = c.content.empty() ? dir.path() + "/" + c.file : dir.write(c.file, c.content);
        testing::internal::CaptureStdout();
        // A picture that gives no mesh makes no GL call, so this runs before any context exists.
        HeightMapTerrain terrain(path, nullptr, {}, glm::vec3(0.0f), glm::mat4(1.0f));
        // The terrain's text may still sit in the stdio buffer; without the flush it could miss
        // the capture.
        fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "loading Heightmap\nHeightmap " + path + " " + c.message + "\n") << c.file;
        EXPECT_EQ(terrain.rows, c.rows) << c.file;
        EXPECT_EQ(terrain.columns, c.columns) << c.file;
        EXPECT_EQ(terrain.positions, nullptr) << c.file;
        EXPECT_EQ(terrain.vao, 0u) << c.file;
        EXPECT_EQ(terrain.indexBuffer, 0u) << c.file;
    }
}

class HeightMapUpload : public GlTest {
protected:
    TempDir dir;
};

TEST_F(HeightMapUpload, UploadsTheGridAndPlacesItInTheWorld)
{
    // The rows have different heights, so the first vertex tells which row was uploaded first: 51
    // from the picture's bottom row, not 0 from its top.
    const std::string path =
        dir.write("map.bmp", picture_bytes::plainBmp(3, 8, {{0, 0, 0}, {255, 255, 255}, {51, 51, 51}}));
    const glm::mat4 scale = glm::scale(glm::mat4(1.0f), glm::vec3(128.0f, 30.0f, 128.0f));
    testing::internal::CaptureStdout();
    HeightMapTerrain terrain(path, nullptr, {}, glm::vec3(0.0f, -10.0f, 0.0f), scale);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading Heightmap\n");

    EXPECT_EQ(terrain.rows, 3);
    EXPECT_EQ(terrain.columns, 3);
    ASSERT_NE(terrain.positions, nullptr);
    EXPECT_EQ(terrain.positions->count, 9);
    EXPECT_EQ(terrain.texcoords->count, 9);
    EXPECT_EQ(terrain.normals->count, 9);

    // The bottom row of the picture is row 0, at z = 0, at the ground's lowest height -10.
    glm::vec3 firstPosition(0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, terrain.positions->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(firstPosition), &firstPosition);
    // The buffer holds unit-cube heights, 51/255 = 0.2; the model matrix then gives 0.2 * 30 - 10
    // = -4. The offset is applied after the scale, otherwise -10 would be multiplied by 30.
    EXPECT_NEAR(firstPosition.y, 0.2f, 1e-6f);
    const glm::vec4 world = terrain.model * glm::vec4(firstPosition, 1.0f);
    EXPECT_NEAR(world.y, -4.0f, 1e-4f);
    const glm::vec4 farCorner = terrain.model * glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(glm::vec3(farCorner), glm::vec3(128.0f, 20.0f, 128.0f));

    std::vector<GLuint> indices(13, 0);
    // Read through the copy target, so no vertex array records the binding.
    glBindBuffer(GL_COPY_READ_BUFFER, terrain.indexBuffer);
    GLint bytes = 0;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &bytes);
    // Thirteen indices of four bytes: two strips of six and one restart marker.
    EXPECT_EQ(bytes, 13 * 4);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, 13 * 4, indices.data());
    EXPECT_EQ(indices, (std::vector<GLuint>{0, 3, 1, 4, 2, 5, 9, 3, 6, 4, 7, 5, 8}));

    // The vertex array binds the three streams at 0, 1, 2 and does not record the index buffer.
    glBindVertexArray(terrain.vao);
    const GLuint expectedBuffers[3] = {terrain.positions->id, terrain.texcoords->id, terrain.normals->id};
    const GLint expectedSizes[3] = {3, 2, 3};
    for (GLuint location = 0; location < 3; ++location) {
        GLint enabled = 0, buffer = 0, components = 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
        EXPECT_EQ(enabled, GL_TRUE);
        EXPECT_EQ(static_cast<GLuint>(buffer), expectedBuffers[location]);
        EXPECT_EQ(components, expectedSizes[location]);
    }
    // Starts at -1 so that a query that writes nothing cannot pass for an unbound buffer. The
    // element buffer binding belongs to the bound vertex array, so an indexed draw has to bind the
    // index buffer itself after binding this array.
    GLint elementBuffer = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    EXPECT_EQ(elementBuffer, 0);
    glBindVertexArray(0);
}

// HeightGrid and the terrain each read the same file, and units would sink or float if they took
// different channels or row orders. The heights are compared exactly, without tolerance.
TEST_F(HeightMapUpload, TheDrawnMeshAndTheWalkedGroundAgreeOnAColourPicture)
{
    const std::string path = dir.write("colour.bmp", colourHeightmap());
    testing::internal::CaptureStdout();
    HeightMapTerrain terrain(path, nullptr, {}, glm::vec3(0.0f), glm::mat4(1.0f));
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "loading Heightmap\n");
    ASSERT_NE(terrain.positions, nullptr);
    const HeightGrid::Table ground = HeightGrid::read(path);
    ASSERT_EQ(ground.size(), 2u);
    ASSERT_EQ(terrain.rows, 2);
    ASSERT_EQ(terrain.columns, 3);

    std::vector<glm::vec3> positions(6, glm::vec3(0.0f));
    glBindBuffer(GL_ARRAY_BUFFER, terrain.positions->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(positions.size() * sizeof(glm::vec3)),
                       positions.data());
    for (int row = 0; row < 2; ++row) {
        ASSERT_EQ(ground[static_cast<size_t>(row)].size(), 3u);
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(positions[static_cast<size_t>(row * 3 + column)].y,
                      ground[static_cast<size_t>(row)][static_cast<size_t>(column)])
                << "row " << row << " column " << column;
        }
    }
    // Row 0 is the picture's bottom row, whose last blue byte is 255; this ties the agreement
    // above to a known value, so both cannot be wrong in the same way.
    EXPECT_FLOAT_EQ(ground[0][2], 1.0f);
}

// The heightmap prefetch against the loading step: a real context for the uploads, DevIL started before any worker.
class HeightMeshAhead : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ilInit();
    }
    // Runs even when an ASSERT left the test early, and before the fixture's members are
    // destroyed, so the prefetch is stopped while the pictures' directory still exists.
    void TearDown() override { HeightMeshPrefetch::stop(); }

    // Builds the terrain as the scene does and gives what it printed.
    static std::unique_ptr<HeightMapTerrain> buildCaptured(const std::string& path, std::string& printed)
    {
        testing::internal::CaptureStdout();
        // The empty texture list is spelled out with its type because make_unique cannot forward
        // bare braces.
        auto terrain = std::make_unique<HeightMapTerrain>(path, nullptr, std::vector<Texture*>(), glm::vec3(0.0f),
                                                          glm::mat4(1.0f));
        std::fflush(stdout);
        printed = testing::internal::GetCapturedStdout();
        return terrain;
    }

    TempDir dir;
};

// The bytes of a whole GL buffer, read through the copy target so that no vertex array records the binding.
std::vector<unsigned char> bufferBytes(GLuint buffer)
{
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    GLint size = 0;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    std::vector<unsigned char> bytes(static_cast<size_t>(size), 0);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, size, bytes.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return bytes;
}

// Compares sizes, vertex counts and the raw bytes of all four buffers, so even a difference in the
// last bit of a float fails.
void expectSameUpload(const HeightMapTerrain& ahead, const HeightMapTerrain& here)
{
    EXPECT_EQ(ahead.rows, here.rows);
    EXPECT_EQ(ahead.columns, here.columns);
    // The pointers are followed below. A failing ASSERT ends only this helper, and the calling
    // test goes on.
    ASSERT_NE(ahead.positions, nullptr);
    ASSERT_NE(here.positions, nullptr);
    EXPECT_EQ(ahead.positions->count, here.positions->count);
    EXPECT_EQ(bufferBytes(ahead.positions->id), bufferBytes(here.positions->id));
    EXPECT_EQ(bufferBytes(ahead.texcoords->id), bufferBytes(here.texcoords->id));
    EXPECT_EQ(bufferBytes(ahead.normals->id), bufferBytes(here.normals->id));
    const std::vector<unsigned char> indices = bufferBytes(here.indexBuffer);
    EXPECT_EQ(indices.size(), static_cast<size_t>(HeightMapTerrain::indexCount(here.rows, here.columns)) * 4);
    EXPECT_EQ(bufferBytes(ahead.indexBuffer), indices);
}

// The picture is made by a function and not given as a path, because the temporary directory
// exists only while a test runs.
struct AheadCase {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    // Only PNG and BMP pictures are read on the worker.
    bool preparedAhead;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the struct's
// raw bytes.
void PrintTo(const AheadCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes WithParamInterface and not TestWithParam, because the fixture already has its
// testing::Test base through GlTest.
class HeightMeshFormats : public HeightMeshAhead, public ::testing::WithParamInterface<AheadCase> {};

// A picture prepared on the worker gives the heights and mesh that preparing it at the loading step gives, and the
// terrain that takes it uploads the same buffers as one built without a prefetch. Queued twice, the file is taken
// twice: once here, once by the terrain.
TEST_P(HeightMeshFormats, PreparedAheadGivesTheMeshOfTheLoadingStep)
{
    const AheadCase& c = GetParam();
    const std::string path = c.make(dir);
    const HeightMapTerrain::Prepared here = HeightMapTerrain::prepare(path);
    ASSERT_TRUE(here.heights.read);
    ASSERT_FALSE(here.grid.positions.empty());
    std::string printedAlone;
    // Built before anything is queued, so this terrain has to read the picture itself and serves
    // as the reference.
    const std::unique_ptr<HeightMapTerrain> alone = buildCaptured(path, printedAlone);

    // Each entry allows one take. The test uses the first and the terrain's constructor the
    // second, so a third take must fail. For the TGA picture every take fails, and the terrain
    // reads the file itself.
    HeightMeshPrefetch::start({path, path});
    HeightMapTerrain::Prepared ahead;
    // No finish comes before this, so take has to wait for the worker if the mesh is not ready
    // yet.
    ASSERT_EQ(HeightMeshPrefetch::take(path, ahead), c.preparedAhead);
    if (c.preparedAhead) {
        EXPECT_EQ(ahead.heights.rows, here.heights.rows);
        EXPECT_EQ(ahead.heights.columns, here.heights.columns);
        EXPECT_EQ(ahead.heights.bytes, here.heights.bytes);
        EXPECT_EQ(ahead.grid.positions, here.grid.positions);
        EXPECT_EQ(ahead.grid.texcoords, here.grid.texcoords);
        EXPECT_EQ(ahead.grid.normals, here.grid.normals);
        EXPECT_EQ(ahead.grid.indices, here.grid.indices);
        EXPECT_EQ(ahead.grid.restartIndex, here.grid.restartIndex);
    }
    std::string printed;
    const std::unique_ptr<HeightMapTerrain> taken = buildCaptured(path, printed);
    HeightMapTerrain::Prepared none;
    // The terrain took the second use.
    EXPECT_FALSE(HeightMeshPrefetch::take(path, none));
    EXPECT_TRUE(none.grid.positions.empty());
    EXPECT_EQ(printed, "loading Heightmap\n");
    EXPECT_EQ(printed, printedAlone);
    expectSameUpload(*taken, *alone);
}

std::string savedHeights(const TempDir& dir, const std::string& name, ILenum format)
{
    // Five columns by four rows, every pixel its own height, channels of a pixel differing.
    std::vector<unsigned char> pixels;
    const int channels = format == IL_LUMINANCE ? 1 : format == IL_RGB ? 3 : 4;
    // The first channel grows by 13 a pixel up to 19 * 13 = 247, so it never wraps and all twenty
    // heights differ. Later channels may wrap, as in 247 + 150 = 397, stored as 141, but within a
    // pixel they stay different.
    for (int pixel = 0; pixel < 20; ++pixel) {
        for (int channel = 0; channel < channels; ++channel)
            pixels.push_back(static_cast<unsigned char>(pixel * 13 + channel * 50));
    }
    const std::string path = dir.path() + "/" + name;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(savePicture(path, 5, 4, format, IL_UNSIGNED_BYTE, pixels.data()));
    return path;
}

// Covers both formats prepared on the worker with grey and colour pixels, and TGA as the one left
// to the loading step. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, HeightMeshFormats,
    ::testing::Values(
        AheadCase{"grey_bmp",
                  [](const TempDir& dir) {
                      return dir.write(
                          "grey.bmp",
                          picture_bytes::plainBmp(
                              5, 8,
                              {{0, 30, 60, 90, 120}, {255, 200, 150, 100, 50}, {7, 77, 177, 17, 71}, {1, 2, 3, 4, 5}}));
                  },
                  true},
        AheadCase{"colour_bmp", [](const TempDir& dir) { return dir.write("colour.bmp", colourHeightmap()); }, true},
        AheadCase{"grey_png", [](const TempDir& dir) { return savedHeights(dir, "grey.png", IL_LUMINANCE); }, true},
        AheadCase{"rgba_png", [](const TempDir& dir) { return savedHeights(dir, "rgba.png", IL_RGBA); }, true},
        AheadCase{"rgb_tga", [](const TempDir& dir) { return savedHeights(dir, "rgb.tga", IL_RGB); }, false}),
    [](const ::testing::TestParamInfo<AheadCase>& info) { return std::string(info.param.name); });

// A picture rewritten after the worker read it is read again by the terrain.
TEST_F(HeightMeshAhead, PictureChangedSinceItWasPreparedIsReadAgain)
{
    const std::string path = dir.write("map.bmp", picture_bytes::plainBmp(3, 8, {{1, 2, 3}, {4, 5, 6}}));
    HeightMeshPrefetch::start({path});
    // The worker has to be done with the old picture before the rewrite; otherwise it might read
    // the new one, and the test would show nothing.
    HeightMeshPrefetch::finish();
    // The new picture differs in rows, columns and first height, so any use of the old mesh shows:
    // its bottom-left byte is 51, which is 0.2, where the old one was 4.
    dir.write("map.bmp", picture_bytes::plainBmp(2, 8, {{7, 8}, {9, 10}, {51, 12}}));
    std::string printed;
    const std::unique_ptr<HeightMapTerrain> terrain = buildCaptured(path, printed);
    EXPECT_EQ(printed, "loading Heightmap\n");
    EXPECT_EQ(terrain->rows, 3);
    EXPECT_EQ(terrain->columns, 2);
    ASSERT_NE(terrain->positions, nullptr);
    EXPECT_EQ(terrain->positions->count, 6);
    glm::vec3 first(0.0f);
    glBindBuffer(GL_ARRAY_BUFFER, terrain->positions->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(first), &first);
    EXPECT_NEAR(first.y, 0.2f, 1e-6f);
}

// A picture whose reading would print a line, or that the worker cannot read, is not prepared ahead: the worker
// prints nothing and the loading step reads the file and prints exactly what it prints without a prefetch.
TEST_F(HeightMeshAhead, PicturesThatSaySomethingAreLeftToTheLoadingStep)
{
    struct Case {
        const char* what;
        std::string file;
        std::string content;
        bool preparedAhead;
        std::string printed;
    };
    // The full paths are needed before the files are written, because the expected messages
    // contain them.
    const std::string wide = dir.path() + "/wide.png";
    const std::string broken = dir.path() + "/broken.bmp";
    const std::string missing = dir.path() + "/missing.bmp";
    const std::string dot = dir.path() + "/dot.bmp";
    const std::vector<Case> cases = {
        {"one pixel wider than the mesh takes", "wide.png", picture_bytes::pngHeader(4097, 2, 8, 0), false,
         "Picture " + wide +
             " is 4097 by 2 pixels; the largest read is 4096 by 4096 pixels and 256 MB\nloading Heightmap\nHeightmap " +
             wide + " could not be read\n"},
        {"broken", "broken.bmp", "BM this is not a picture", false,
         "loading Heightmap\nHeightmap " + broken + " could not be read\n"},
        {"missing", "missing.bmp", "", false, "loading Heightmap\nHeightmap " + missing + " could not be read\n"},
        // Read silently, so prepared ahead; the terrain still says it is too small.
        {"smaller than 2 by 2", "dot.bmp", picture_bytes::plainBmp(1, 8, {{200}}), true,
         "loading Heightmap\nHeightmap " + dot + " is smaller than 2 by 2 pixels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.content.empty() ? dir.path() + "/" + c.file : dir.write(c.file, c.content);
        std::string today;
        // Nothing is queued yet, so this records what the loading step prints on its own; the
        // terrain itself is dropped at once.
        buildCaptured(path, today);
        EXPECT_EQ(today, c.printed);

        testing::internal::CaptureStdout();
        // Queued twice, once for the take below and once for the terrain. The capture spans start
        // to finish, so a line printed by the worker at any moment would be caught.
        HeightMeshPrefetch::start({path, path});
        HeightMeshPrefetch::finish();
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        HeightMapTerrain::Prepared ahead;
        EXPECT_EQ(HeightMeshPrefetch::take(path, ahead), c.preparedAhead);
        // Holds in all four cases: three give nothing to take, and the single pixel is prepared
        // with its heights but without a mesh.
        EXPECT_TRUE(ahead.grid.positions.empty());
        std::string printed;
        const std::unique_ptr<HeightMapTerrain> terrain = buildCaptured(path, printed);
        EXPECT_EQ(printed, today);
        EXPECT_EQ(terrain->positions, nullptr);
        // Ends the prefetch in each round, so that a use left over from one case cannot serve the
        // next.
        HeightMeshPrefetch::stop();
    }
}

// The worker runs what it is given to wait for (the picture decoding, in the game) before it reads anything: here
// the wait rewrites the picture, and the prepared mesh is the rewritten one's.
TEST_F(HeightMeshAhead, PreparingStartsAfterWhatItWaitsFor)
{
    const std::string path = dir.write("map.bmp", picture_bytes::plainBmp(3, 8, {{1, 2, 3}, {4, 5, 6}}));
    int waits = 0;
    // The wait swaps a three-column picture for a two-column one, so the width alone tells whether
    // the file was read before or after it.
    HeightMeshPrefetch::start({path}, [this, &waits] {
        ++waits;
        dir.write("map.bmp", picture_bytes::plainBmp(2, 8, {{7, 8}, {9, 10}}));
    });
    HeightMapTerrain::Prepared ahead;
    ASSERT_TRUE(HeightMeshPrefetch::take(path, ahead));
    // Read only after take has returned a mesh, by which time the wait must have run, and exactly
    // once.
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(ahead.heights.columns, 2);
    EXPECT_EQ(ahead.heights.bytes, (std::vector<unsigned char>{9, 10, 7, 8}));
    EXPECT_EQ(ahead.grid.positions.size(), 4u);
}

}  // namespace
