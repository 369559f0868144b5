// The World built for real in a GL context: its start state, the overlay lines it writes and the rendering switches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <unistd.h>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "app/CameraController.h"
#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/Card.h"
#include "game/UnitTemplate.h"
#include "game/unit.h"
#include "render/QuadMesh.h"
#include "render/Shaderprogram.h"
#include "render/SolidTexture.h"
#include "render/Texture.h"
#include "tests/support/GlContext.h"
#include "tests/support/SceneFixtures.h"
#include "ui/BaseInterface.h"
#include "ui/Text.h"

namespace {

// Runs the game from the data tree, as the game itself does, and goes back afterwards.
class DataDirectory {
public:
    // Remembers the current directory before changing it, so the order matters. If getcwd fails,
    // for instance because the path does not fit the buffer, previous stays empty and the
    // destructor leaves the directory alone.
    DataDirectory()
    {
        char buffer[4096] = {};
        if (getcwd(buffer, sizeof(buffer)) != nullptr)
            previous = buffer;
        (void)chdir(sourcePath("data").c_str());
    }
    // Runs when the scope ends, whichever way it is left, so later code finds relative paths as
    // they were.
    ~DataDirectory()
    {
        if (!previous.empty())
            (void)chdir(previous.c_str());
    }

private:
    std::string previous;
};

// Leaves the texture bound to GL_TEXTURE_2D, so call it after the code under test and not in the
// middle of it.
GLint textureParameter(GLuint id, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// A level that was never defined has width 0, which is how the tests tell whether mipmaps exist.
// It also leaves the texture bound.
GLint levelWidth(GLuint id, int level)
{
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    return width;
}

class RealWorld : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // A skip raised in the base SetUp returns only from that function. Without this check a
        // World would be built with no GL context to build it in.
        if (IsSkipped())
            return;
        // Needed only while the World is constructed; the previous directory is back once SetUp
        // ends.
        DataDirectory data;
        world = new World(&screen);
    }

    ScreenSize screen{1280, 720};
    // Like the game's own World, it lives until the process ends.
    World* world = nullptr;
};

TEST_F(RealWorld, StartsIdleWithOverlayAndWinPictures)
{
    EXPECT_TRUE(world->redHand.empty());
    EXPECT_TRUE(world->blueHand.empty());
    EXPECT_EQ(world->redMana, 0);
    EXPECT_EQ(world->blueMana, 0);
    EXPECT_TRUE(world->units.empty());
    EXPECT_TRUE(world->projectiles.empty());
    EXPECT_EQ(world->winScreen, nullptr);
    EXPECT_TRUE(world->showOverlay);
    EXPECT_FALSE(world->frustumCulling);
    EXPECT_FALSE(world->godMode);
    EXPECT_EQ(world->cardCosts, (std::vector<int>{2, 3, 4, 4}));
    EXPECT_FLOAT_EQ(world->gridScale, 2.0f);
    EXPECT_EQ(world->unitTemplates, nullptr);
    EXPECT_FLOAT_EQ(world->lastFrameTime, 0.0f);
    ASSERT_NE(world->cameraController, nullptr);
    EXPECT_EQ(world->cameraController->screen, &screen);
    EXPECT_NE(world->redWinsTexture, nullptr);
    EXPECT_NE(world->blueWinsTexture, nullptr);
    EXPECT_NE(world->redWinsTexture, world->blueWinsTexture);

    ASSERT_NE(world->overlay, nullptr);
    ASSERT_NE(world->overlay->shader, nullptr);
    GLint linked = GL_FALSE;
    glGetProgramiv(world->overlay->shader->program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Both stages were let go once linked: still attached, but marked for deletion.
    GLuint stages[4] = {0, 0, 0, 0};
    // There is room for four names, so a stray third stage would show up in the count.
    GLsizei attached = 0;
    glGetAttachedShaders(world->overlay->shader->program, 4, &attached, stages);
    ASSERT_EQ(attached, 2);
    for (GLsizei i = 0; i < attached; ++i) {
        GLint deleting = GL_FALSE;
        glGetShaderiv(stages[i], GL_DELETE_STATUS, &deleting);
        EXPECT_EQ(deleting, GL_TRUE);
    }
    EXPECT_EQ(world->overlay->godModeText, "off");
    EXPECT_EQ(world->overlay->frustumCullingText, "off");
    // The first frame of a run lists only the overlay.
    EXPECT_EQ(world->interfaceElements(), std::vector<InterfaceInterface*>{world->overlay});
}

TEST_F(RealWorld, FrameTimeAndCullingCountsGoIntoTheOverlay)
{
    // Both times are exact in binary, so the difference is exactly 0.5 seconds and the text can be
    // compared literally as 500 milliseconds with six decimals.
    world->lastFrameTime = 1.0f;
    world->measureFrame(1.5f);
    EXPECT_EQ(world->overlay->frameTimeText, "500.000000");
    EXPECT_EQ(world->overlay->frustumCullingText, "off");

    world->drawnCount = 12;
    world->culledCount = 3;
    // Switching culling on does not touch the text; the counts appear with the next measured
    // frame. Switching it off writes "off" at once, and later frames leave it so.
    world->carryOut(38);
    EXPECT_EQ(world->overlay->frustumCullingText, "off");
    world->measureFrame(1.6f);
    EXPECT_EQ(world->overlay->frustumCullingText, "drawn: 12 culled: 3");
    world->carryOut(38);
    EXPECT_EQ(world->overlay->frustumCullingText, "off");
    world->measureFrame(1.7f);
    EXPECT_EQ(world->overlay->frustumCullingText, "off");

    world->carryOut(36);
    EXPECT_EQ(world->overlay->godModeText, "on");
    world->carryOut(36);
    EXPECT_EQ(world->overlay->godModeText, "off");
}

TEST_F(RealWorld, ManaFiguresFollowTheTeamsUntilSomeoneWins)
{
    world->redMana = 7;
    world->blueMana = 12;
    // Hides the overlay. The figures are read after interfaceElements, since that call copies the
    // mana into the texts.
    world->carryOut(31);
    // Hidden, the overlay is not listed, but its figures still follow the mana.
    EXPECT_TRUE(world->interfaceElements().empty());
    EXPECT_EQ(world->overlay->redManaText, "7");
    EXPECT_EQ(world->overlay->blueManaText, "12");
    world->carryOut(31);
    EXPECT_EQ(world->interfaceElements(), std::vector<InterfaceInterface*>{world->overlay});

    std::vector<Model*> parts;
    UnitTemplate ancient;
    ancient.name = "ancient";
    ancient.hitPoints = 5;
    ancient.mass = 1;
    ancient.parts = &parts;
    unit* fallen = ancient.spawn(2);
    // A dead ancient of team 2 is all that is needed to end the match in red's favour on the next
    // advance.
    fallen->dead = true;
    world->units.push_back(fallen);
    testing::internal::CaptureStdout();
    world->advance(0.016f);
    // The message ends without a newline and could still sit in the stdio buffer, so it is flushed
    // before the capture is read.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "red won");
    ASSERT_NE(world->winScreen, nullptr);
    EXPECT_EQ(world->winScreen->texture, world->redWinsTexture);

    // Changed after the win to show that the figures are frozen: the win picture is now the only
    // element, and the text still reads 7 and not 30.
    world->redMana = 30;
    EXPECT_EQ(world->interfaceElements(), std::vector<InterfaceInterface*>{world->winScreen});
    EXPECT_EQ(world->overlay->redManaText, "7");
}

TEST_F(RealWorld, WireframeKeyTogglesThePolygonMode)
{
    // The query may write two values, one for front and one for back faces, so the array needs
    // both places.
    GLint mode[2] = {0, 0};
    world->carryOut(33);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    EXPECT_EQ(world->overlay->wireframeText, "on");

    world->carryOut(33);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
    EXPECT_EQ(world->overlay->wireframeText, "off");
}

TEST_F(RealWorld, SamplingKeyRefiltersEveryTableTexture)
{
    Texture* first = solidTexture(200, 200, 200, 200);
    Texture* second = solidTexture(200, 200, 200, 200);
    Texture* outside = solidTexture(200, 200, 200, 200);
    // Never loaded, and placed between two real textures: the key must get past it to reach the
    // second one without raising a GL error.
    Texture failed;
    world->textures = {first, &failed, second};

    world->carryOut(34);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (Texture* texture : {first, second}) {
        EXPECT_EQ(textureParameter(texture->id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(textureParameter(texture->id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    }
    // Not in the World's table, so it keeps the filter it was created with.
    EXPECT_EQ(textureParameter(outside->id, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(world->overlay->textureSamplingText, "Bilinear");
    EXPECT_EQ(world->textureFilterMode, 1);

    world->carryOut(34);
    for (Texture* texture : {first, second}) {
        EXPECT_EQ(textureParameter(texture->id, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
        EXPECT_EQ(textureParameter(texture->id, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    }
    EXPECT_EQ(world->overlay->textureSamplingText, "NN");
    EXPECT_EQ(world->textureFilterMode, 0);
}

TEST_F(RealWorld, MipmapKeyStepsThroughThreeQualities)
{
    Texture* texture = solidTexture(200, 200, 200, 200);
    world->textures = {texture};
    EXPECT_EQ(levelWidth(texture->id, 1), 0);

    struct Step {
        GLint minFilter;
        const char* label;
        int mode;
    };
    // The entries follow the order of the key presses, each continuing from the mode before: 0 to
    // 1, 1 to 2, and 2 back to 0. Magnification has no mipmap filters, so that filter stays
    // GL_NEAREST throughout.
    const Step steps[] = {
        {GL_LINEAR_MIPMAP_NEAREST, "NN", 1},
        {GL_LINEAR_MIPMAP_LINEAR, "Bilinear", 2},
        {GL_NEAREST, "off", 0},
    };
    // The last step switches mipmapping off, yet level 1 is still there with width 2: the levels
    // are kept and the minifying filter merely stops using them.
    for (const Step& step : steps) {
        world->carryOut(35);
        EXPECT_EQ(textureParameter(texture->id, GL_TEXTURE_MIN_FILTER), step.minFilter) << step.label;
        EXPECT_EQ(textureParameter(texture->id, GL_TEXTURE_MAG_FILTER), GL_NEAREST) << step.label;
        EXPECT_EQ(world->overlay->mipmapText, step.label);
        EXPECT_EQ(world->mipmapMode, step.mode);
        // The smaller levels exist once mipmaps were generated.
        EXPECT_EQ(levelWidth(texture->id, 1), 2) << step.label;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Four plainly different card faces, one per kind.
const unsigned char kCardColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
// Differs from all four card colours and from the black background, so a pixel of the win picture
// cannot be mistaken for anything else.
const unsigned char kWinColour[3] = {255, 0, 255};

// Replaces the pictures with plain colours, so that a single pixel tells which card or picture
// covers it. The position of a colour in kCardColours is the card kind it stands for.
class HandsOnScreen : public RealWorld {
protected:
    void SetUp() override
    {
        RealWorld::SetUp();
        if (IsSkipped())
            return;
        for (const auto& colour : kCardColours)
            world->cardTextures.push_back(solidTexture(colour[0], colour[1], colour[2]));
        world->redWinsTexture = solidTexture(kWinColour[0], kWinColour[1], kWinColour[2]);
        world->cardQuad = QuadMesh::rectangle(World::cardWidth, World::cardHeight);
        world->interfaceShader = scene_fixtures::pictureProgram();
        // The first four kinds belong to the four card faces. The fifth is the ancient, for which
        // there is no card colour.
        for (int i = 0; i < 5; ++i) {
            UnitTemplate* kind = new UnitTemplate();
            kind->name = i == 4 ? "ancient" : "brute";
            kind->hitPoints = 10;
            kind->mass = 1;
            kind->parts = &parts;
            kinds.push_back(kind);
        }
        // The World gets the address of the fixture's list and not a copy, so it is set once all
        // five kinds are in place.
        world->unitTemplates = &kinds;
    }

    // Draws what the interface pass draws for the World, blended, into a window-sized target.
    std::vector<unsigned char> drawInterface(const OffscreenTarget& target)
    {
        target.bind();
        glViewport(0, 0, target.width, target.height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With no depth test, overlapping pictures are settled by drawing order: whatever
        // interfaceElements lists later covers what came before.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (InterfaceInterface* element : world->interfaceElements())
            element->draw();
        glDisable(GL_BLEND);
        return target.readAll();
    }

    // Pixels take four bytes and lie row after row. At width 1280 the pixel (60, 200) starts at
    // (200 * 1280 + 60) * 4 = 1024240. Alpha is dropped, and the position is not checked against
    // the image size.
    static std::vector<unsigned char> colourAt(const std::vector<unsigned char>& image, int width, int x, int y)
    {
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {image[at], image[at + 1], image[at + 2]};
    }

    // Valid for kinds 0 to 3, the ones with a card face.
    static std::vector<unsigned char> colourOfKind(int kind)
    {
        return {kCardColours[kind][0], kCardColours[kind][1], kCardColours[kind][2]};
    }

    std::vector<Model*> parts;
    std::vector<UnitTemplate*> kinds;
};

TEST_F(HandsOnScreen, CardsStandInTwoColumnsAndTheWinPictureCoversThem)
{
    OffscreenTarget target(1280, 720);
    // A fixed seed makes the dealt hands repeatable. The expected colours are still read from the
    // hands, so the test does not depend on which cards come up.
    std::srand(5);
    world->startMatch();
    // Keeps the overlay's text off the pixels compared below.
    world->showOverlay = false;

    std::vector<unsigned char> image = drawInterface(target);
    // Cards overlap: each shows its top 120 pixels, the bottom card all of it.
    const int visibleY[4] = {600, 480, 360, 200};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(colourAt(image, 1280, 60, visibleY[i]), colourOfKind(world->redHand[i]->kind)) << "red " << i;
        EXPECT_EQ(colourAt(image, 1280, 1200, visibleY[i]), colourOfKind(world->blueHand[i]->kind)) << "blue " << i;
    }
    // The background shows between the two columns, below the bottom card at y 100 and above the
    // top card at y 640. The vertical coordinate grows upwards.
    EXPECT_EQ(colourAt(image, 1280, 640, 360), (std::vector<unsigned char>{0, 0, 0}));
    EXPECT_EQ(colourAt(image, 1280, 60, 100), (std::vector<unsigned char>{0, 0, 0}));
    EXPECT_EQ(colourAt(image, 1280, 60, 640), (std::vector<unsigned char>{0, 0, 0}));

    // Playing the top red card lifts the other three by one slot.
    const int second = world->redHand[1]->kind;
    // More than the dearest card costs, so the play cannot fail for lack of mana whichever card is
    // on top.
    world->redMana = 10;
    world->carryOut(11);
    image = drawInterface(target);
    EXPECT_EQ(colourAt(image, 1280, 60, 600), colourOfKind(second));
    // The hand is back at four cards, so the bottom place shows the one that filled the gap.
    EXPECT_EQ(colourAt(image, 1280, 60, 200), colourOfKind(world->redHand[3]->kind));

    // This unit is blue's base: its death is what makes red win on the next advance.
    world->units[1]->dead = true;
    testing::internal::CaptureStdout();
    world->advance(0.016f);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "red won");
    image = drawInterface(target);
    const std::vector<unsigned char> win = {kWinColour[0], kWinColour[1], kWinColour[2]};
    // The corners, edge middles and centre reach the outermost pixels, 1279 and 719, so a picture
    // that falls short on one side is noticed.
    for (int x : {0, 640, 1279})
        for (int y : {0, 360, 719})
            EXPECT_EQ(colourAt(image, 1280, x, y), win) << x << "," << y;
}

}  // namespace
