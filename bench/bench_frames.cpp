// Frame times of the real renderer at 1280 by 720: a bare clear-and-swap frame as the floor, the empty battlefield
// after start-up, the start of a match, and a fight of 200 units with their projectiles, then that fight's cost of
// the health bars (H on against H off, as the fight goes and with every unit hurt); plus the peak resident memory after start-up and after the fight.
// Even frames are drawn as the main loop draws them and give the frame times; odd frames wait for the GPU after
// every step (glFinish) and give the split by pass.
// Run from the data folder under a display: bench_frames [frames per scenario] [picture prefix]
// With a prefix, the last frame of each scenario is also saved as <prefix>-empty.png, -match.png and -fight.png.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/Application.h"
#include "render/Camera.h"
#include "app/CameraController.h"
#include "render/Frustum.h"
#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "game/unit.h"
#include "bench/BattleScene.h"
#include "bench/FrameSplit.h"
#include "bench/ProcessFigures.h"
#include "app/Renderer.h"
#include "ui/HealthBars.h"

namespace {

const int kWidth = 1280;
const int kHeight = 720;
// The game's code for a frame without a key command.
const float kFrame = 1.0f / 60.0f;
const int kWarmUpFrames = 6;
const int kFightUnits = 200;
const unsigned kFightSeed = 7u;
// In the lower middle of the overview: both armies and their ancients are in sight.
const float kFightX = 75.0f;
const float kFightZ = 50.0f;
// Frames of the fight with the health bars shown, and as many without, taken in turns.
const int kHealthBarFrames = 300;

const glm::vec3 kStartEye(0.0f, 0.0f, 5.0f);
const float kStartYaw = 3.14f;

// Points the camera as the camera controller does after turning and moving.
void aim(World& world, glm::vec3 eye, float yaw, float pitch)
{
    CameraController* controller = world.cameraController;
    controller->position = eye;
    controller->horizontalAngle = yaw;
    controller->verticalAngle = pitch;
    const glm::vec3 direction(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
    const glm::vec3 right(std::sin(yaw - 1.57f), 0.0f, std::cos(yaw - 1.57f));
    const glm::vec3 up = glm::cross(right, direction);
    Camera* camera = world.camera;
    camera->position = eye;
    camera->view = glm::lookAt(eye, eye + direction, up);
    camera->frustum->setView(eye, eye + direction, up);
    camera->updateViewProjection();
}

// Draws one more frame and saves it before it is swapped away.
void savePicture(const std::string& path, World& world, Renderer& renderer, GLFWwindow* window, float t)
{
    glClear(GL_COLOR_BUFFER_BIT);
    world.scriptedFrame(t, NoCode);
    renderer.drawFrame(&world);
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glfwSwapBuffers(window);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(kWidth, kHeight, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
    ilEnable(IL_FILE_OVERWRITE);
    ilSaveImage(path.c_str());
    ilDeleteImages(1, &image);
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(4, std::atoi(argv[1])) : 60;
    const std::string picturePrefix = argc > 2 ? argv[2] : "";

    ScreenSize* screen = new ScreenSize(kWidth, kHeight);
    Application app(screen);
    if (app.initWindow() == -1)
        return 1;
    app.loadScene();
    World& world = *app.world;
    Renderer& renderer = *app.renderer;
    glfwSetInputMode(app.window, GLFW_STICKY_KEYS, GL_TRUE);

    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    std::printf("renderer: %s, %s; window %d by %d, %d samples per pixel\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)), kWidth, kHeight, samples);

    FrameSplit split(app.window, &world, &renderer);
    float clock = 0.0f;
    auto gameFrame = [&](bool timedByPass) {
        clock += kFrame;
        return split.gameFrame(clock, NoCode, timedByPass);
    };

    // Bare frames only clear and swap: the floor every game frame stands on.
    for (int i = 0; i < kWarmUpFrames; ++i)
        split.bareFrame();
    std::vector<FrameSplit::Sample> bare;
    for (int i = 0; i < frames; ++i)
        bare.push_back(split.bareFrame());

    // Every scenario is also given as a multiple of the bare frame of this run, which takes out much of the machine.
    const double bareMedian = FrameSplit::medianTotal(bare);
    std::vector<double> peaks;
    std::vector<double> residents;
    auto scenario = [&](const char* name, const char* pictureName) {
        for (int i = 0; i < kWarmUpFrames; ++i)
            gameFrame(i % 2 == 1);
        std::vector<FrameSplit::Sample> whole;
        std::vector<FrameSplit::Sample> byPass;
        for (int i = 0; i < frames; ++i) {
            whole.push_back(gameFrame(false));
            byPass.push_back(gameFrame(true));
        }
        FrameSplit::printRow(name, whole, byPass, bareMedian);
        peaks.push_back(ProcessFigures::peakResidentMegabytes());
        residents.push_back(ProcessFigures::residentMegabytes());
        if (!picturePrefix.empty()) {
            clock += kFrame;
            savePicture(picturePrefix + "-" + pictureName + ".png", world, renderer, app.window, clock);
        }
    };

    FrameSplit::printHeader();
    FrameSplit::printRow("bare clear and swap", bare, bare, bareMedian);

    const double loadedPeak = ProcessFigures::peakResidentMegabytes();
    aim(world, kStartEye, kStartYaw, 0.0f);
    scenario("empty battlefield", "empty");

    world.startMatch();
    aim(world, design::overviewEye, design::overviewYaw, design::overviewPitch);
    scenario("start of a match", "match");

    BattleScene::clear(world);
    if (world.unitTemplates != nullptr)
        BattleScene::deploy(world, *world.unitTemplates, kFightUnits, kFightSeed, kFightX, kFightZ);
    scenario("fight of 200 units", "fight");
    std::printf("fight after %d frames: %zu units, %zu projectiles\n", kWarmUpFrames + 2 * frames, world.units.size(),
                world.projectiles.size());

    // In turns, so that both halves see the same stretch of the fight.
    auto compareHealthBars = [&](const char* name) {
        std::vector<FrameSplit::Sample> barsOff;
        std::vector<FrameSplit::Sample> barsOn;
        long barsDrawn = 0;
        for (int i = 0; i < 2 * kHealthBarFrames; ++i) {
            renderer.healthBars->shown = i % 2 == 1;
            const FrameSplit::Sample sample = gameFrame(false);
            if (renderer.healthBars->shown) {
                barsOn.push_back(sample);
                barsDrawn += renderer.healthBars->drawn();
            } else {
                barsOff.push_back(sample);
            }
        }
        renderer.healthBars->shown = false;
        const double off = FrameSplit::medianProcessor(barsOff);
        const double on = FrameSplit::medianProcessor(barsOn);
        std::printf("%s (%d frames each, %.0f bars a frame on average): median processor time H off %.2f ms, H on "
                    "%.2f ms, %+.1f %%\n",
                    name, kHealthBarFrames, static_cast<double>(barsDrawn) / kHealthBarFrames, off, on,
                    off > 0.0 ? (on - off) / off * 100.0 : 0.0);
    };
    compareHealthBars("health bars in the fight");
    // The most bars there can be: every unit a hit point down.
    for (unit* fighter : world.units)
        fighter->hitPoints = std::min(fighter->hitPoints, fighter->maxHitPoints - 1);
    compareHealthBars("health bars, every unit hurt");

    std::printf(
        "resident memory (MB): peak after loading %.1f; after the empty battlefield peak %.1f, now %.1f; after the "
        "match start peak %.1f, now %.1f; after the fight peak %.1f, now %.1f\n",
        loadedPeak, peaks[0], residents[0], peaks[1], residents[1], peaks[2], residents[2]);
    std::printf("peak resident memory after start-up: %.1f MB\n", peaks[0]);
    std::printf("peak resident memory after the fight: %.1f MB\n", peaks[2]);
    return 0;
}
