// The shipped data tree read through the game's own loaders: every picture, model and the two height
// pictures, with the properties the game relies on (sizes, alpha, orientation, walkable ground).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "base/DataPath.h"
#include "game/DesignFacts.h"
#include "render/Model.h"
#include "render/ModelLoader.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "terrain/HeightGrid.h"
#include "tests/support/GlContext.h"

namespace {

// Runs every test with the repository's data folder as the working directory, as the game runs.
class DataFiles : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof(buffer)) != nullptr)
            previous = buffer;
        ASSERT_EQ(chdir(sourcePath("data").c_str()), 0);
    }

    void TearDown() override
    {
        if (!previous.empty())
            (void)chdir(previous.c_str());
    }

    std::string previous;
};

struct PictureCase {
    const char* path;
    int width;
    int height;
    bool alpha;
};

const PictureCase kPictures[] = {
    {"\\Texture\\Stein.bmp", 256, 256, false},
    {"\\Texture\\Gras.bmp", 256, 256, false},
    {"\\Texture\\baum.bmp", 256, 256, false},
    {"\\Texture\\baum spec.bmp", 256, 256, false},
    {"\\Texture\\footie red.bmp", 256, 256, false},
    {"\\Texture\\footie red spec.bmp", 256, 256, false},
    {"\\base\\test.png", 256, 256, false},
    {"\\Texture\\melee red.png", 256, 256, false},
    {"\\Texture\\melee blue.png", 256, 256, false},
    {"\\Texture\\ranged red.png", 256, 256, false},
    {"\\Texture\\ranged blue.png", 256, 256, false},
    {"\\Texture\\cleric red.png", 256, 256, false},
    {"\\Texture\\cleric blue.png", 256, 256, false},
    {"\\Texture\\brute red.png", 256, 256, false},
    {"\\Texture\\brute blue.png", 256, 256, false},
    {"\\Texture\\ancient red.png", 256, 256, false},
    {"\\Texture\\ancient blue.png", 256, 256, false},
    {"\\Texture\\unit specular.png", 256, 256, false},
    {"\\Texture\\shard.png", 256, 256, false},
    {"\\Texture\\shard specular.png", 256, 256, false},
    {"\\Texture\\card melee.png", 250, 150, true},
    {"\\Texture\\card ranged.png", 250, 150, true},
    {"\\Texture\\card cleric.png", 250, 150, true},
    {"\\Texture\\card brute.png", 250, 150, true},
    {"\\Texture\\Red Wins.png", 500, 300, true},
    {"\\Texture\\Blue Wins.png", 500, 300, true},
    {"\\Texture\\ui banner.png", 512, 80, true},
    {"\\Texture\\ui frame.png", 1024, 24, true},
};

GLint levelParameter(GLenum name)
{
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

// The texels of a loaded texture as RGBA bytes, first row at the bottom (as GL holds them).
std::vector<unsigned char> texels(const Texture& texture, int width, int height)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

const unsigned char* texel(const std::vector<unsigned char>& rgba, int width, int x, int row)
{
    return &rgba[(static_cast<size_t>(row) * width + x) * 4];
}

TEST_F(DataFiles, EveryPictureLoadsWithItsSizeAndAlpha)
{
    for (const PictureCase& picture : kPictures) {
        SCOPED_TRACE(picture.path);
        Texture texture(dataPath(picture.path));
        ASSERT_NE(texture.id, 0u);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        EXPECT_EQ(levelParameter(GL_TEXTURE_WIDTH), picture.width);
        EXPECT_EQ(levelParameter(GL_TEXTURE_HEIGHT), picture.height);
        EXPECT_EQ(levelParameter(GL_TEXTURE_RED_SIZE), 8);
        if (picture.alpha)
            EXPECT_EQ(levelParameter(GL_TEXTURE_ALPHA_SIZE), 8);
        else
            EXPECT_EQ(levelParameter(GL_TEXTURE_ALPHA_SIZE), 0);
    }
}

TEST_F(DataFiles, GroundPicturesAreSeamlessWhenTiled)
{
    for (const char* path : {"\\Texture\\Stein.bmp", "\\Texture\\Gras.bmp"}) {
        SCOPED_TRACE(path);
        Texture texture(dataPath(path));
        ASSERT_NE(texture.id, 0u);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        // Square pictures; their size is pinned by the test above.
        const int size = levelParameter(GL_TEXTURE_WIDTH);
        ASSERT_EQ(levelParameter(GL_TEXTURE_HEIGHT), size);
        ASSERT_GE(size, 8);
        std::vector<unsigned char> rgba = texels(texture, size, size);
        // The jump from the last column (row) to the first must look like any step inside the picture.
        auto columnStep = [&](int a, int b) {
            double sum = 0.0;
            for (int row = 0; row < size; ++row)
                for (int k = 0; k < 3; ++k)
                    sum += std::abs(texel(rgba, size, a, row)[k] - texel(rgba, size, b, row)[k]);
            return sum / (size * 3);
        };
        auto rowStep = [&](int a, int b) {
            double sum = 0.0;
            for (int x = 0; x < size; ++x)
                for (int k = 0; k < 3; ++k)
                    sum += std::abs(texel(rgba, size, x, a)[k] - texel(rgba, size, x, b)[k]);
            return sum / (size * 3);
        };
        // Steps at a fifth and three fifths of the way across stand for the inside.
        const int fifth = size / 5;
        const int threeFifths = size * 3 / 5;
        double inside = (columnStep(fifth, fifth + 1) + columnStep(threeFifths, threeFifths + 1) +
                         rowStep(fifth, fifth + 1) + rowStep(threeFifths, threeFifths + 1)) /
            4.0;
        EXPECT_LT(columnStep(size - 1, 0), inside * 1.6);
        EXPECT_LT(rowStep(size - 1, 0), inside * 1.6);
    }
}

TEST_F(DataFiles, CardsShowTheirGemAtTheTopOfTheColumnBothTeamsSee)
{
    const int width = 250;
    const int height = 150;
    for (const char* path : {"\\Texture\\card melee.png", "\\Texture\\card ranged.png", "\\Texture\\card cleric.png",
                             "\\Texture\\card brute.png"}) {
        SCOPED_TRACE(path);
        Texture texture(dataPath(path));
        ASSERT_NE(texture.id, 0u);
        std::vector<unsigned char> rgba = texels(texture, width, height);
        // The gem sits 25 pixels below the top edge, at x = 122: a blue, opaque texel.
        const unsigned char* gem = texel(rgba, width, 110, height - 1 - 25);
        EXPECT_EQ(gem[3], 255);
        EXPECT_GT(gem[2], gem[0] + 60);
        // Everything the card needs stands in the column x 90..155 of the top 120 rows; the outer
        // corners are rounded off and transparent.
        EXPECT_EQ(texel(rgba, width, 0, 0)[3], 0);
        EXPECT_EQ(texel(rgba, width, width - 1, height - 1)[3], 0);
        int bright = 0;
        for (int row = height - 120; row < height; ++row)
            for (int x = 90; x < 155; ++x)
                if (texel(rgba, width, x, row)[0] > 200 && texel(rgba, width, x, row)[1] > 200)
                    ++bright;
        // The light lettering of the name and the number.
        EXPECT_GT(bright, 150);
    }
}

TEST_F(DataFiles, WinPicturesPutTheirMessageWhereA1280By720WindowShowsIt)
{
    const int width = 500;
    const int height = 300;
    struct Case {
        const char* path;
        int channel;
    };
    for (const Case& c : {Case{"\\Texture\\Red Wins.png", 0}, Case{"\\Texture\\Blue Wins.png", 2}}) {
        SCOPED_TRACE(c.path);
        Texture texture(dataPath(c.path));
        ASSERT_NE(texture.id, 0u);
        std::vector<unsigned char> rgba = texels(texture, width, height);
        // Stretched to 1375 by 825 from the lower-left corner: x < 465 and rows below 261 are on screen.
        const int visibleWidth = 1280 * width / 1375;
        const int visibleRows = 720 * height / 825;
        int messageVisible = 0;
        int messageHidden = 0;
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = texel(rgba, width, x, row);
                // The glow around the lettering, in the team's colour (gold and white rules do not count).
                bool lettering = p[3] > 200 && p[c.channel] > 180 && p[c.channel] > p[1] + 60;
                if (!lettering)
                    continue;
                if (x < visibleWidth && row < visibleRows)
                    ++messageVisible;
                else
                    ++messageHidden;
            }
        }
        EXPECT_GT(messageVisible, 1000);
        EXPECT_EQ(messageHidden, 0);
        // Clear above and below the band, so the battlefield still shows around it.
        EXPECT_EQ(texel(rgba, width, 10, 10)[3], 0);
        EXPECT_EQ(texel(rgba, width, 10, height - 10)[3], 0);
    }
}

struct ModelCase {
    const char* path;
    // Where the model must reach along y; unchecked when `sized` is false (hand pieces, scenery).
    bool sized;
    float bottomMin;
    float bottomMax;
    float topMin;
    float topMax;
};

// Bodies stand on y = 0 at the heights their radii ask for; the arrow is centred, about one unit long.
const ModelCase kModels[] = {
    {"\\Models\\basic unit.obj", true, 0.0f, 0.0f, 1.9f, 2.2f},
    {"\\Models\\ranged body.obj", true, 0.0f, 0.0f, 1.8f, 2.1f},
    {"\\Models\\cleric body.obj", true, 0.0f, 0.0f, 1.9f, 2.4f},
    {"\\Models\\brute body.obj", true, 0.0f, 0.0f, 2.1f, 2.6f},
    {"\\Models\\ancient.obj", true, -2.0f, 0.0f, 6.5f, 8.0f},
    {"\\Models\\arrow.obj", true, -0.6f, -0.4f, 0.4f, 0.6f},
    {"\\Models\\shard.obj", true, -2.0f, -1.0f, 1.0f, 2.0f},
    {"\\Models\\sword.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\shield.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\bow.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\quiver.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\staff.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\book.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\hammer.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\buckler.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\tree.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
    {"\\Models\\suzanne.obj", false, 0.0f, 0.0f, 0.0f, 0.0f},
};

template <class Vector> std::vector<Vector> bufferContents(const VertexBuffer* buffer)
{
    std::vector<Vector> values(static_cast<size_t>(buffer->count));
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(values.size() * sizeof(Vector)), values.data());
    return values;
}

TEST_F(DataFiles, EveryModelLoadsWithTexturedTrianglesAndSharedNormals)
{
    for (const ModelCase& model : kModels) {
        SCOPED_TRACE(model.path);
        testing::internal::CaptureStdout();
        Model* loaded = loadModel(dataPath(model.path));
        std::fflush(stdout);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("Couldn't load model "), std::string::npos);
        ASSERT_NE(loaded, nullptr);
        int count = loaded->positions->count;
        // More than three triangles, or the loader would skip the mesh.
        ASSERT_GT(count, 9);
        EXPECT_EQ(count % 3, 0);
        std::vector<glm::vec3> positions = bufferContents<glm::vec3>(loaded->positions);
        std::vector<glm::vec3> normals = bufferContents<glm::vec3>(loaded->normals);
        std::vector<glm::vec2> uvs = bufferContents<glm::vec2>(loaded->texcoords);
        ASSERT_EQ(normals.size(), positions.size());
        ASSERT_EQ(uvs.size(), positions.size());

        float low = 1e30f;
        float high = -1e30f;
        // The outline pass pushes vertices along their normals: one normal per position keeps corners closed.
        std::map<std::tuple<long, long, long>, glm::vec3> normalAt;
        int torn = 0;
        for (size_t i = 0; i < positions.size(); ++i) {
            low = std::min(low, positions[i].y);
            high = std::max(high, positions[i].y);
            EXPECT_NEAR(glm::length(normals[i]), 1.0f, 0.01f);
            EXPECT_TRUE(uvs[i].x >= 0.0f && uvs[i].x <= 1.0f && uvs[i].y >= 0.0f && uvs[i].y <= 1.0f);
            auto key = std::make_tuple(std::lround(positions[i].x * 1000.0f), std::lround(positions[i].y * 1000.0f),
                                       std::lround(positions[i].z * 1000.0f));
            auto found = normalAt.emplace(key, normals[i]);
            if (!found.second && glm::length(found.first->second - normals[i]) > 0.01f)
                ++torn;
        }
        EXPECT_EQ(torn, 0);
        if (model.sized) {
            EXPECT_GE(low, model.bottomMin - 0.001f);
            EXPECT_LE(low, model.bottomMax + 0.001f);
            EXPECT_GE(high, model.topMin);
            EXPECT_LE(high, model.topMax);
        }
    }
}

// Levels the drawn terrain's picture is raised by: the drawn terrain is placed 1.5 units lower than the walked ground.
const int DrawnGroundLift = 13;

int liftedLevel(float height)
{
    return std::min(255, static_cast<int>(std::lround(height * 255.0f)) + DrawnGroundLift);
}

TEST_F(DataFiles, HeightmapAndHeightTextureDescribeTheSameGround)
{
    HeightGrid::Table grid = HeightGrid::read(dataPath("\\base\\Heightmap.bmp"));
    HeightGrid::Table texture = HeightGrid::read(dataPath("\\base\\test.png"));
    ASSERT_EQ(grid.size(), 256u);
    ASSERT_EQ(grid[0].size(), 256u);
    ASSERT_EQ(texture.size(), 256u);
    // Drawn 1.5 units lower and lifted by 13 levels, the drawn ground meets the walked ground within a level.
    for (size_t row = 0; row < grid.size(); ++row)
        for (size_t column = 0; column < grid[row].size(); ++column)
            ASSERT_EQ(static_cast<int>(std::lround(texture[row][column] * 255.0f)), liftedLevel(grid[row][column]))
                << "row " << row << " column " << column;
    for (const std::vector<float>& row : grid)
        for (float h : row)
            ASSERT_TRUE(h >= 0.0f && h <= 1.0f);

    // The GL texture of test.png holds the same rows bottom-first, as the tessellated terrain samples it.
    Texture height(dataPath("\\base\\test.png"));
    ASSERT_NE(height.id, 0u);
    std::vector<unsigned char> rgba = texels(height, 256, 256);
    for (int row : {0, 37, 80, 128, 192, 255}) {
        for (int column : {0, 40, 140, 184, 255}) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_EQ(texel(rgba, 256, column, row)[0], liftedLevel(grid[row][column]));
        }
    }
}

// The steepest step, in world units, between neighbouring cells met on a straight walk.
float steepestStep(const HeightGrid::Table& grid, glm::vec2 from, glm::vec2 to)
{
    const int steps = 1000;
    float previous = HeightGrid::groundHeight(grid, 2.0f, from.x, from.y);
    float steepest = 0.0f;
    for (int i = 1; i <= steps; ++i) {
        glm::vec2 p = from + (to - from) * (static_cast<float>(i) / steps);
        float h = HeightGrid::groundHeight(grid, 2.0f, p.x, p.y);
        steepest = std::max(steepest, std::fabs(h - previous));
        previous = h;
    }
    return steepest;
}

TEST_F(DataFiles, TheBattlefieldIsWalkableGroundInsideALandscape)
{
    HeightGrid::Table grid = HeightGrid::read(dataPath("\\base\\Heightmap.bmp"));
    ASSERT_EQ(grid.size(), 256u);
    // The ground was drawn for the places where the game puts the ancients and the new units.
    const glm::vec2 redAncient = design::redAncientPlace;
    const glm::vec2 blueAncient = design::blueAncientPlace;
    // Units step from cell to cell: no step on their way may be more than a small stair.
    const float smallStair = 0.36f;
    EXPECT_LT(steepestStep(grid, redAncient, blueAncient), smallStair);
    const float spread = static_cast<float>(design::spawnSpread);
    for (glm::vec2 area : {design::redSpawnCorner, design::blueSpawnCorner}) {
        SCOPED_TRACE(testing::Message() << "spawn area at " << area.x << ", " << area.y);
        for (float offset = 0.0f; offset <= spread; offset += 0.5f) {
            EXPECT_LT(steepestStep(grid, {area.x, area.y + offset}, {area.x + spread, area.y + offset}), smallStair);
            EXPECT_LT(steepestStep(grid, {area.x + offset, area.y}, {area.x + offset, area.y + spread}), smallStair);
        }
        // From each spawn area straight to the enemy ancient.
        const glm::vec2 enemyAncient = area == design::redSpawnCorner ? blueAncient : redAncient;
        EXPECT_LT(steepestStep(grid, area + 0.5f * spread, enemyAncient), smallStair);
    }
    // The plain sits at a moderate height; the land around it rises into hills.
    for (glm::vec2 site : {redAncient, blueAncient, glm::vec2(45.0f, 65.0f)}) {
        float h = HeightGrid::groundHeight(grid, 2.0f, site.x, site.y);
        EXPECT_GT(h, 0.0f);
        EXPECT_LT(h, 4.0f);
    }
    float highest = -10.0f;
    for (const std::vector<float>& row : grid)
        for (float h : row)
            highest = std::max(highest, h * 30.0f - 10.0f);
    EXPECT_GT(highest, 12.0f);
    // Rows run with z: the mesa north-east of the battle (x 92, z 96) stands high, its mirror image
    // across z (x 92, z 32) does not.
    EXPECT_GT(HeightGrid::groundHeight(grid, 2.0f, 92.0f, 96.0f), 8.0f);
    EXPECT_LT(HeightGrid::groundHeight(grid, 2.0f, 92.0f, 32.0f), HeightGrid::groundHeight(grid, 2.0f, 92.0f, 96.0f));
}

}  // namespace
