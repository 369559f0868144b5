#include "app/ReplayPlayback.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include <GLFW/glfw3.h>
#include <IL/il.h>

#include "app/CameraController.h"
#include "app/RulesData.h"
#include "app/StateHash.h"
#include "app/World.h"
#include "base/DataPath.h"
#include "game/ActionCode.h"

namespace {

// The exit status of a replay that cannot be played, as for a wrong command line.
const int kRefusedStatus = 2;

}  // namespace

bool ReplayPlayback::read(const std::string& path, const std::string& directory, MatchRecording& recording,
                          std::string& problem, std::string& warning)
{
    std::ifstream file(nativePath(path), std::ios::binary);
    if (!file) {
        problem = "cannot open the recording " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!MatchRecording::parse(path, text, recording, problem))
        return false;

    const std::unique_ptr<RulesData> data = RulesData::load(directory);
    World world(World::NoLoading{});
    data->prepare(world);
    const std::string mismatch = recording.setupMismatch(StateHash::ofSetup(world));
    world.releaseAll();
    if (!mismatch.empty()) {
        problem = path + ": " + mismatch;
        return false;
    }
    if (!recording.ended)
        warning = path + ": the recording stops after frame " + std::to_string(recording.frames.size()) +
            " without its end line: it was cut short, and the frames it holds are played";
    return true;
}

int ReplayPlayback::takeFromArguments(int& argc, char** argv, std::unique_ptr<ReplayPlayback>& playback)
{
    int at = 1;
    while (at < argc && std::string(argv[at]) != option)
        ++at;
    if (at == argc)
        return 0;
    if (at + 1 >= argc) {
        std::fprintf(stderr, "kelvoshard: %s needs the recording's file name\n", option);
        return kRefusedStatus;
    }
    const std::string path = argv[at + 1];
    for (int i = at; i + 2 < argc; ++i)
        argv[i] = argv[i + 2];
    argc -= 2;

    // The height map is read through DevIL, here before any worker that reads pictures has started.
    ilInit();
    MatchRecording recording;
    std::string problem;
    std::string warning;
    if (!read(path, workingDirectory(), recording, problem, warning)) {
        std::fprintf(stderr, "kelvoshard: %s\n", problem.c_str());
        return kRefusedStatus;
    }
    if (!warning.empty())
        std::fprintf(stderr, "kelvoshard: %s\n", warning.c_str());
    playback.reset(new ReplayPlayback(std::move(recording)));
    const char* report = std::getenv("KELVOSHARD_REPLAY_HASH");
    playback->reportsEnd = report != nullptr && report[0] != '\0';
    return 0;
}

ReplayPlayback::ReplayPlayback(MatchRecording played, InputSource* input)
    : recording(std::move(played)), steps(recording, draws), scripted(input)
{}

bool ReplayPlayback::next(World& world, Step& step)
{
    InputSource* input = scripted;
    if (input == nullptr) {
        window = GlfwInput(world.window);
        input = &window;
    }
    if (!attached) {
        attached = true;
        world.random = &draws;
        lastInput = input->time();
        clock = steps.atEnd() ? 0.0 : steps.nextTime();
    }
    if (!inFrame) {
        inFrame = true;
        playedInFrame = 0;
        viewerFrame(world, *input);
    }

    if (!isPaused && !steps.atEnd() && steps.nextTime() <= clock && playedInFrame < mostPerFrame) {
        steps.next(world, step);
        if (changesOnlyTheView(step.command))
            step.command = NoCode;
        matchTime = static_cast<double>(step.time) - static_cast<double>(recording.frames.front().time);
        ++playedInFrame;
        return true;
    }

    // A machine too slow for the speed plays what it can and goes on from there, rather than run ever further behind.
    if (playedInFrame == mostPerFrame && !steps.atEnd())
        clock = std::min(clock, static_cast<double>(steps.nextTime()));
    inFrame = false;
    if (status != nullptr)
        *status = statusLine();
    if (steps.atEnd() && reportsEnd && !endReported) {
        std::printf("replay end: frames %d hash %s\n", steps.given(),
                    StateHash::text(StateHash::ofRules(world)).c_str());
        std::fflush(stdout);
        endReported = true;
    }
    return false;
}

void ReplayPlayback::viewerFrame(World& world, InputSource& input)
{
    const double now = input.time();
    const double frame = now - lastInput;
    lastInput = now;
    // Measured against the rules' last step as if it followed it: the overlay's frame time and the camera's flight.
    const float dt = world.measureFrame(world.lastFrameTime + static_cast<float>(frame));
    const int code = world.cameraController->handleInput(dt, world.camera, input);
    // The viewer's own switches touch no rule, so they are carried out at once rather than as a step.
    if (changesOnlyTheView(code))
        world.carryOut(code);

    // Every key is read every frame, so that a tap is used up in the frame it came in.
    const bool pauseKey = input.tapped(GLFW_KEY_B);
    const bool laptopLess = input.tapped(GLFW_KEY_PAUSE);
    const bool slower = input.tapped(GLFW_KEY_LEFT_BRACKET);
    const bool faster = input.tapped(GLFW_KEY_RIGHT_BRACKET);
    const bool home = input.tapped(GLFW_KEY_HOME);
    if (pauseKey || laptopLess)
        isPaused = !isPaused;
    if (slower)
        rate = std::max(slowest, rate / 2.0f);
    if (faster)
        rate = std::min(fastest, rate * 2.0f);
    if (home) {
        world.restart();
        steps.rewind();
        clock = steps.atEnd() ? 0.0 : steps.nextTime();
        matchTime = 0.0;
        endReported = false;
        return;
    }
    if (!isPaused)
        clock += frame * static_cast<double>(rate);
}

std::string ReplayPlayback::statusLine() const
{
    char line[96] = {};
    std::snprintf(line, sizeof(line), "replay %gx  %.1f s%s", static_cast<double>(rate), matchTime,
                  isPaused ? "  paused" : "");
    return line;
}
