/*
 * Checks how one frame of keys, cursor and clock moves the camera and which command code it
 * returns. Most tests script an input, run CameraController::handleInput, and then compare the
 * returned code, the controller's position and angles, and the camera rebuilt from them. A tapped
 * key is used up by being read, while held keys, position and angles carry over, so the order of
 * frames within a test matters. A frame without a command returns 5000. One test checks a new
 * Camera by itself, and the last one reads a real GLFW window.
 */
#include "tests/support/GlContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <GLFW/glfw3.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "render/Camera.h"
#include "app/CameraController.h"
#include "render/Frustum.h"
#include "app/InputSource.h"
#include "base/ScreenSize.h"
#include "tests/support/NearValues.h"

namespace {

constexpr float kTolerance = 1e-4f;

// One frame of window input. Held keys read PRESS every time; a tapped key behaves like a sticky key
// that was pressed and released: PRESS on the first read, RELEASE afterwards.
class ScriptedInput : public InputSource {
public:
    int key(int glfwKey) override
    {
        // Held keys are looked up first, so a key in both sets keeps reading PRESS and its tap is
        // not used up.
        if (held.count(glfwKey) > 0) {
            return GLFW_PRESS;
        }
        // erase returns the number of keys removed: 1 on the first read and 0 afterwards, which
        // gives a single PRESS per tap.
        if (tapped.erase(glfwKey) > 0) {
            return GLFW_PRESS;
        }
        return GLFW_RELEASE;
    }
    void cursor(double& x, double& y) override
    {
        x = cursorX;
        y = cursorY;
    }
    void setCursor(double x, double y) override
    {
        // The cursor really moves, so the next frame starts from where the controller put it. The
        // log lets tests count the recentrings.
        cursorX = x;
        cursorY = y;
        cursorMoves.emplace_back(x, y);
    }
    // Each read of the clock takes the next scripted time; the last one repeats.
    double time() override
    {
        const double now = clock.empty() ? 0.0 : clock.front();
        // The last time is kept for good: {2.0, 2.25} reads as 2.0, 2.25, 2.25 and so on.
        if (clock.size() > 1) {
            clock.erase(clock.begin());
        }
        return now;
    }

    std::set<int> held;
    std::set<int> tapped;
    double cursorX = 0.0;
    double cursorY = 0.0;
    // At time zero the X jump is still blocked, so a test that wants it has to set a later clock.
    std::vector<double> clock = {0.0};
    std::vector<std::pair<double, double>> cursorMoves;
};

// A controller as the World creates it, on a 1280 by 720 window, with the camera of scene setup.
class Controller : public ::testing::Test {
protected:
    // Runs one frame with the cursor resting at the window centre unless the script moved it.
    int frame(float dt = 0.016f) { return controller.handleInput(dt, &camera, input); }
    void centreCursor()
    {
        // Integer division, as the controller is expected to do it: 640 and 360 here. A cursor
        // left elsewhere would turn the view in the first frame.
        input.cursorX = screen.width() / 2;
        input.cursorY = screen.height() / 2;
    }
    void SetUp() override { centreCursor(); }

    // Must stay above the controller, which takes its address; members are initialised in the
    // order of declaration.
    ScreenSize screen = ScreenSize(1280, 720);
    CameraController controller = CameraController(&screen);
    Camera camera = Camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                           4.0f / 3.0f, 0.1f, 100.0f);
    ScriptedInput input;
};

TEST(Camera, StartsWithMatchingViewProjectionAndFrustum)
{
    const glm::vec3 eye(0.0f, 0.0f, 5.0f);
    const glm::vec3 target(0.0f, 0.0f, 4.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const Camera camera(eye, target, up, 45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    expectVec3Near(camera.position, eye);
    expectMat4Near(camera.view, glm::lookAt(eye, target, up));
    expectMat4Near(camera.projection, glm::perspective(glm::radians(45.0f), 4.0f / 3.0f, 0.1f, 100.0f));
    expectMat4Near(camera.viewProjection, camera.projection * camera.view);
    // ASSERT, because the lines below read through the pointer.
    ASSERT_NE(camera.frustum, nullptr);
    EXPECT_FLOAT_EQ(camera.frustum->fieldOfView, 45.0f);
    // The eye is at z = 5 and looks down -z, so a near distance of 0.1 puts the plane at z = 4.9.
    EXPECT_NEAR(camera.frustum->planes[Frustum::Near].offset, 4.9f, kTolerance);

    // A point on the near plane's edge projects to the edge of clip space: both describe one volume.
    const glm::vec4 corner = camera.viewProjection * glm::vec4(camera.frustum->corners[1], 1.0f);
    // After the division by w this corner lies at (1, 1, -1), the upper right of the near plane in
    // OpenGL's clip space.
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-3f);
    EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-3f);
    EXPECT_NEAR(corner.z / corner.w, -1.0f, 1e-3f);
}

struct MoveCase {
    const char* name;
    int key;
    float dt;
    glm::vec3 displacement;
};

class Movement : public Controller, public ::testing::WithParamInterface<MoveCase> {};

// At the start angles the view looks down -z with +x to the right and +y up.
TEST_P(Movement, HeldKeyMovesSevenUnitsPerSecond)
{
    const MoveCase& c = GetParam();
    input.held.insert(c.key);
    // Movement alone is not a command, so the frame still returns 5000.
    EXPECT_EQ(frame(c.dt), 5000);
    // The start angle is 3.14 and not pi, so the view is slightly off the axis: sin(3.14) is about
    // 0.0016, which over seven units is a drift of 0.011. The tolerance of 0.02 covers it.
    expectVec3Near(controller.position, glm::vec3(0.0f, 0.0f, 5.0f) + c.displacement, 0.02f);
    expectVec3Near(camera.position, controller.position);
}

INSTANTIATE_TEST_SUITE_P(Table, Movement,
                         ::testing::Values(MoveCase{"W", GLFW_KEY_W, 1.0f, glm::vec3(0.0f, 0.0f, -7.0f)},
                                           MoveCase{"WHalfSecond", GLFW_KEY_W, 0.5f, glm::vec3(0.0f, 0.0f, -3.5f)},
                                           MoveCase{"S", GLFW_KEY_S, 1.0f, glm::vec3(0.0f, 0.0f, 7.0f)},
                                           MoveCase{"D", GLFW_KEY_D, 1.0f, glm::vec3(7.0f, 0.0f, 0.0f)},
                                           MoveCase{"A", GLFW_KEY_A, 1.0f, glm::vec3(-7.0f, 0.0f, 0.0f)},
                                           MoveCase{"Space", GLFW_KEY_SPACE, 1.0f, glm::vec3(0.0f, 7.0f, 0.0f)},
                                           MoveCase{"LeftShift", GLFW_KEY_LEFT_SHIFT, 1.0f,
                                                    glm::vec3(0.0f, -7.0f, 0.0f)}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(Controller, WMovesExactlyAlongTheViewDirection)
{
    input.held.insert(GLFW_KEY_W);
    frame(1.0f);
    // Uses the start angle of 3.14 itself, so the tiny sideways part is expected here and the
    // default tolerance is enough.
    const glm::vec3 direction(static_cast<float>(std::sin(3.14)), 0.0f, static_cast<float>(std::cos(3.14)));
    expectVec3Near(controller.position, glm::vec3(0.0f, 0.0f, 5.0f) + direction * 7.0f);
    EXPECT_NEAR(glm::length(controller.position - glm::vec3(0.0f, 0.0f, 5.0f)), 7.0f, kTolerance);
}

TEST_F(Controller, CursorRightOfCentreTurnsRightAndIsRecentred)
{
    // The cursor is 100 pixels right of the centre at 640, and the angle falls by 0.3, which makes
    // 0.003 radians per pixel.
    input.cursorX = 740.0;
    frame();
    EXPECT_FLOAT_EQ(controller.horizontalAngle, 3.14f - 0.3f);
    EXPECT_FLOAT_EQ(controller.verticalAngle, 0.0f);
    ASSERT_EQ(input.cursorMoves.size(), 1u);
    EXPECT_EQ(input.cursorMoves[0], std::make_pair(640.0, 360.0));

    // Looking down -z, turning right swings the view towards +x.
    const glm::vec4 ahead = camera.view * glm::vec4(controller.position + glm::vec3(1.0f, 0.0f, 0.0f), 1.0f);
    // In view space, whatever lies ahead of the camera has a negative z.
    EXPECT_LT(ahead.z, 0.0f);
}

TEST_F(Controller, CursorAboveCentreTiltsUpWithoutLimit)
{
    input.cursorY = 260.0;
    frame();
    EXPECT_FLOAT_EQ(controller.verticalAngle, 0.3f);
    // Past straight up the pitch keeps growing and the view turns upside down.
    for (int i = 0; i < 5; ++i) {
        // Each frame puts the cursor back in the centre, so it has to be moved again for the next
        // step. Six steps of 0.3 make 1.8, past a quarter turn of about 1.57.
        input.cursorY = 260.0;
        frame();
    }
    EXPECT_NEAR(controller.verticalAngle, 1.8f, 1e-5f);
    input.held.insert(GLFW_KEY_W);
    frame(1.0f);
    // At a pitch of 1.8 the view direction still has a height of sin(1.8), about 0.97, so one
    // second of W climbs about 6.8 units.
    EXPECT_GT(controller.position.y, 6.0f);
}

struct CentreCase {
    int width;
    int height;
    double x;
    double y;
};

class WindowCentre : public ::testing::TestWithParam<CentreCase> {};

TEST_P(WindowCentre, IsTheIntegerHalfOfTheWindowSize)
{
    const CentreCase& c = GetParam();
    // Odd sizes show the rounding: 801 / 2 is 400 and 65 / 2 is 32. A centre of 400.5 would see
    // the resting cursor as off-centre and turn the view a little.
    ScreenSize screen(c.width, c.height);
    CameraController controller(&screen);
    Camera camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                  4.0f / 3.0f, 0.1f, 100.0f);
    ScriptedInput input;
    input.cursorX = c.x;
    input.cursorY = c.y;
    controller.handleInput(0.016f, &camera, input);
    ASSERT_EQ(input.cursorMoves.size(), 1u);
    EXPECT_EQ(input.cursorMoves[0], std::make_pair(c.x, c.y));
    // A cursor resting at the centre does not turn the view.
    EXPECT_FLOAT_EQ(controller.horizontalAngle, 3.14f);
    EXPECT_FLOAT_EQ(controller.verticalAngle, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowCentre,
                         ::testing::Values(CentreCase{1280, 720, 640.0, 360.0}, CentreCase{801, 601, 400.0, 300.0},
                                           CentreCase{64, 65, 32.0, 32.0}));

TEST_F(Controller, OverviewJumpWaitsForTheClockToPassOneSecond)
{
    input.clock = {0.5};
    input.tapped.insert(GLFW_KEY_X);
    EXPECT_EQ(frame(), 5000);
    expectVec3Near(controller.position, glm::vec3(0.0f, 0.0f, 5.0f));
    EXPECT_FLOAT_EQ(controller.horizontalAngle, 3.14f);
    // A refused jump must not start the cooldown, so the stored time stays at its initial zero.
    EXPECT_EQ(controller.lastResetTime, 0.0);
}

TEST_F(Controller, OverviewJumpPlacesTheEyeAboveTheBattlefieldLookingAlongX)
{
    input.clock = {2.0};
    input.tapped.insert(GLFW_KEY_X);
    EXPECT_EQ(frame(), 1);
    expectVec3Near(controller.position, glm::vec3(21.0f, 38.0f, 44.0f));
    expectVec3Near(camera.position, glm::vec3(21.0f, 38.0f, 44.0f));
    // 7.85 is close to two and a half times pi, where the sine is almost 1 and the cosine almost
    // 0: the view points along +x.
    EXPECT_FLOAT_EQ(controller.horizontalAngle, 7.85f);
    EXPECT_FLOAT_EQ(controller.verticalAngle, -0.488f);
    // This frame looks straight along +x; the camera and its frustum agree.
    const glm::vec4 ahead = camera.view * glm::vec4(21.0f + 10.0f, 38.0f, 44.0f, 1.0f);
    // The new pitch of -0.488 is stored but not yet visible: a point ten units along +x at eye
    // height lies exactly ahead.
    expectVec3Near(glm::vec3(ahead), glm::vec3(0.0f, 0.0f, -10.0f));
    expectVec3Near(camera.frustum->planes[Frustum::Near].normal, glm::vec3(1.0f, 0.0f, 0.0f));
    expectMat4Near(camera.viewProjection, camera.projection * camera.view);

    // The next frame derives the view from the new angles: along +x and down.
    frame();
    const glm::vec3 forward = camera.frustum->planes[Frustum::Near].normal;
    // With the pitch applied, x is cos(0.488), about 0.88, and y is -sin(0.488), about -0.47.
    EXPECT_GT(forward.x, 0.85f);
    EXPECT_LT(forward.y, -0.4f);
    EXPECT_NEAR(forward.z, 0.0f, 0.01f);
}

TEST_F(Controller, OverviewJumpRecordsTheClockReadAfterTheCheck)
{
    // The first read, 2.0, passes the check, and the second, 2.25, is the one stored. Reusing the
    // first value would leave 2.0 in lastResetTime.
    input.clock = {2.0, 2.25};
    input.tapped.insert(GLFW_KEY_X);
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(controller.lastResetTime, 2.25);
}

TEST_F(Controller, SecondOverviewJumpWithinOneSecondIsUsedUp)
{
    input.clock = {2.0};
    input.tapped.insert(GLFW_KEY_X);
    EXPECT_EQ(frame(), 1);

    input.held.insert(GLFW_KEY_W);
    // Moves seven units away from the overview, so that another jump would show in the position.
    frame(1.0f);
    input.held.clear();
    const glm::vec3 moved = controller.position;

    // Only 0.9 seconds after the jump at 2.0, so X is refused. Its tap is still consumed and
    // cannot fire in a later frame.
    input.clock = {2.9};
    input.tapped.insert(GLFW_KEY_X);
    EXPECT_EQ(frame(), 5000);
    expectVec3Near(controller.position, moved);
    EXPECT_TRUE(input.tapped.empty());

    // 1.1 seconds after the first jump. It would be just 0.2 after the refused one, so this also
    // shows that a refusal does not restart the wait.
    input.clock = {3.1};
    input.tapped.insert(GLFW_KEY_X);
    EXPECT_EQ(frame(), 1);
    expectVec3Near(controller.position, glm::vec3(21.0f, 38.0f, 44.0f));
}

TEST_F(Controller, EnterJumpsToTheOverviewAtAnyTimeAndLeavesXsCooldownAlone)
{
    for (int key : {GLFW_KEY_ENTER, GLFW_KEY_KP_ENTER}) {
        // Both keys share one fixture, so the start state is restored by hand; otherwise the
        // second key would begin at the overview and prove nothing.
        controller.position = glm::vec3(0.0f, 0.0f, 5.0f);
        controller.horizontalAngle = 3.14f;
        controller.verticalAngle = 0.0f;
        // A time at which X is still refused.
        input.clock = {0.5};
        input.tapped.insert(key);
        EXPECT_EQ(frame(), 42);
        expectVec3Near(controller.position, glm::vec3(21.0f, 38.0f, 44.0f));
        expectVec3Near(camera.position, glm::vec3(21.0f, 38.0f, 44.0f));
        EXPECT_FLOAT_EQ(controller.horizontalAngle, 7.85f);
        EXPECT_FLOAT_EQ(controller.verticalAngle, -0.488f);
        const glm::vec4 ahead = camera.view * glm::vec4(21.0f + 10.0f, 38.0f, 44.0f, 1.0f);
        expectVec3Near(glm::vec3(ahead), glm::vec3(0.0f, 0.0f, -10.0f));
        EXPECT_EQ(controller.lastResetTime, 0.0);
    }
}

struct CommandCase {
    int key;
    int code;
};

class CommandKeys : public Controller, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandKeys, TapReturnsItsCode)
{
    // The tap gives one PRESS and then RELEASE, which the controller takes as a command.
    input.tapped.insert(GetParam().key);
    EXPECT_EQ(frame(), GetParam().code);
    EXPECT_EQ(frame(), 5000) << "a tap fires once";
}

TEST_P(CommandKeys, HeldKeyDoesNotFire)
{
    // This key reads PRESS at each look and never RELEASE. A command needs the release too, so
    // holding a key does not repeat it.
    input.held.insert(GetParam().key);
    EXPECT_EQ(frame(), 5000);
}

// X and C are left out: X depends on the clock, and C acts while it is held. F and F3 share code
// 33, and the two Enter keys share 42.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandKeys,
    ::testing::Values(CommandCase{GLFW_KEY_1, 11}, CommandCase{GLFW_KEY_2, 12}, CommandCase{GLFW_KEY_3, 13},
                      CommandCase{GLFW_KEY_4, 14}, CommandCase{GLFW_KEY_5, 15}, CommandCase{GLFW_KEY_KP_1, 21},
                      CommandCase{GLFW_KEY_KP_2, 22}, CommandCase{GLFW_KEY_KP_3, 23}, CommandCase{GLFW_KEY_KP_4, 24},
                      CommandCase{GLFW_KEY_KP_5, 25}, CommandCase{GLFW_KEY_Y, 5}, CommandCase{GLFW_KEY_U, 6},
                      CommandCase{GLFW_KEY_F1, 31}, CommandCase{GLFW_KEY_F2, 32}, CommandCase{GLFW_KEY_F, 33},
                      CommandCase{GLFW_KEY_F3, 33}, CommandCase{GLFW_KEY_F4, 34}, CommandCase{GLFW_KEY_F5, 35},
                      CommandCase{GLFW_KEY_F6, 36}, CommandCase{GLFW_KEY_F8, 38}, CommandCase{GLFW_KEY_F9, 39},
                      CommandCase{GLFW_KEY_M, 40}, CommandCase{GLFW_KEY_F7, 37}, CommandCase{GLFW_KEY_F10, 41},
                      CommandCase{GLFW_KEY_ENTER, 42}, CommandCase{GLFW_KEY_KP_ENTER, 42}));

struct FrameCase {
    const char* name;
    std::vector<int> held;
    std::vector<int> tapped;
    int code;
};

class CommandFrames : public Controller, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(CommandFrames, LastTapInKeyOrderWins)
{
    const FrameCase& c = GetParam();
    // Late enough for the X jump, which some of the rows tap.
    input.clock = {2.0};
    input.held.insert(c.held.begin(), c.held.end());
    input.tapped.insert(c.tapped.begin(), c.tapped.end());
    EXPECT_EQ(frame(), c.code);
    EXPECT_TRUE(input.tapped.empty()) << "every tapped key is used up";
}

// The sets hold no press order, so the winner comes from the order in which the controller checks
// its keys. That order does not follow the codes: 5 with code 15 beats keypad 4 with code 24, and
// F10 beats F7. C held gives 0 only when no tap replaces it, as C with F1 returns 31.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandFrames,
    ::testing::Values(
        FrameCase{"Nothing", {}, {}, 5000}, FrameCase{"CHeld", {GLFW_KEY_C}, {}, 0},
        FrameCase{"CHeldWithF1", {GLFW_KEY_C}, {GLFW_KEY_F1}, 31},
        FrameCase{"F4AndF5", {}, {GLFW_KEY_F4, GLFW_KEY_F5}, 35},
        FrameCase{"KeypadAfterMainKey", {}, {GLFW_KEY_KP_1, GLFW_KEY_1}, 21},
        FrameCase{"FiveAfterKeypadFour", {}, {GLFW_KEY_5, GLFW_KEY_KP_4}, 15},
        FrameCase{"XThenF8", {}, {GLFW_KEY_X, GLFW_KEY_F8}, 38}, FrameCase{"XWithCHeld", {GLFW_KEY_C}, {GLFW_KEY_X}, 1},
        FrameCase{"EnterAfterF9AndF7", {}, {GLFW_KEY_ENTER, GLFW_KEY_F9, GLFW_KEY_F7}, 42},
        FrameCase{"F10AfterF7", {}, {GLFW_KEY_F10, GLFW_KEY_F7}, 41},
        FrameCase{"F9AfterEverything", {}, {GLFW_KEY_F9, GLFW_KEY_F1, GLFW_KEY_Y, GLFW_KEY_KP_5, GLFW_KEY_F}, 39}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(Controller, PositionKeyPrintsTheEyeBeforeTheJump)
{
    input.clock = {2.0};
    input.tapped.insert(GLFW_KEY_P);
    input.tapped.insert(GLFW_KEY_X);
    testing::internal::CaptureStdout();
    EXPECT_EQ(frame(), 1);
    // The printed text does not end in a newline, so it is flushed before the capture is read.
    std::cout.flush();
    // The eye is still at its start although X jumps in the same frame. The second line is the
    // pitch, and P leaves the returned code to X.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Position: 0 0 5\n0");
}

TEST_F(Controller, PositionKeyPrintsLastFramesEyeAndThisFramesPitch)
{
    input.held.insert(GLFW_KEY_D);
    frame(0.5f);
    input.held.clear();
    // After half a second of D the eye is at about x = 3.5. The next frame moves it on to about 7,
    // but the printed line must still show 3.5.
    const glm::vec3 previous = camera.position;

    input.held.insert(GLFW_KEY_D);
    input.tapped.insert(GLFW_KEY_P);
    input.cursorY = 260.0;
    testing::internal::CaptureStdout();
    frame(0.5f);
    std::cout.flush();
    std::ostringstream expected;
    // Streams the same floats in the same way as the expected output, so number formatting cannot
    // cause a difference.
    expected << "Position: " << previous.x << " " << previous.y << " " << previous.z << "\n0.3";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected.str());
    // Makes sure that the expected text itself holds the moved eye and not the start position.
    EXPECT_NE(expected.str().find("Position: 3.5"), std::string::npos);
}

TEST_F(Controller, RebuildsTheCameraFromTheNewEye)
{
    input.held.insert(GLFW_KEY_W);
    // The cursor is 40 pixels left and 30 above the centre, so yaw grows by 0.12 and pitch by
    // 0.09, and both angles take part in the check.
    input.cursorX = 600.0;
    input.cursorY = 330.0;
    frame(1.0f);

    const double h = controller.horizontalAngle;
    const double v = controller.verticalAngle;
    const glm::vec3 direction(static_cast<float>(std::cos(v) * std::sin(h)), static_cast<float>(std::sin(v)),
                              static_cast<float>(std::cos(v) * std::cos(h)));
    // The yaw less a quarter turn, kept level. At the start angle this is +x, and its cross
    // product with the view direction gives +y as up.
    const glm::vec3 right(static_cast<float>(std::sin(h - 1.57f)), 0.0f, static_cast<float>(std::cos(h - 1.57f)));
    const glm::vec3 up = glm::cross(right, direction);
    expectVec3Near(camera.position, controller.position);
    expectMat4Near(camera.view, glm::lookAt(controller.position, controller.position + direction, up));
    expectMat4Near(camera.viewProjection, camera.projection * camera.view);
    // The frustum's near plane sits 0.1 ahead of the new eye, facing along the view.
    expectVec3Near(camera.frustum->planes[Frustum::Near].normal, direction);
    // The distance is negative because the eye lies behind the near plane, on the side away from
    // the view.
    EXPECT_NEAR(camera.frustum->planes[Frustum::Near].distance(controller.position), -0.1f, kTolerance);
    // Fifty units ahead is well between the near distance of 0.1 and the far one of 100, and the
    // view is over 20 units high to each side there, so a radius of 3 fits.
    EXPECT_EQ(camera.frustum->sphereTest(controller.position + direction * 50.0f, 3.0f), Frustum::Inside);
}

class RealWindow : public GlTest {};

TEST_F(RealWindow, ReadsTheWindowWhenNoKeyIsDown)
{
    ScreenSize screen(64, 64);
    CameraController controller(&screen);
    Camera camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                  4.0f / 3.0f, 0.1f, 100.0f);
    GlfwInput input(window);
    EXPECT_GE(input.time(), 0.0);
    EXPECT_EQ(input.key(GLFW_KEY_W), GLFW_RELEASE);
    // Passes the window itself instead of an InputSource. With a frame time of zero the eye cannot
    // move, and the angles are not checked because a real cursor may rest anywhere.
    EXPECT_EQ(controller.handleInput(0.0f, &camera, window), 5000);
    expectVec3Near(camera.position, glm::vec3(0.0f, 0.0f, 5.0f));
}

}  // namespace
