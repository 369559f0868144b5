#pragma once

#include <memory>
#include <string>

#include "app/InputSource.h"
#include "app/MatchRecording.h"
#include "app/RecordedDraws.h"
#include "app/RecordedSteps.h"
#include "app/StepSource.h"

// A recorded match played in the window from its start, through the same steps as the game played it, with the
// recorded random values. The camera is the viewer's: recorded camera jumps and view switches are left out, while
// the viewer's own camera keys, F1 and the rendering switches act as in play. B or the Pause key pauses and
// resumes, [ and ] halve and double the speed (a quarter of real speed to eight times), Home goes back to the start.
class ReplayPlayback : public StepSource {
public:
    // The option naming the recording to play.
    static constexpr const char* option = "--replay";
    static constexpr float slowest = 0.25f;
    static constexpr float fastest = 8.0f;
    // The most recorded frames played in one drawn frame; a machine too slow for the speed falls behind it.
    static constexpr int mostPerFrame = 64;

    // Reads the recording at path and checks it against the data folder at directory (DevIL must be initialised).
    // False, with one line in problem, for a file that cannot be read, is no recording of this version, ends inside a
    // line, or was made with other data. A recording without its end line is read, with the line in warning.
    static bool read(const std::string& path, const std::string& directory, MatchRecording& recording,
                     std::string& problem, std::string& warning);

    // Takes "--replay FILE" out of the arguments and reads that recording against the working directory's data.
    // Returns 0 when the arguments name none, or name one that can be played (then playback holds it; a recording
    // cut short is told in one line on standard error); otherwise 2 after one line on standard error naming why.
    static int takeFromArguments(int& argc, char** argv, std::unique_ptr<ReplayPlayback>& playback);

    // Plays recording (kept); keys, cursor and clock from input (not owned), or the world's window when null.
    explicit ReplayPlayback(MatchRecording recording, InputSource* input = nullptr);
    // The steps point into the playback's own recording and draws.
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;

    // The recorded frames due by the replay's clock, at most mostPerFrame, then none until the next drawn frame. The
    // first call of a drawn frame measures it, flies the camera and reads the viewer's keys.
    bool next(World& world, Step& step) override;

    float speed() const { return rate; }
    bool paused() const { return isPaused; }
    // Recorded frames played since the start (or since Home).
    int played() const { return steps.given(); }
    bool ended() const { return steps.atEnd(); }
    // The line the status shows: "replay", the speed, the match time, and "paused" while paused.
    std::string statusLine() const;

    // Written with the status line after every drawn frame, when not null.
    std::string* status = nullptr;
    // Whether reaching the end prints "replay end: frames N hash H" (KELVOSHARD_REPLAY_HASH), for the window check.
    bool reportsEnd = false;

private:
    // The viewer's part of a drawn frame: clock, camera, view switches and the replay's keys.
    void viewerFrame(World& world, InputSource& input);

    MatchRecording recording;
    RecordedDraws draws;
    RecordedSteps steps;
    InputSource* scripted = nullptr;
    GlfwInput window = GlfwInput(nullptr);
    bool attached = false;
    // Whether this drawn frame's viewer part is done, and the recorded frames it played.
    bool inFrame = false;
    int playedInFrame = 0;
    bool isPaused = false;
    float rate = 1.0f;
    // The replay's clock, in the recording's clock, and the input's clock at the last drawn frame.
    double clock = 0.0;
    double lastInput = 0.0;
    // Seconds of the match played: the last played frame's clock less the first frame's.
    double matchTime = 0.0;
    bool endReported = false;
};
