#pragma once

#include <cstddef>

#include "app/StepSource.h"

class MatchRecording;
class RecordedDraws;

// A recording's frames as steps, in order, each with the values its frame drew made ready in the draws. The rendering
// switches act on GL alone and the rules never see them, so they are played as no command.
class RecordedSteps : public StepSource {
public:
    // Neither is owned; both outlive the steps.
    RecordedSteps(const MatchRecording& recording, RecordedDraws& draws);

    bool next(World& world, Step& step) override;

    // Whether every frame has been given.
    bool atEnd() const;
    // The clock of the next frame to be given; only while not at the end.
    float nextTime() const;
    // Frames given so far.
    int given() const { return static_cast<int>(at); }
    // The first frame comes next again.
    void rewind() { at = 0; }

private:
    const MatchRecording* recording = nullptr;
    RecordedDraws* draws = nullptr;
    std::size_t at = 0;
};
