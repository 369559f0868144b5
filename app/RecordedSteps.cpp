/*
 * Hands out a recording's frames one at a time, readying each frame's draws before the caller acts
 * on its step.
 */
#include "app/RecordedSteps.h"

#include "app/MatchRecording.h"
#include "app/RecordedDraws.h"
#include "game/ActionCode.h"

RecordedSteps::RecordedSteps(const MatchRecording& played, RecordedDraws& values) : recording(&played), draws(&values)
{}

bool RecordedSteps::next(World& world, Step& step)
{
    (void)world;
    if (atEnd())
        return false;
    const MatchRecording::Frame& frame = recording->frames[at++];
    draws->startFrame(frame.draws);
    // The two codes are filtered separately; a frame that loses both still yields a step carrying
    // its time.
    step = Step{frame.time, changesOnlyPictures(frame.code) ? NoCode : frame.code,
                changesOnlyPictures(frame.second) ? NoCode : frame.second};
    return true;
}

bool RecordedSteps::atEnd() const
{
    return at >= recording->frames.size();
}

float RecordedSteps::nextTime() const
{
    return recording->frames[at].time;
}
