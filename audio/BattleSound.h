#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "audio/EventSounds.h"
#include "audio/SoundHost.h"
#include "audio/VoicePool.h"
#include "game/MatchEvent.h"

class Camera;
class SoundOutput;

// The battle as heard from the camera: each frame's match events become positional sounds on a fixed set of voices.
class BattleSound {
public:
    static constexpr int voices = 32;

    // Where `host` shows a sound output, opens it and reads every sound of the table from the data directory's sound
    // folder, printing one line for each file that cannot be read (the game plays on without it). Where there is no
    // output nothing is opened, read or printed, and every frame does nothing.
    BattleSound(const std::string& dataDirectory, const SoundHost::Probe& host);
    ~BattleSound();
    BattleSound(const BattleSound&) = delete;
    BattleSound& operator=(const BattleSound&) = delete;

    bool active() const { return output != nullptr; }
    // Sounds that were read and handed to the output.
    int soundsLoaded() const { return loaded; }
    // Voices still sounding (0 without an output).
    int voicesSounding() const;

    // The listener follows the camera; `on` false stops every voice and starts none.
    void frame(const MatchEvents& events, const Camera& camera, bool on);
    void frame(const MatchEvents& events, glm::vec3 eye, glm::vec3 forward, glm::vec3 up, bool on);
    // Stops and closes the output; frames afterwards do nothing.
    void close();

private:
    SoundOutput* output = nullptr;
    int loaded = 0;
    EventSounds eventSounds;
    VoicePool pool = VoicePool(voices);
    std::vector<bool> playing;
    std::vector<SoundCue> playable;
    bool wasOn = true;
};
