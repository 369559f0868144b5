/*
 * Checks a height-mapped ground drawn with OpenGL tessellation, from its patch corners on the CPU
 * to the pixels it leaves. The first test needs no GL and pins the corner order and exact float
 * values, which a later test compares with the vertex buffer read back from the driver. The GL
 * tests share a fixture that builds the shader program, surface textures, shadow map and a random
 * height picture before each body runs. They then read back uniforms, texture bindings and patch
 * size, or draw into an offscreen target and judge the triangle count or the picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "base/ScreenSize.h"
#include "render/HeightMapTesselationShader.h"
#include "terrain/TesselatedTerrain.h"
#include "tests/support/GlContext.h"
#include "tests/support/SceneFixtures.h"
#include "tests/support/TempDir.h"

using namespace scene_fixtures;

namespace {

// Stretches the unit square to 128 by 128 world units and heights of 0 to 1 to 30 units.
const glm::mat4 kGroundScale = glm::scale(glm::mat4(1.0f), glm::vec3(128.0f, 30.0f, 128.0f));

TEST(TessellationPatches, CoverTheUnitSquareInFiftyByFiftyPatches)
{
    // 50 * 50 patches of 4 corners each make 10000 vertices.
    const std::vector<glm::vec3> v = TesselatedTerrain::patchVertices();
    ASSERT_EQ(v.size(), 10000u);
    const std::vector<glm::vec3> first = {{0.02f, 0, 0.02f}, {0.02f, 0, 0}, {0, 0, 0.02f}, {0, 0, 0}};
    // The last patch has index 49 * 50 + 49 = 2499, so its corners start at vertex 9996.
    const std::vector<glm::vec3> last = {{1, 0, 1}, {1, 0, 0.98f}, {0.98f, 0, 1}, {0.98f, 0, 0.98f}};
    for (int k = 0; k < 4; ++k) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(v[static_cast<size_t>(k)][axis], first[static_cast<size_t>(k)][axis], 1e-6f)
                << "first patch corner " << k;
            EXPECT_NEAR(v[static_cast<size_t>(2499 * 4 + k)][axis], last[static_cast<size_t>(k)][axis], 1e-6f)
                << "last patch corner " << k;
        }
    }
    // Products, not divisions: 49 * 0.02f is one step below the nearest float to 0.98.
    EXPECT_EQ(v[2499 * 4 + 3].x, 49.0f * 0.02f);
    EXPECT_EQ(v[2499 * 4 + 0].x, 50.0f * 0.02f);
    // Patch (a, c) = (1, 2) sits at 52: x runs with the outer index, z with the inner one, as index * 0.02.
    EXPECT_EQ(v[52 * 4 + 3], glm::vec3(1.0f * 0.02f, 0.0f, 2.0f * 0.02f));
    // Corner 0 is the one with both indices raised by one and corner 3 the one with neither, so
    // patch (1, 2) runs from (0.02, 0.04) to (0.04, 0.06) in x and z.
    EXPECT_EQ(v[52 * 4 + 0], glm::vec3(2.0f * 0.02f, 0.0f, 3.0f * 0.02f));
    for (const glm::vec3& corner : v)
        EXPECT_EQ(corner.y, 0.0f);
}

// GoogleTest makes a new fixture object for each test, so the picture, program and textures are
// set up afresh and not handed from one test to the next.
class TessellatedDrawing : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check the
        // GL work below would go on after the test was already skipped.
        if (IsSkipped())
            return;
        program = makeProgram<HeightMapTesselationShader>(
            {{shaderFile("tesselation/terrainTesselation.vs"), GL_VERTEX_SHADER},
             {shaderFile("tesselation/terrainTesselation.tcs"), GL_TESS_CONTROL_SHADER},
             {shaderFile("tesselation/terrainTesselation.tes"), GL_TESS_EVALUATION_SHADER},
             {shaderFile("tesselation/terrainTesselation.fs"), GL_FRAGMENT_SHADER}});
        // Three separate textures, so that a mix-up of units shows as a wrong name in the binding
        // checks.
        surfaces = {solidTexture(128, 128, 128), solidTexture(60, 170, 50), solidTexture(70, 160, 40)};
        shadow = openSkyShadowMap();
        // One luminance byte for each of 64 * 64 pixels. Neighbouring heights are unrelated, which
        // makes the ground steep and jagged, the hard case for edges shared by two patches.
        std::vector<unsigned char> rough(64 * 64, 0);
        for (unsigned char& height : rough)
            height = static_cast<unsigned char>(std::rand() % 256);
        roughPath = dir.path() + "/rough.png";
        // A fatal failure here keeps the test body from running, so no body works with a picture
        // that was not written.
        ASSERT_TRUE(savePicture(roughPath, 64, 64, IL_LUMINANCE, IL_UNSIGNED_BYTE, rough.data()));
    }

    // The active unit is context state, and boundTexture leaves it on the last unit asked about,
    // such as 4. Later GL code that binds without choosing a unit would then hit the wrong one.
    void TearDown() override { glActiveTexture(GL_TEXTURE0); }

    // Bindings are kept per unit, so the unit has to be made active before the query. It stays
    // active afterwards.
    static GLint boundTexture(int unit)
    {
        GLint name = 0;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }

    static GLint samplerUnit(GLuint program, GLint location)
    {
        // A failed query leaves the variable untouched, so a bad location yields -1, which matches
        // no unit.
        GLint unit = -1;
        glGetUniformiv(program, location, &unit);
        return unit;
    }

    // Triangles the tessellator made in one draw, and the picture it left.
    GLuint drawCounting(TesselatedTerrain& terrain, Camera* camera, OffscreenTarget& target)
    {
        target.bind();
        // Magenta marks pixels that no ground covered; the crack test searches for exactly this
        // colour.
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        GLuint query = 0;
        glGenQueries(1, &query);
        // The query counts primitives coming out of tessellation, before clipping and rasterizing.
        // A patch discarded by the control shader adds nothing, while the size of the target has
        // no influence.
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        terrain.draw(camera, glm::mat4(1.0f), shadow);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint count = 0;
        // Asking for the result waits until the GPU has finished the draw, so the count is final.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
        glDeleteQueries(1, &query);
        glDisable(GL_DEPTH_TEST);
        return count;
    }

    TempDir dir;
    std::string roughPath;
    HeightMapTesselationShader* program = nullptr;
    // The position in this list is also the texture unit the tests expect: surfaces[2] on unit 2.
    std::vector<Texture*> surfaces;
    Texture* shadow = nullptr;
};

TEST_F(TessellatedDrawing, BuildsOnePatchVertexArray)
{
    ScreenSize screen(64, 64);
    TesselatedTerrain terrain(roughPath, program, surfaces, glm::vec3(0.0f, -11.5f, 0.0f), kGroundScale, &screen);
    EXPECT_EQ(terrain.patchCount, 2500);
    EXPECT_NE(terrain.heightTexture->id, 0u);
    // The scale must act before the offset: height 1 becomes 30 and then 30 - 11.5 = 18.5. In the
    // other order the offset would be scaled as well.
    const glm::vec4 farCorner = terrain.model * glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(glm::vec3(farCorner), glm::vec3(128.0f, 18.5f, 128.0f));

    // The constructor has to leave no vertex array bound, or later buffer and attribute calls
    // elsewhere could alter the terrain's.
    GLint current = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &current);
    EXPECT_EQ(current, 0);
    glBindVertexArray(terrain.vao);
    GLint buffer = 0, components = 0, enabled = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
    glBindVertexArray(0);
    EXPECT_EQ(enabled, GL_TRUE);
    EXPECT_EQ(components, 3);
    ASSERT_NE(buffer, 0);
    // Filled with -1, a value no patch corner has, so a readback that copies nothing cannot pass
    // the comparison.
    std::vector<glm::vec3> uploaded(10000, glm::vec3(-1.0f));
    // The copy target serves only for reading and leaves the array buffer binding alone. Each
    // corner is three floats, 12 bytes, so 120000 bytes are read.
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(buffer));
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, 10000 * 12, uploaded.data());
    EXPECT_EQ(uploaded, TesselatedTerrain::patchVertices());
}

class ScreenSizes : public TessellatedDrawing, public ::testing::WithParamInterface<glm::ivec2> {};

TEST_P(ScreenSizes, DrawSetsEveryUniformAndTextureUnit)
{
    ScreenSize screen(GetParam().x, GetParam().y);
    TesselatedTerrain terrain(roughPath, program, surfaces, glm::vec3(0.0f, -11.5f, 0.0f), kGroundScale, &screen);
    Camera camera(glm::vec3(21.0f, 38.0f, 44.0f), glm::vec3(60.0f, 0.0f, 44.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                  4.0f / 3.0f, 0.1f, 100.0f);
    // Maps clip coordinates of -1 to 1 onto texture coordinates of 0 to 1: -1 * 0.5 + 0.5 = 0 and
    // 1 * 0.5 + 0.5 = 1.
    const glm::mat4 bias =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    OffscreenTarget target(32, 32);
    // Starting from a unit the terrain does not use shows whether draw selects its units itself; a
    // bind without a selection would land on unit 7.
    glActiveTexture(GL_TEXTURE7);
    terrain.draw(&camera, bias, shadow);

    const GLuint p = program->program;
    // GL writes as many floats as the uniform holds, so n must not be smaller than that: 16 for a
    // matrix. The -99 filling stands out if nothing was written.
    auto floats = [p](GLint location, int n) {
        std::vector<float> values(static_cast<size_t>(n), -99.0f);
        glGetUniformfv(p, location, values.data());
        return values;
    };
    EXPECT_EQ(floats(program->screenSizeLocation, 2), (std::vector<float>{float(GetParam().x), float(GetParam().y)}));
    EXPECT_EQ(floats(program->lodFactorLocation, 1), std::vector<float>{200.0f});
    EXPECT_EQ(floats(program->sunColorLocation, 3), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(floats(program->sunAmbientIntensityLocation, 1), std::vector<float>{0.25f});
    EXPECT_EQ(floats(program->sunPositionLocation, 3), (std::vector<float>{30.0f, 40.0f, 30.0f}));
    EXPECT_EQ(floats(program->camPositionLocation, 3), (std::vector<float>{21.0f, 38.0f, 44.0f}));
    // The comparison below is exact, so the product must be formed in the same order as in draw;
    // other groupings can round differently.
    const glm::mat4 mvp = camera.viewProjection * terrain.model;
    const glm::mat4 depthBiasMvp = bias * terrain.model;
    EXPECT_EQ(floats(program->mvpLocation, 16), std::vector<float>(glm::value_ptr(mvp), glm::value_ptr(mvp) + 16));
    EXPECT_EQ(floats(program->depthBiasMVPLocation, 16),
              std::vector<float>(glm::value_ptr(depthBiasMvp), glm::value_ptr(depthBiasMvp) + 16));
    EXPECT_EQ(floats(program->modelMatrixLocation, 16),
              std::vector<float>(glm::value_ptr(terrain.model), glm::value_ptr(terrain.model) + 16));

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(samplerUnit(p, program->samplerLocations[static_cast<size_t>(i)]), i);
        EXPECT_EQ(boundTexture(i), static_cast<GLint>(surfaces[static_cast<size_t>(i)]->id));
    }
    EXPECT_EQ(samplerUnit(p, program->terrainLocation), 3);
    EXPECT_EQ(boundTexture(3), static_cast<GLint>(terrain.heightTexture->id));
    EXPECT_EQ(samplerUnit(p, program->shadowMapLocation), 4);
    EXPECT_EQ(boundTexture(4), static_cast<GLint>(shadow->id));

    // GL starts with 3 vertices per patch, so the four-cornered patches need this set before
    // drawing.
    GLint patchVertices = 0;
    glGetIntegerv(GL_PATCH_VERTICES, &patchVertices);
    EXPECT_EQ(patchVertices, 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenSizes, ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // 1280x720 with a plain x.
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

TEST_F(TessellatedDrawing, ShortTextureListAndMissingPicturesDrawBlackNotBeyondTheList)
{
    ScreenSize screen(32, 32);
    TesselatedTerrain terrain(dir.path() + "/missing.png", program, {surfaces[0]}, glm::vec3(0.0f), kGroundScale,
                              &screen);
    EXPECT_EQ(terrain.heightTexture->id, 0u);
    // The view is straight down, so the up vector points along -z; one along y would be parallel
    // to the view and give no valid camera basis.
    Camera camera(glm::vec3(64.0f, 100.0f, 64.0f), glm::vec3(64.0f, 0.0f, 64.0f), glm::vec3(0.0f, 0.0f, -1.0f), 45.0f,
                  1.0f, 0.1f, 500.0f);
    OffscreenTarget target(32, 32);
    EXPECT_GT(drawCounting(terrain, &camera, target), 0u);
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(surfaces[0]->id));
    // Units past the end of the list must hold texture 0, not what an earlier draw left there.
    // Sampling it gives black.
    EXPECT_EQ(boundTexture(1), 0);
    EXPECT_EQ(boundTexture(2), 0);
    EXPECT_EQ(boundTexture(4), static_cast<GLint>(shadow->id));
}

TEST_F(TessellatedDrawing, PatchesOutOfSightMakeNoTriangles)
{
    ScreenSize screen(64, 64);
    TesselatedTerrain terrain(roughPath, program, surfaces, glm::vec3(0.0f, -11.5f, 0.0f), kGroundScale, &screen);
    OffscreenTarget target(64, 64);
    // The ground begins at z = 0, and this camera stands at z = -5 looking towards -z, so the
    // whole ground lies behind it.
    Camera away(glm::vec3(64.0f, 10.0f, -5.0f), glm::vec3(64.0f, 10.0f, -50.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                1.0f, 0.1f, 100.0f);
    EXPECT_EQ(drawCounting(terrain, &away, target), 0u);

    // Standing on the ground: only what lies ahead is cut, so the patches behind cost nothing.
    Camera ahead(glm::vec3(64.0f, 25.0f, 64.0f), glm::vec3(128.0f, 25.0f, 64.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                 1.0f, 0.1f, 100.0f);
    Camera behind(glm::vec3(64.0f, 25.0f, 64.0f), glm::vec3(0.0f, 25.0f, 64.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                  1.0f, 0.1f, 100.0f);
    const GLuint aheadCount = drawCounting(terrain, &ahead, target);
    const GLuint behindCount = drawCounting(terrain, &behind, target);
    EXPECT_GT(aheadCount, 0u);
    EXPECT_GT(behindCount, 0u);
    // From 300 units up, a 45 degree lens sees about 124 units to each side at height 0, more than
    // the 64 from the centre to an edge, so no patch is out of sight.
    Camera above(glm::vec3(64.0f, 300.0f, 64.0f), glm::vec3(64.0f, 0.0f, 64.0f), glm::vec3(0.0f, 0.0f, -1.0f), 45.0f,
                 1.0f, 0.1f, 1000.0f);
    const GLuint wholeCount = drawCounting(terrain, &above, target);
    // A quad patch at the lowest level still gives two triangles, so 2500 visible patches give at
    // least 5000.
    EXPECT_GE(wholeCount, 2u * 2500u);
}

TEST_F(TessellatedDrawing, FinerNearTheCameraThanFarAway)
{
    ScreenSize screen(480, 480);
    TesselatedTerrain terrain(roughPath, program, surfaces, glm::vec3(0.0f, -11.5f, 0.0f), kGroundScale, &screen);
    OffscreenTarget target(64, 64);
    // The same stretch of ground, from 40 units above and through a narrower lens from 160 units above.
    const float narrowLens = glm::degrees(2.0f * std::atan(std::tan(glm::radians(22.5f)) / 4.0f));
    // Both cameras see about 16.6 units to each side at height 0: 40 * tan(22.5°), and 160 *
    // tan(22.5°) / 4 with the lens of about 11.8 degrees. The counts therefore differ through
    // distance, not through how much ground is in view.
    Camera nearby(glm::vec3(64.0f, 40.0f, 64.0f), glm::vec3(64.0f, 0.0f, 64.0f), glm::vec3(0.0f, 0.0f, -1.0f), 45.0f,
                  1.0f, 0.1f, 500.0f);
    Camera distant(glm::vec3(64.0f, 160.0f, 64.0f), glm::vec3(64.0f, 0.0f, 64.0f), glm::vec3(0.0f, 0.0f, -1.0f),
                   narrowLens, 1.0f, 0.1f, 500.0f);
    const GLuint nearCount = drawCounting(terrain, &nearby, target);
    const GLuint farCount = drawCounting(terrain, &distant, target);
    EXPECT_GT(nearCount, 4u * farCount);
}

TEST_F(TessellatedDrawing, RoughGroundHasNoCracksBetweenPatches)
{
    ScreenSize screen(160, 160);
    TesselatedTerrain terrain(roughPath, program, surfaces, glm::vec3(0.0f, -11.5f, 0.0f), kGroundScale, &screen);
    OffscreenTarget target(160, 160);
    // Looking steeply down from close by: every pixel shows ground, at many different tessellation levels.
    Camera camera(glm::vec3(64.0f, 45.0f, 40.0f), glm::vec3(64.0f, 0.0f, 62.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                  1.0f, 0.1f, 500.0f);
    drawCounting(terrain, &camera, target);
    const std::vector<unsigned char> pixels = target.readAll();
    int background = 0;
    // Pixels are four bytes each, and every one still in the clear colour adds 1. The surface
    // colours all have green well above 0, so ground is not mistaken for background.
    for (size_t i = 0; i < pixels.size(); i += 4)
        background += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 255;
    EXPECT_EQ(background, 0);
}

}  // namespace
