// Recordings and replays: a match recorded by the rules replays bit for bit from its frame times, commands and drawn
// values alone, and anything that differs (a frame time, a command, the data, a cut or foreign file) is named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "app/MatchRecorder.h"
#include "app/MatchRecording.h"
#include "app/StateHash.h"
#include "sim/MatchReplay.h"
#include "app/RulesData.h"
#include "tests/support/ShippedRules.h"

namespace {

// One frame of a script: the clock and the command.
struct Step {
    float time;
    int code;
};

// A god-mode match with uneven frames: a first frame of several seconds (cut into the most slices, the rest dropped),
// frames of a normal, a slow and a fast machine, red units sent until red's ancient-killers win, and idle frames after.
std::vector<Step> scriptedMatch()
{
    std::vector<Step> steps;
    float t = 3.7f;
    steps.push_back({t, NoCode});
    steps.push_back({t += 0.016f, StartCode});
    steps.push_back({t += 0.016f, GodModeCode});
    const int kinds[] = {FirstRedCardCode, FirstRedCardCode + 3, FirstRedCardCode + 1, FirstRedCardCode + 2,
                         FirstBlueCardCode + 2};
    for (int frame = 0; frame < 5000; ++frame) {
        // Frame lengths cycle through 1/144, 1/60, 1/20 (two slices) and 0.11 s (four slices).
        const float lengths[] = {1.0f / 144.0f, 1.0f / 60.0f, 0.05f, 0.11f, 1.0f / 60.0f};
        t += lengths[frame % 5];
        int code = NoCode;
        if (frame % 40 == 0 && frame < 1200)
            code = kinds[(frame / 40) % 5];
        else if (frame == 77)
            code = WireframeCode;
        steps.push_back({t, code});
    }
    return steps;
}

class MatchReplayTest : public ::testing::Test {
protected:
    // Plays the script on a world prepared like the runner's, recording into text; returns the winner (0 for none).
    int record(const std::vector<Step>& steps, std::string& text, bool poses = true)
    {
        ScreenSize screen(640, 480);
        World world(&screen, World::NoLoading{});
        shippedRules().prepare(world);
        world.announcesWins = false;
        world.posesUnits = poses;
        std::ostringstream out;
        // The game's own source, as the game records it.
        std::srand(7);
        MatchRecorder recorder(out, RandomSource::cLibrary(), world);
        world.random = &recorder;
        world.observers.push_back(&recorder);
        int winner = 0;
        for (const Step& step : steps) {
            world.scriptedFrame(step.time, changesOnlyPictures(step.code) ? NoCode : step.code);
            for (const MatchEvent& event : world.events) {
                if (event.kind == MatchEventKind::Victory && winner == 0)
                    winner = event.team;
            }
        }
        recorder.finish(world);
        world.releaseAll();
        text = out.str();
        return winner;
    }

    static MatchRecording parsed(const std::string& text)
    {
        MatchRecording recording;
        std::string problem;
        EXPECT_TRUE(MatchRecording::parse("match.rec", text, recording, problem)) << problem;
        return recording;
    }

    // The text with line number n (1-based) replaced.
    static std::string replaceLine(const std::string& text, int n, const std::string& line)
    {
        std::size_t start = 0;
        for (int i = 1; i < n; ++i)
            start = text.find('\n', start) + 1;
        const std::size_t end = text.find('\n', start);
        return text.substr(0, start) + line + text.substr(end);
    }

    // Line number of the frame line of frame n (1-based).
    static int frameLineNumber(const std::string& text, int n)
    {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        int frames = 0;
        while (std::getline(in, line)) {
            ++number;
            if (line.rfind("f ", 0) == 0 && ++frames == n)
                return number;
        }
        return 0;
    }
};

TEST_F(MatchReplayTest, ARecordedMatchReplaysWithTheSameHashesAndWinner)
{
    std::string text;
    const int winner = record(scriptedMatch(), text);
    ASSERT_EQ(winner, 1) << "the script should end in red's win";
    const MatchRecording recording = parsed(text);
    ASSERT_TRUE(recording.ended);
    ASSERT_EQ(recording.frames.size(), scriptedMatch().size());
    EXPECT_GT(recording.frames[1].draws.size(), 8u) << "the start deals eight cards and places two ancients";
    EXPECT_EQ(recording.frames[59].checked, true);

    // The replay owes nothing to the C library's state: its draws all come from the recording.
    std::srand(12345);
    const MatchReplay::Outcome outcome = MatchReplay::run(recording, shippedRules());
    EXPECT_TRUE(outcome.matches) << outcome.problem;
    EXPECT_EQ(outcome.divergedAt, 0);
    EXPECT_EQ(outcome.winner, 1);
    EXPECT_EQ(outcome.frames, static_cast<int>(recording.frames.size()));
    EXPECT_EQ(outcome.finalHash, recording.endHash);

    // Recording the same script again gives the same file: nothing but the script and the draws enters it.
    std::string again;
    record(scriptedMatch(), again);
    EXPECT_EQ(again, text);
}

TEST_F(MatchReplayTest, PosingUnitsOrNotChangesNothingInTheRules)
{
    // The runner leaves the poses out; a replay, like the game, poses every unit. Both give the same match.
    std::string posed;
    std::string unposed;
    record(scriptedMatch(), posed, true);
    record(scriptedMatch(), unposed, false);
    EXPECT_EQ(unposed, posed);
    const MatchReplay::Outcome outcome = MatchReplay::run(parsed(unposed), shippedRules());
    EXPECT_TRUE(outcome.matches) << outcome.problem;
}

TEST_F(MatchReplayTest, AChangedFrameTimeIsReportedAtOrAfterItsFrame)
{
    std::string text;
    record(scriptedMatch(), text);
    // Frames before, in and after the fight, one on a hash line's frame.
    for (int frame : {5, 60, 333, 1201}) {
        SCOPED_TRACE(frame);
        const MatchRecording original = parsed(text);
        const float time = original.frames[static_cast<std::size_t>(frame - 1)].time;
        const std::string changed =
            replaceLine(text, frameLineNumber(text, frame),
                        MatchRecording::frameLine(time + 0.004f, original.frames[frame - 1].code));
        const MatchReplay::Outcome outcome = MatchReplay::run(parsed(changed), shippedRules());
        EXPECT_FALSE(outcome.matches);
        EXPECT_GE(outcome.divergedAt, frame);
        EXPECT_LE(outcome.divergedAt, (frame / 60 + 1) * 60);
        EXPECT_NE(outcome.problem.find("diverged at frame " + std::to_string(outcome.divergedAt)), std::string::npos)
            << outcome.problem;
    }
}

TEST_F(MatchReplayTest, ACommandThatDrawsDifferentlyIsReportedAtItsOwnFrame)
{
    std::string text;
    record(scriptedMatch(), text);
    const MatchRecording original = parsed(text);
    // Frame 10 carried no command; a god-mode spawn there draws two values the recording lacks.
    ASSERT_EQ(original.frames[9].code, NoCode);
    const std::string changed =
        replaceLine(text, frameLineNumber(text, 10), MatchRecording::frameLine(original.frames[9].time, 11));
    const MatchReplay::Outcome outcome = MatchReplay::run(parsed(changed), shippedRules());
    EXPECT_FALSE(outcome.matches);
    EXPECT_EQ(outcome.divergedAt, 10);
    EXPECT_NE(outcome.problem.find("the game drew 0 random numbers in this frame, the replay 2"), std::string::npos)
        << outcome.problem;
}

TEST_F(MatchReplayTest, ARecordingOfOtherDataIsRefusedBeforeReplaying)
{
    std::string text;
    record(scriptedMatch(), text);
    const std::string changed = replaceLine(text, 2, MatchRecording::setupLine(0x1234));
    const MatchReplay::Outcome outcome = MatchReplay::run(parsed(changed), shippedRules());
    EXPECT_FALSE(outcome.matches);
    EXPECT_EQ(outcome.frames, 0);
    EXPECT_NE(outcome.problem.find("made with other data"), std::string::npos) << outcome.problem;
}

TEST_F(MatchReplayTest, ACutRecordingReplaysWhatItHoldsAndSaysItWasCutShort)
{
    std::string text;
    record(scriptedMatch(), text);
    // Cut after a whole line: the replay runs the frames present and still fails.
    const std::size_t cut = text.find('\n', text.size() / 2) + 1;
    const MatchReplay::Outcome outcome = MatchReplay::run(parsed(text.substr(0, cut)), shippedRules());
    EXPECT_FALSE(outcome.matches);
    EXPECT_EQ(outcome.divergedAt, 0);
    EXPECT_NE(outcome.problem.find("cut short"), std::string::npos) << outcome.problem;
}

TEST_F(MatchReplayTest, ForeignBrokenOrCutFilesGiveAClearProblemNamingTheLine)
{
    std::string text;
    record(scriptedMatch(), text);
    const std::size_t firstFrame = text.find("\nf ") + 1;
    const struct {
        const char* what;
        std::string text;
        const char* expected;
    } cases[] = {
        {"empty", "", "match.rec line 1: the file ends before its header"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "match.rec line 1: expected \"kelvoshard-record 1\""},
        {"bytes without a line feed", std::string("BM\0\0\x7f", 5),
         "match.rec line 1: expected \"kelvoshard-record 1\""},
        {"a header cut short", "kelvoshard-rec", "match.rec line 1: the file ends inside a line"},
        {"another version", "kelvoshard-record 3\n", "match.rec line 1: expected version 1"},
        {"header only", "kelvoshard-record 1\n", "match.rec line 2: the file ends before its header"},
        {"cut inside a line", text.substr(0, firstFrame + 3),
         "the file ends inside a line, so the recording was cut short"},
        {"a bad time", text.substr(0, firstFrame) + "f nan 5000\n", "expected \"f TIME CODE\""},
        {"a draw before any frame", text.substr(0, firstFrame) + "r 5\n", "a frame line before the first random value"},
        {"a hash line out of place", text.substr(0, firstFrame) + "f 1 5000\nh 7 0000000000000000\n",
         "expected \"h 1 HASH\" after frame 1"},
        {"a short hash", text.substr(0, firstFrame) + "f 1 5000\nh 1 00ff\n", "expected \"h 1 HASH\""},
        {"a wrong frame count", text.substr(0, firstFrame) + "f 1 5000\nend 2 0000000000000000\n",
         "expected \"end 1 HASH\" after 1 frames"},
        {"lines after the end", text + "f 1 5000\n", "expected nothing after the end line"},
        {"an unknown line", text.substr(0, firstFrame) + "move 1 2\n", "got \"move 1 2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MatchRecording recording;
        std::string problem;
        EXPECT_FALSE(MatchRecording::parse("match.rec", c.text, recording, problem));
        EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
        EXPECT_EQ(problem.rfind("match.rec line ", 0), 0u) << problem;
    }
}

TEST_F(MatchReplayTest, FrameTimesSurviveTheTextExactly)
{
    // The smallest normal float and subnormal ones too: the writer writes whatever time it is given.
    const float times[] = {0.0f,        1.0f / 60.0f,    3.7f,     123.456789f, 1e-7f, 599.99994f, 16777215.0f,
                           0.1f + 0.2f, 1.17549435e-38f, 1.4e-45f, 3e-40f};
    for (float time : times) {
        SCOPED_TRACE(time);
        const std::string text = MatchRecording::headerLine() + "\n" + MatchRecording::setupLine(1) + "\n" +
            MatchRecording::screenLine(640, 480) + "\n" + MatchRecording::frameLine(time, 12) + "\n";
        const MatchRecording recording = parsed(text);
        ASSERT_EQ(recording.frames.size(), 1u);
        EXPECT_EQ(recording.frames[0].time, time);
        EXPECT_EQ(recording.frames[0].code, 12);
    }
}

// A match played in the window (god-mode spawns, both computers, the win, Enter, C) and recorded by an earlier build:
// every later build must replay it to the same hashes. Made with the shipped data; new data needs a new recording.
TEST_F(MatchReplayTest, AWindowRecordingKeptFromAnEarlierBuildReplaysBitForBit)
{
    std::ifstream file(std::string(KELVO_SOURCE_DIR) + "/tests/fixtures/window_match_v1.rec", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const MatchRecording recording = parsed(text);
    const MatchReplay::Outcome outcome = MatchReplay::run(recording, shippedRules());
    EXPECT_TRUE(outcome.matches) << outcome.problem;
    EXPECT_EQ(outcome.winner, 1);
    EXPECT_EQ(outcome.frames, 6888);
    EXPECT_EQ(StateHash::text(outcome.finalHash), "c8fc9ff40eb9435a");
}

}  // namespace
