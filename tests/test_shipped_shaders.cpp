/*
 * Tests the shader sources the program ships with, first by building them and then by drawing with
 * them. The parameterised test builds each program, expects no compiler or linker output and
 * checks that the listed uniforms are active. The picture fixtures draw a sphere or a terrain into
 * an offscreen target and judge the pixels read back. Their set-up needs a working context, so it
 * stops early when the base class has skipped the test. The expected values follow from the
 * camera, the solid textures and the sun, so a change to one of these means working them out
 * again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "render/Camera.h"
#include "base/ScreenSize.h"
#include "render/BackfaceCelShader.h"
#include "render/CelShadedGameObject.h"
#include "render/HeightMapShaderprogram.h"
#include "render/HeightMapTesselationShader.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"
#include "terrain/TesselatedTerrain.h"
#include "tests/support/GlContext.h"
#include "tests/support/SceneFixtures.h"
#include "tests/support/TempDir.h"

using namespace scene_fixtures;

namespace {

// Shared by the link test and the sphere pictures, so what is drawn comes from the same files that
// are checked for linking. Each call builds a new program.
Shaderprogram* dirlightProgram()
{
    return makeProgram<Shaderprogram>({{shaderFile("dirlight.vertexshader"), GL_VERTEX_SHADER},
                                       {shaderFile("dirlight.fragmentshader"), GL_FRAGMENT_SHADER}});
}

// Builds the program for the dark hull around the sphere, which the pictures use together with the
// lit one.
BackfaceCelShader* outlineProgram()
{
    return makeProgram<BackfaceCelShader>({{shaderFile("cellShading.vertexshader"), GL_VERTEX_SHADER},
                                           {shaderFile("cellShading.fragmentshader"), GL_FRAGMENT_SHADER}});
}

// The ground is formed between the vertex and fragment stages, so this program needs all four
// files. The terrain pictures use it as well as the link test.
HeightMapTesselationShader* tessellationProgram()
{
    return makeProgram<HeightMapTesselationShader>(
        {{shaderFile("tesselation/terrainTesselation.vs"), GL_VERTEX_SHADER},
         {shaderFile("tesselation/terrainTesselation.tcs"), GL_TESS_CONTROL_SHADER},
         {shaderFile("tesselation/terrainTesselation.tes"), GL_TESS_EVALUATION_SHADER},
         {shaderFile("tesselation/terrainTesselation.fs"), GL_FRAGMENT_SHADER}});
}

// Every program built from the shipped sources: what it logged, whether it linked, and the locations it must have.
struct ProgramCase {
    // Also becomes the last part of the test's name, so it must be unique among the cases and hold
    // just letters, digits and underscores.
    const char* name;
    // The build is stored as a function because the cases are created when tests are registered,
    // before a context exists. It runs inside the test body and returns the program id with the
    // locations to check.
    std::function<std::pair<GLuint, std::vector<GLint>>()> build;
};

// The test framework finds this function through the type's namespace, so it has to stay beside
// ProgramCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShippedProgram : public GlTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ShippedProgram, LinksWithACleanLogAndDeclaresEveryName)
{
    // Must come before the build, which is when the stages and the linker print.
    testing::internal::CaptureStdout();
    const std::pair<GLuint, std::vector<GLint>> built = GetParam().build();
    fflush(stdout);
    const std::string log = testing::internal::GetCapturedStdout();

    // Any output fails the test, so a driver warning counts as much as an error.
    EXPECT_EQ(log, "") << "compiler or linker said: " << log;
    GLint linked = GL_FALSE;
    glGetProgramiv(built.first, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // The number in the message is the position in the case's list, not a GL location. In the
    // dirlight case number 3 stands for role 5, because the list begins 0, 1, 2, 5. A value of -1
    // means the name is absent from the sources or was dropped as unused.
    for (size_t i = 0; i < built.second.size(); ++i)
        EXPECT_NE(built.second[i], -1) << "uniform number " << i << " is not active";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ShippedProgram,
    ::testing::Values(ProgramCase{"dirlight",
                                  [] {
                                      Shaderprogram* p = dirlightProgram();
                                      std::vector<GLint> used;
                                      // The roles that have a uniform name. The other five of the
                                      // sixteen entries stay at -1 and would fail the check.
                                      for (int role : {0, 1, 2, 5, 6, 7, 11, 12, 13, 14, 15})
                                          used.push_back(p->locations[role]);
                                      return std::make_pair(p->program, used);
                                  }},
                      ProgramCase{"cellShading",
                                  [] {
                                      BackfaceCelShader* p = outlineProgram();
                                      return std::make_pair(p->program,
                                                            std::vector<GLint>{p->mvpLocation, p->backFaceColorLocation,
                                                                               p->offsetSizeBackfaceLocation});
                                  }},
                      ProgramCase{"ShadowMapping",
                                  [] {
                                      // The fragment file comes first here. The order decides
                                      // which stage is loaded first and has no effect on linking.
                                      ShadowMappingShader* p = makeProgram<ShadowMappingShader>(
                                          {{shaderFile("ShadowMapping.fragmentshader"), GL_FRAGMENT_SHADER},
                                           {shaderFile("ShadowMapping.vertexshader"), GL_VERTEX_SHADER}});
                                      return std::make_pair(p->program, std::vector<GLint>{p->depthMVPLocation});
                                  }},
                      ProgramCase{"Heightmap",
                                  [] {
                                      HeightMapShaderprogram* p = makeProgram<HeightMapShaderprogram>(
                                          {{shaderFile("Heightmap.vertexshader"), GL_VERTEX_SHADER},
                                           {shaderFile("Heightmap.fragmentshader"), GL_FRAGMENT_SHADER}});
                                      // The samplers lead the list and the named locations follow.
                                      // With three samplers, number 3 in a failure message is the
                                      // shadow map.
                                      std::vector<GLint> used = p->samplerLocations;
                                      for (GLint l :
                                           {p->shadowMapLocation, p->mvpLocation, p->depthBiasMVPLocation,
                                            p->modelLocation, p->sunColorLocation, p->sunAmbientIntensityLocation,
                                            p->sunPositionLocation, p->invTModelLocation})
                                          used.push_back(l);
                                      return std::make_pair(p->program, used);
                                  }},
                      ProgramCase{"terrainTesselation",
                                  [] {
                                      HeightMapTesselationShader* p = tessellationProgram();
                                      // Same layout as in the height map case, but number 3 is now
                                      // the MVP matrix.
                                      std::vector<GLint> used = p->samplerLocations;
                                      for (GLint l :
                                           {p->mvpLocation, p->shadowMapLocation, p->depthBiasMVPLocation,
                                            p->terrainLocation, p->lodFactorLocation, p->screenSizeLocation,
                                            p->sunColorLocation, p->sunAmbientIntensityLocation, p->sunPositionLocation,
                                            p->modelMatrixLocation, p->camPositionLocation})
                                          used.push_back(l);
                                      return std::make_pair(p->program, used);
                                  }}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// A white sphere of radius 1 at the origin, seen from 5 units away, on a clear colour of pure blue.
class CelShadedPicture : public GlTest {
protected:
    // The pixel distances used in the tests depend on this size and must be worked out again if it
    // changes.
    static constexpr int size = 128;

    void SetUp() override
    {
        GlTest::SetUp();
        // A skip raised in the base class does not end this method, so it has to return before the
        // first GL call.
        if (IsSkipped())
            return;
        target = new OffscreenTarget(size, size);
        // Clearing and drawing act on the bound framebuffer, so the target is bound before both.
        target->bind();
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        parts = new std::vector<Model*>{sphereModel()};
        // The aspect ratio of 1 fits the square target and keeps the sphere's outline round, so
        // one radius holds in all directions.
        camera = new Camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f, 1.0f,
                            0.1f, 100.0f);
        // The zero position and the identity matrix leave the sphere at the origin, which is the
        // middle of the picture that pixelAt measures from.
        object = new CelShadedGameObject(parts, glm::vec3(0.0f), dirlightProgram(), outlineProgram(),
                                         solidTexture(255, 255, 255), solidTexture(0, 0, 0), glm::mat4(1.0f));
    }

    // Turns off what the set-up enabled so that the state is not carried on. If the set-up
    // returned early the target is still null, and deleting null does nothing.
    void TearDown() override
    {
        delete target;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }

    // The pixel at a distance from the centre of the picture, in a direction given in degrees.
    std::vector<unsigned char> pixelAt(float radius, float degrees) const
    {
        const float angle = glm::radians(degrees);
        // Rounds to the nearest pixel. A radius of 20 at 45 degrees gives 64 + 14.14 in both
        // directions, so pixel (78, 78). Angles run from the right towards the top, with y counted
        // from the bottom.
        const int x = static_cast<int>(std::lround(size / 2.0f + radius * std::cos(angle)));
        const int y = static_cast<int>(std::lround(size / 2.0f + radius * std::sin(angle)));
        return target->pixel(x, y);
    }

    // These stay null until the set-up has passed its skip check.
    OffscreenTarget* target = nullptr;
    std::vector<Model*>* parts = nullptr;
    Camera* camera = nullptr;
    CelShadedGameObject* object = nullptr;
};

TEST_F(CelShadedPicture, ShowsADarkRimAroundTheLitBody)
{
    object->draw(camera);
    // The body's silhouette lies about 31.5 pixels from the centre, the outline's about 35.
    for (float degrees = 0.0f; degrees < 360.0f; degrees += 45.0f) {
        // Half the picture, 64 pixels, spans 22.5 degrees, so one unit of slope is 64 / 0.414 =
        // 154.5 pixels. A sphere of radius 1 seen from 5 units has an edge slope of 0.204, which
        // gives the 31.5 pixels. The radii 20, 33 and 44 therefore fall inside the body, between
        // the two edges and beyond both.
        const std::vector<unsigned char> body = pixelAt(20.0f, degrees);
        const std::vector<unsigned char> rim = pixelAt(33.0f, degrees);
        const std::vector<unsigned char> outside = pixelAt(44.0f, degrees);
        EXPECT_GT(body[0], 90) << "body at " << degrees << " degrees";
        // The background is pure blue, so red and blue would differ if it showed through the body.
        EXPECT_EQ(body[0], body[2]) << "the lit body is grey at " << degrees << " degrees";
        // A missing rim would show the background, whose blue alone adds 255 to this sum.
        EXPECT_LT(rim[0] + rim[1] + rim[2], 40) << "rim at " << degrees << " degrees";
        EXPECT_EQ(outside[2], 255) << "background at " << degrees << " degrees";
        EXPECT_EQ(outside[0], 0) << "background at " << degrees << " degrees";
    }
}

TEST_F(CelShadedPicture, FacesTheSunBrighterThanAwayFromIt)
{
    object->draw(camera);
    // The sun stands up and to the right (positive x and y) and in front of the sphere.
    const std::vector<unsigned char> sunny = pixelAt(20.0f, 45.0f);
    // Exactly opposite the sunny point and equally far from the centre, so the two pixels differ
    // in their direction to the sun and not in their distance from the edge.
    const std::vector<unsigned char> shaded = pixelAt(20.0f, 225.0f);
    EXPECT_GT(sunny[0], shaded[0] + 40);
}

TEST_F(CelShadedPicture, LeavesBackFaceCullingOn)
{
    // Starts from the other mode on purpose. A draw that merely put back the caller's mode would
    // leave GL_FRONT and fail, so the rule is that draw always ends with GL_BACK.
    glCullFace(GL_FRONT);
    object->draw(camera);
    GLint mode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &mode);
    EXPECT_EQ(mode, GL_BACK);
}

// The terrain from straight above, with grey stone and green grass.
class TerrainPicture : public GlTest {
protected:
    static constexpr int size = 128;

    void SetUp() override
    {
        GlTest::SetUp();
        if (IsSkipped())
            return;
        program = tessellationProgram();
        // One texture for each of the program's three ground samplers. The last two are the same
        // green, so any blend between them leaves the colour unchanged.
        surfaces = {solidTexture(128, 128, 128), solidTexture(60, 170, 50), solidTexture(60, 170, 50)};
        // The light test below counts on the full strength of the sun, so this map must not put
        // any ground in shadow.
        shadow = openSkyShadowMap();
        // Looks straight down on the middle of a terrain 128 units wide. From a height of 150 the
        // view reaches 150 * 0.414 = 62 units to each side, less than 64, so flat ground fills the
        // picture. The up vector is -z because the y axis would be parallel to the view and give
        // no valid orientation.
        camera = new Camera(glm::vec3(64.0f, 150.0f, 64.0f), glm::vec3(64.0f, 0.0f, 64.0f),
                            glm::vec3(0.0f, 0.0f, -1.0f), 45.0f, 1.0f, 0.1f, 500.0f);
    }

    // Draws a terrain from a height picture and returns the pixels.
    std::vector<unsigned char> render(const std::string& heightPicture, float heightScale)
    {
        const glm::mat4 scale = glm::scale(glm::mat4(1.0f), glm::vec3(128.0f, heightScale, 128.0f));
        // The terrain and the target live for one call, while the program, the textures and the
        // screen size belong to the fixture and outlive them.
        TesselatedTerrain terrain(heightPicture, program, surfaces, glm::vec3(0.0f), scale, &screen);
        OffscreenTarget target(size, size);
        target.bind();
        // Magenta is far from both the grey and the green of the ground, so pixels the terrain
        // leaves open can be counted afterwards.
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        // With culling off, the ground is drawn whichever way its triangles are wound.
        glDisable(GL_CULL_FACE);
        terrain.draw(camera, glm::mat4(1.0f), shadow);
        glDisable(GL_DEPTH_TEST);
        return target.readAll();
    }

    // Counts pixels that still have the exact clear colour. The data has four bytes per pixel, and
    // the alpha byte is not looked at.
    static int backgroundPixels(const std::vector<unsigned char>& rgba)
    {
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            count += rgba[i] == 255 && rgba[i + 1] == 0 && rgba[i + 2] == 255;
        return count;
    }

    TempDir dir;
    ScreenSize screen{size, size};
    HeightMapTesselationShader* program = nullptr;
    std::vector<Texture*> surfaces;
    Texture* shadow = nullptr;
    Camera* camera = nullptr;
};

TEST_F(TerrainPicture, IsGreenOnFlatGroundAndStonyOnASteepSlope)
{
    std::vector<unsigned char> flat(64 * 64, 128);
    // Ramps of 8 pixels from black to white: with a height scale of 200 over 16 world units, about 85 degrees.
    std::vector<unsigned char> ramps(64 * 64, 0);
    // The column within a ramp runs from 0 to 7, so the largest value is 7 * 36 = 252 and still
    // fits in a byte. The 64 columns cover 128 world units, which makes a ramp of 8 columns 16
    // units long.
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 64; ++column)
            ramps[row * 64 + column] = static_cast<unsigned char>((column % 8) * 36);
    const std::string flatPath = dir.path() + "/flat.png";
    const std::string steepPath = dir.path() + "/steep.png";
    // The drawing needs both files, so the test ends here if one cannot be saved.
    ASSERT_TRUE(savePicture(flatPath, 64, 64, IL_LUMINANCE, IL_UNSIGNED_BYTE, flat.data()));
    ASSERT_TRUE(savePicture(steepPath, 64, 64, IL_LUMINANCE, IL_UNSIGNED_BYTE, ramps.data()));

    const std::vector<unsigned char> flatPixels = render(flatPath, 30.0f);
    const std::vector<unsigned char> steepPixels = render(steepPath, 200.0f);

    // Checked before the colours, because leftover magenta pixels would distort the averages.
    EXPECT_EQ(backgroundPixels(flatPixels), 0);
    EXPECT_EQ(backgroundPixels(steepPixels), 0);
    EXPECT_GT(meanGreenness(flatPixels), 40.0);
    // A fixed limit alone could pass if steep ground were green as well, so the flat picture must
    // also be clearly greener than the steep one.
    EXPECT_GT(meanGreenness(flatPixels), meanGreenness(steepPixels) + 30.0);
}

TEST_F(TerrainPicture, FlatGroundFacingTheSunIsEvenlyLit)
{
    // All heights are 0, so the height scale has no effect and the ground normal points straight
    // up.
    std::vector<unsigned char> flat(16 * 16, 0);
    const std::string flatPath = dir.path() + "/low.png";
    ASSERT_TRUE(savePicture(flatPath, 16, 16, IL_LUMINANCE, IL_UNSIGNED_BYTE, flat.data()));
    const std::vector<unsigned char> pixels = render(flatPath, 30.0f);
    // Ambient 0.25 plus the sun's 40 / |(30, 40, 30)| on a flat normal, on grass (60, 170, 50).
    const double light = 0.25 + 40.0 / std::sqrt(30.0 * 30.0 + 40.0 * 40.0 + 30.0 * 30.0);
    // The light is 0.25 + 40 / 58.31 = 0.936, so the green byte should be about 159 and values
    // from 157 to 162 pass. Each step skips 97 pixels, and as 97 and the row width of 128 have no
    // common factor, the samples wander over all columns instead of staying in a few.
    for (size_t i = 0; i < pixels.size(); i += 4 * 97)
        EXPECT_NEAR(pixels[i + 1], std::min(255.0, 170.0 * light), 3.0) << "pixel " << i / 4;
}

}  // namespace
