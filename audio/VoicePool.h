#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "audio/SoundCue.h"

// Decides which voice plays which cue, so that a crowd of events never plays more than a fixed number of sounds:
// - at most `size()` voices sound at once, and no sound more than its table entry's maxVoices;
// - cues nearer the listener come first, and of equally near cues the later in the frame (a cue that is not
//   positional counts as at the listener);
// - a cue that finds no free voice takes over the voice farthest from the listener (of its own sound, when that
//   sound is at its limit; the earliest started among equally far ones), provided that voice is not nearer than
//   the cue and did not start in this frame; otherwise the cue is dropped.
class VoicePool {
public:
    struct Start {
        int voice = 0;
        SoundCue cue;
    };

    explicit VoicePool(int voices);

    // Plans one frame. `playing[i]` says whether voice i is still sounding (voices that finished are free again);
    // the returned starts, in the order chosen, are valid until the next call.
    const std::vector<Start>& plan(const std::vector<SoundCue>& cues, glm::vec3 listener,
                                   const std::vector<bool>& playing);
    // Every voice is free (all sound was stopped).
    void clear();

    int size() const { return static_cast<int>(voices.size()); }
    // Voices busy after the last plan.
    int busy() const;

private:
    struct Voice {
        bool busy = false;
        SoundCue cue;
        // Order of starting, to tell older from newer.
        uint64_t serial = 0;
    };

    // The voice to take over for a cue at `distance` (-1 for none); `sameSound` limits the choice to its sound.
    int victim(float distance, const SoundCue& cue, bool sameSound, glm::vec3 listener, uint64_t frameStart) const;
    int freeVoice() const;

    std::vector<Voice> voices;
    uint64_t nextSerial = 1;
    std::vector<Start> starts;
    std::vector<int> order;
    std::vector<float> distances;
};
