/*
 * Shares a fixed set of voices among one frame's cues by bookkeeping alone; no OpenAL call is made
 * here. A plan frees the voices that finished, ranks the cues by distance, then gives each a free
 * voice or one taken over from a sound at least as far away. Voices and serials carry over between
 * plans, so the playing flags must use the same voice numbers.
 */
#include "audio/VoicePool.h"

#include <algorithm>

namespace {

float distanceTo(const SoundCue& cue, glm::vec3 listener)
{
    return cue.positional ? glm::distance(cue.where, listener) : 0.0f;
}

}  // namespace

// A negative count would become a huge size_t, hence the clamp. With no voices every cue is
// dropped.
VoicePool::VoicePool(int voiceCount) : voices(static_cast<size_t>(std::max(0, voiceCount))) {}

const std::vector<VoicePool::Start>& VoicePool::plan(const std::vector<SoundCue>& cues, glm::vec3 listener,
                                                     const std::vector<bool>& playing)
{
    starts.clear();
    for (size_t i = 0; i < voices.size(); ++i) {
        // A voice beyond the end of playing counts as finished.
        if (i >= playing.size() || !playing[i])
            voices[i].busy = false;
    }

    distances.resize(cues.size());
    order.resize(cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
        distances[i] = distanceTo(cues[i], listener);
        order[i] = static_cast<int>(i);
    }
    // Nearest first; of equally near cues, the later one first.
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        if (distances[static_cast<size_t>(a)] != distances[static_cast<size_t>(b)])
            return distances[static_cast<size_t>(a)] < distances[static_cast<size_t>(b)];
        return a > b;
    });

    // Voices started below get serials from here on, which is how victim knows to spare them.
    const uint64_t frameStart = nextSerial;
    for (int index : order) {
        const SoundCue& cue = cues[static_cast<size_t>(index)];
        const float distance = distances[static_cast<size_t>(index)];
        int sameSound = 0;
        for (const Voice& voice : voices) {
            if (voice.busy && voice.cue.sound == cue.sound)
                ++sameSound;
        }
        int chosen = -1;
        // A sound at its limit replaces one of its own even while other voices are free.
        if (sameSound >= soundEntry(cue.sound).maxVoices)
            chosen = victim(distance, cue, true, listener, frameStart);
        else if ((chosen = freeVoice()) < 0)
            chosen = victim(distance, cue, false, listener, frameStart);
        if (chosen < 0)
            continue;
        Voice& voice = voices[static_cast<size_t>(chosen)];
        voice.busy = true;
        voice.cue = cue;
        voice.serial = nextSerial++;
        starts.push_back({chosen, cue});
    }
    return starts;
}

int VoicePool::victim(float distance, const SoundCue& cue, bool sameSound, glm::vec3 listener,
                      uint64_t frameStart) const
{
    int chosen = -1;
    float chosenDistance = 0.0f;
    for (size_t i = 0; i < voices.size(); ++i) {
        const Voice& voice = voices[i];
        if (!voice.busy || voice.serial >= frameStart || (sameSound && voice.cue.sound != cue.sound))
            continue;
        // Measured from where the listener is now. For a cue at 30 and voices at 20, 50 and 50
        // with serials 3, 4 and 7, the voice with serial 4 is chosen.
        const float away = distanceTo(voice.cue, listener);
        if (away < distance)
            continue;
        if (chosen < 0 || away > chosenDistance ||
            (away == chosenDistance && voice.serial < voices[static_cast<size_t>(chosen)].serial)) {
            chosen = static_cast<int>(i);
            chosenDistance = away;
        }
    }
    return chosen;
}

int VoicePool::freeVoice() const
{
    for (size_t i = 0; i < voices.size(); ++i) {
        if (!voices[i].busy)
            return static_cast<int>(i);
    }
    return -1;
}

void VoicePool::clear()
{
    for (Voice& voice : voices)
        voice.busy = false;
}

int VoicePool::busy() const
{
    return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.busy; }));
}
