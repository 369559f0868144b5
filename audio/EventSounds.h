#pragma once

#include <vector>

#include "audio/SoundCue.h"
#include "game/MatchEvent.h"

// The sounds a frame's match events make.
class EventSounds {
public:
    // A cue closer than this to an earlier cue of the same sound in the same frame is the same sound at the same
    // place, and is dropped.
    static constexpr float samePlace = 1.0f;

    // The sound of one event; false for events that make none (the ancient's death, told by AncientFell instead,
    // and cards or spawns of kinds without a sound).
    static bool soundOf(const MatchEvent& event, SoundCue& cue);

    // This frame's cues in event order, never two of one sound at one place. The list is reused by the next call.
    const std::vector<SoundCue>& cues(const MatchEvents& events);

private:
    std::vector<SoundCue> frameCues;
};
