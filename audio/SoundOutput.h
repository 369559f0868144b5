#pragma once

#include <vector>

#include <al.h>
#include <alc.h>
#include <glm/glm.hpp>

#include "audio/SoundCue.h"
#include "audio/SoundTable.h"

class SoundFile;

// The OpenAL device, its context, one buffer per sound of the table and a fixed set of voices (sources).
// Distances follow the inverse-distance law, clamped: full level within referenceDistance, half at twice that.
class SoundOutput {
public:
    // Full level within this distance of the listener; the battlefield is 128 units across.
    static constexpr float referenceDistance = 20.0f;
    static constexpr float maxDistance = 250.0f;
    // Master level: a crowd of voices stays well below full scale.
    static constexpr float masterGain = 0.5f;

    // Opens the default device with `voices` voices; null where no device opens (nothing is printed). OpenAL's own
    // logging is turned off first unless ALSOFT_LOGLEVEL is already set.
    static SoundOutput* open(int voices);
    // Stops every voice and closes the device.
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Hands a sound's samples to OpenAL; false when OpenAL refused them.
    bool setSound(SoundId id, const SoundFile& file);
    bool hasSound(SoundId id) const;

    // The listener's place and orientation (unit vectors looking forward and up).
    void setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up);
    // Starts a voice afresh with the cue's sound, which must have been set.
    void play(int voice, const SoundCue& cue);
    bool playing(int voice) const;
    void stopAll();
    int voiceCount() const { return static_cast<int>(sources.size()); }

private:
    SoundOutput() = default;

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> sources;
    // 0 for sounds without samples.
    std::vector<ALuint> buffers = std::vector<ALuint>(kSoundCount, 0u);
};
