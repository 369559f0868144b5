// The pause of a local match and the replay in the window, both driven through the step seam with scripted keys and
// clock: a paused stretch changes nothing in the rules and leaves nothing in a recording, and resuming goes on as a
// match that never paused; the window's replay plays a recording to its winner and final hash whatever the viewer
// does in between, and refuses files it cannot play with one line.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/KeyboardSteps.h"
#include "app/MatchRecorder.h"
#include "app/MatchRecording.h"
#include "app/PauseSwitch.h"
#include "app/ReplayPlayback.h"
#include "app/StateHash.h"
#include "app/World.h"
#include "base/ScreenSize.h"
#include "game/SeededRandom.h"
#include "render/Camera.h"
#include "sim/MatchReplay.h"
#include "tests/support/ShippedRules.h"
#include "tests/support/TempDir.h"

namespace {

// Frames a sixty-fourth of a second apart keep every clock exact, shifted by whole seconds or not.
constexpr double kFrame = 1.0 / 64.0;
constexpr double kFirstFrame = 1.5;
// Frames of the active match, and the one at which the pause starts.
constexpr int kActiveFrames = 700;
constexpr int kPauseAt = 300;
// Two seconds of paused frames.
constexpr int kPausedFrames = 128;

// Keys tapped for the next read of each; the clock is set by the test.
class ScriptedInput : public InputSource {
public:
    int key(int glfwKey) override { return tapped.erase(glfwKey) > 0 ? GLFW_PRESS : GLFW_RELEASE; }
    void cursor(double& x, double& y) override
    {
        x = 320.0;
        y = 240.0;
    }
    void setCursor(double, double) override {}
    double time() override { return now; }

    std::set<int> tapped;
    double now = 0.0;
};

// The key tapped in an active frame of the match: X starts it, F6 turns god mode on, then units of both teams
// arrive now and then, and one F1 shows that view switches are recorded too.
int scriptedKey(int frame)
{
    static const int kUnitKeys[] = {GLFW_KEY_1, GLFW_KEY_KP_2, GLFW_KEY_3, GLFW_KEY_KP_4, GLFW_KEY_2, GLFW_KEY_KP_1};
    if (frame == 0)
        return GLFW_KEY_X;
    if (frame == 1)
        return GLFW_KEY_F6;
    if (frame == 5)
        return GLFW_KEY_F1;
    if (frame % 12 == 3)
        return kUnitKeys[(frame / 12) % 6];
    return GLFW_KEY_UNKNOWN;
}

// A world of the shipped rules without a window, with a camera to fly and a seeded random source.
class Table {
public:
    Table()
        : screen(640, 480),
          world(&screen, World::NoLoading{}),
          camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                 4.0f / 3.0f, 0.1f, 100.0f)
    {
        shippedRules().prepare(world);
        world.announcesWins = false;
        world.camera = &camera;
        world.random = &random;
    }
    ~Table() { world.releaseAll(); }

    ScreenSize screen;
    World world;
    Camera camera;
    SeededRandom random{7};
    ScriptedInput input;
};

std::uint64_t hashOf(const World& world)
{
    return StateHash::ofRules(world);
}

class PauseTest : public ::testing::TestWithParam<int> {};

TEST_P(PauseTest, PausedFramesChangeNothingAndResumingGoesOnAsIfNeverPaused)
{
    const int pauseKey = GetParam();

    // The same commands at the same clock, never paused, through the plain keyboard steps.
    Table plain;
    std::vector<std::uint64_t> plainHashes;
    for (int frame = 0; frame < kActiveFrames; ++frame) {
        plain.input.now = kFirstFrame + frame * kFrame;
        plain.input.tapped.insert(scriptedKey(frame));
        plain.world.update(plain.input);
        plainHashes.push_back(hashOf(plain.world));
    }
    ASSERT_GT(plain.world.units.size(), 4u) << "the script must start a fight for the comparison to mean anything";

    Table paused;
    std::ostringstream recorded;
    MatchRecorder recorder(recorded, paused.random, paused.world);
    paused.world.random = &recorder;
    paused.world.observers.push_back(&recorder);
    PauseSwitch steps(paused.input);
    std::string status;
    steps.status = &status;
    double shift = 0.0;
    for (int frame = 0; frame < kActiveFrames; ++frame) {
        if (frame == kPauseAt) {
            const std::uint64_t before = hashOf(paused.world);
            const float clockBefore = paused.world.lastFrameTime;
            const int manaBefore = paused.world.redMana;
            const std::size_t unitsBefore = paused.world.units.size();
            for (int still = 0; still < kPausedFrames; ++still) {
                paused.input.now = kFirstFrame + frame * kFrame + still * kFrame;
                // The pause key first; then card keys, X and god mode, which do nothing while paused.
                paused.input.tapped.insert(still == 0 ? pauseKey : scriptedKey(3 + 12 * (still % 6)));
                if (still == 7)
                    paused.input.tapped.insert(GLFW_KEY_F6);
                if (still == 9)
                    paused.input.tapped.insert(GLFW_KEY_X);
                EXPECT_EQ(paused.world.playFrom(steps, 1), 0) << "paused frame " << still;
                EXPECT_EQ(hashOf(paused.world), before) << "paused frame " << still;
            }
            EXPECT_TRUE(steps.paused());
            EXPECT_EQ(status, PauseSwitch::pausedLine);
            EXPECT_EQ(paused.world.lastFrameTime, clockBefore);
            EXPECT_EQ(paused.world.redMana, manaBefore);
            EXPECT_EQ(paused.world.units.size(), unitsBefore);
            shift = kPausedFrames * kFrame;
            EXPECT_EQ(steps.pausedFor(), shift);
            // The same key resumes, in a frame of its own that plays the next step.
            paused.input.tapped.insert(pauseKey);
        }
        paused.input.now = kFirstFrame + frame * kFrame + shift;
        paused.input.tapped.insert(scriptedKey(frame));
        const float clockBefore = paused.world.lastFrameTime;
        ASSERT_EQ(paused.world.playFrom(steps, 1), 1) << "frame " << frame;
        if (frame == kPauseAt) {
            EXPECT_FALSE(steps.paused());
            EXPECT_EQ(status, "");
            EXPECT_EQ(paused.world.lastFrameTime - clockBefore, static_cast<float>(kFrame))
                << "the first frame after resuming is an ordinary frame";
        }
        ASSERT_EQ(hashOf(paused.world), plainHashes[static_cast<std::size_t>(frame)]) << "frame " << frame;
    }
    recorder.finish(paused.world);

    // The recording holds the active frames alone and replays to the same end.
    MatchRecording recording;
    std::string problem;
    ASSERT_TRUE(MatchRecording::parse("paused.rec", recorded.str(), recording, problem)) << problem;
    EXPECT_EQ(recording.frames.size(), static_cast<std::size_t>(kActiveFrames));
    const MatchReplay::Outcome outcome = MatchReplay::run(recording, shippedRules());
    EXPECT_TRUE(outcome.matches) << outcome.problem;
    EXPECT_EQ(outcome.finalHash, hashOf(plain.world));
}

INSTANTIATE_TEST_SUITE_P(BAndPauseKey, PauseTest, ::testing::Values(GLFW_KEY_B, GLFW_KEY_PAUSE));

// A match recorded until a team won, with the same script as above and red sent on until it wins.
class RecordedMatch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Table table;
        std::ostringstream text;
        MatchRecorder recorder(text, table.random, table.world);
        table.world.random = &recorder;
        table.world.observers.push_back(&recorder);
        for (int frame = 0; frame < 40000 && table.world.winner == 0; ++frame) {
            table.input.now = kFirstFrame + frame * kFrame;
            int key = scriptedKey(frame);
            if (frame > 200 && frame % 12 == 9)
                key = GLFW_KEY_1 + (frame / 12) % 4;
            table.input.tapped.insert(key);
            table.world.update(table.input);
        }
        // A few frames of the win picture, as a player would see before leaving.
        for (int frame = 0; frame < 30; ++frame) {
            table.input.now += kFrame;
            table.world.update(table.input);
        }
        recordedWinner = table.world.winner;
        recorder.finish(table.world);
        std::string problem;
        MatchRecording::parse("match.rec", text.str(), recording, problem);
        recordingText = text.str();
    }

    // Viewer frames a sixtieth of a second apart until the replay has played every frame (or far too many).
    static int playToEnd(Table& viewer, ReplayPlayback& replay)
    {
        int frames = 0;
        while (!replay.ended() && frames < 100000) {
            viewer.input.now += 1.0 / 60.0;
            viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
            ++frames;
        }
        // One more frame shows the end.
        viewer.input.now += 1.0 / 60.0;
        viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
        return frames;
    }

    static MatchRecording recording;
    static std::string recordingText;
    static int recordedWinner;
};

MatchRecording RecordedMatch::recording;
std::string RecordedMatch::recordingText;
int RecordedMatch::recordedWinner = 0;

TEST_F(RecordedMatch, TheWindowReplayEndsWithTheRecordedWinnerAndHashWhateverTheViewerDoes)
{
    ASSERT_NE(recordedWinner, 0) << "the recorded match must be won";
    ASSERT_TRUE(recording.ended);

    Table viewer;
    viewer.input.now = 100.0;
    ReplayPlayback replay(recording, &viewer.input);
    std::string status;
    replay.status = &status;

    // Faster up to eight times, and no further; then slower down to a quarter, and no further.
    for (int tap = 0; tap < 5; ++tap) {
        viewer.input.tapped.insert(GLFW_KEY_RIGHT_BRACKET);
        viewer.input.now += 1.0 / 60.0;
        viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
    }
    EXPECT_EQ(replay.speed(), ReplayPlayback::fastest);
    for (int tap = 0; tap < 7; ++tap) {
        viewer.input.tapped.insert(GLFW_KEY_LEFT_BRACKET);
        viewer.input.now += 1.0 / 60.0;
        viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
    }
    EXPECT_EQ(replay.speed(), ReplayPlayback::slowest);
    EXPECT_NE(status.find("0.25x"), std::string::npos) << status;

    // Paused, the replay plays nothing however long the viewer waits.
    viewer.input.tapped.insert(GLFW_KEY_B);
    viewer.input.now += 1.0 / 60.0;
    viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
    const int playedBefore = replay.played();
    const std::uint64_t hashBefore = hashOf(viewer.world);
    for (int frame = 0; frame < 120; ++frame) {
        viewer.input.now += 1.0 / 60.0;
        EXPECT_EQ(viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1), 0);
    }
    EXPECT_EQ(replay.played(), playedBefore);
    EXPECT_EQ(hashOf(viewer.world), hashBefore);
    EXPECT_NE(status.find("paused"), std::string::npos) << status;
    viewer.input.tapped.insert(GLFW_KEY_PAUSE);
    viewer.input.tapped.insert(GLFW_KEY_RIGHT_BRACKET);
    for (int frame = 0; frame < 240; ++frame) {
        if (frame % 60 == 0)
            viewer.input.tapped.insert(GLFW_KEY_RIGHT_BRACKET);
        viewer.input.now += 1.0 / 60.0;
        viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
    }
    EXPECT_GT(replay.played(), playedBefore);
    EXPECT_FALSE(replay.ended());
    EXPECT_TRUE(viewer.world.showOverlay) << "the F1 in the recording is left out";

    // Home: the replay starts over.
    viewer.input.tapped.insert(GLFW_KEY_HOME);
    viewer.input.now += 1.0 / 60.0;
    viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
    EXPECT_LT(replay.played(), playedBefore);

    // The viewer's F1 hides the overlay; the F1 in the recording is left out.
    viewer.input.tapped.insert(GLFW_KEY_F1);
    playToEnd(viewer, replay);
    EXPECT_FALSE(viewer.world.showOverlay);
    EXPECT_EQ(replay.played(), static_cast<int>(recording.frames.size()));
    EXPECT_EQ(hashOf(viewer.world), recording.endHash);
    EXPECT_EQ(viewer.world.winner, recordedWinner);
}

TEST_F(RecordedMatch, HomeGivesBackTheStateBeforeTheFirstFrame)
{
    Table viewer;
    Table fresh;
    const std::uint64_t start = hashOf(fresh.world);
    ReplayPlayback replay(recording, &viewer.input);
    viewer.input.now = 10.0;
    for (int frame = 0; frame < 600; ++frame) {
        viewer.input.now += 1.0 / 60.0;
        viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
    }
    ASSERT_GT(viewer.world.units.size(), 2u);
    ASSERT_NE(hashOf(viewer.world), start);
    // Home and a pause in the same frame: back at the start, nothing played.
    viewer.input.tapped.insert(GLFW_KEY_HOME);
    viewer.input.tapped.insert(GLFW_KEY_B);
    viewer.input.now += 1.0 / 60.0;
    viewer.world.playFrom(replay, ReplayPlayback::mostPerFrame + 1);
    EXPECT_EQ(replay.played(), 0);
    EXPECT_EQ(hashOf(viewer.world), start);
}

// Each bad file is refused with one line naming why; a recording without its end line is played, with a line.
TEST_F(RecordedMatch, BadFilesAreRefusedWithOneLineEach)
{
    TempDir folder;
    const std::string data = std::string(KELVO_SOURCE_DIR) + "/data";
    std::string otherData = recordingText;
    otherData.replace(otherData.find("setup ") + 6, 16, "0123456789abcdef");
    const std::string withoutEnd = recordingText.substr(0, recordingText.rfind("end "));
    struct Case {
        const char* name;
        std::string content;
        // A piece of the line; empty for a file that is played.
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty.rec", "", "ends before its header"},
        {"cut.rec", recordingText.substr(0, recordingText.size() - 5), "cut short"},
        {"version.rec", "kelvoshard-record 9\n" + recordingText.substr(recordingText.find('\n') + 1),
         "expected version 1"},
        {"foreign.rec", "P3\n2 2\n255\n", "not a KELVOSHARD recording"},
        {"other-data.rec", otherData, "made with other data"},
        {"no-end.rec", withoutEnd, ""},
    };
    for (const Case& bad : cases) {
        const std::string path = folder.write(bad.name, bad.content);
        MatchRecording read;
        std::string problem;
        std::string warning;
        const bool played = ReplayPlayback::read(path, data, read, problem, warning);
        const std::string line = played ? warning : problem;
        EXPECT_EQ(played, std::string(bad.says).empty()) << bad.name << ": " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << bad.name;
        EXPECT_NE(line.find(bad.says), std::string::npos) << bad.name << ": " << line;
        EXPECT_NE(line.find(bad.name), std::string::npos) << bad.name << ": " << line;
    }
    MatchRecording read;
    std::string problem;
    std::string warning;
    EXPECT_FALSE(ReplayPlayback::read(folder.path() + "/missing.rec", data, read, problem, warning));
    EXPECT_EQ(problem, "cannot open the recording " + folder.path() + "/missing.rec");
}

TEST(ReplayArguments, TheOptionAndItsFileLeaveTheWindowSizeBehind)
{
    TempDir folder;
    const std::string path = folder.write("not.rec", "hello\n");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        // The arguments left for the window's size.
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {{"kelvoshard", "640", "480"}, 0, {"kelvoshard", "640", "480"}},
        {{"kelvoshard", "--replay"}, 2, {}},
        {{"kelvoshard", "640", "480", "--replay", path}, 2, {}},
        {{"kelvoshard", "--replay", path, "640", "480"}, 2, {}},
    };
    for (const Case& run : cases) {
        std::vector<std::string> texts = run.arguments;
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(&text[0]);
        int argc = static_cast<int>(argv.size());
        std::unique_ptr<ReplayPlayback> playback;
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReplayPlayback::takeFromArguments(argc, argv.data(), playback), run.status);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(playback, nullptr);
        if (run.status == 0) {
            EXPECT_EQ(said, "");
            EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + argc), run.left);
        } else {
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_EQ(said.rfind("kelvoshard: ", 0), 0u) << said;
        }
    }
}

}  // namespace
