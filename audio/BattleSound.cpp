/*
 * Plays a frame's match events as sounds heard from the camera. The constructor opens the output
 * and fills it with the table's sounds; if there is no output, the pointer stays null and the
 * other methods check it. Each frame places the listener, turns events into cues, keeps those
 * whose sound was loaded, and lets the voice pool choose which voice starts which cue.
 */
#include "audio/BattleSound.h"

#include <cstdio>

#include "render/Camera.h"
#include "base/DataPath.h"
#include "audio/SoundFile.h"
#include "audio/SoundOutput.h"

BattleSound::BattleSound(const std::string& dataDirectory, const SoundHost::Probe& host)
{
    if (!SoundHost::hasOutput(host))
        return;
    output = SoundOutput::open(voices);
    if (output == nullptr)
        return;
    // Both are sized by the voices the device actually gave, which may be fewer than were asked
    // for.
    pool = VoicePool(output->voiceCount());
    playing.assign(static_cast<size_t>(output->voiceCount()), false);

    for (const SoundEntry& entry : kSoundTable) {
        const std::string path = dataDirectory + nativePath(soundDataPath(entry));
        const SoundFile file = SoundFile::read(path);
        if (!file.usable()) {
            std::printf("Sound %s could not be read: %s\n", path.c_str(), file.problem.c_str());
            continue;
        }
        if (output->setSound(entry.id, file))
            ++loaded;
        else
            std::printf("Sound %s could not be played\n", path.c_str());
    }
    std::fflush(stdout);
}

BattleSound::~BattleSound()
{
    close();
}

void BattleSound::frame(const MatchEvents& events, const Camera& camera, bool on)
{
    // The view matrix's rows hold the camera's right, up and backward directions.
    const glm::mat4& view = camera.view;
    // glm indexes a matrix by column and then row, so a fixed second index with a changing first
    // one reads along a row.
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    const glm::vec3 backward(view[0][2], view[1][2], view[2][2]);
    frame(events, camera.position, -backward, up, on);
}

void BattleSound::frame(const MatchEvents& events, glm::vec3 eye, glm::vec3 forward, glm::vec3 up, bool on)
{
    if (output == nullptr)
        return;
    if (!on) {
        // Only the first frame after switching off stops the voices; later silent frames have
        // nothing to do.
        if (wasOn) {
            output->stopAll();
            pool.clear();
        }
        wasOn = false;
        return;
    }
    wasOn = true;

    output->setListener(eye, forward, up);
    playable.clear();
    for (const SoundCue& cue : eventSounds.cues(events)) {
        if (output->hasSound(cue.sound))
            playable.push_back(cue);
    }
    if (playable.empty())
        return;
    // Asked afresh before planning, since voices run out by themselves between frames.
    for (int voice = 0; voice < output->voiceCount(); ++voice)
        playing[static_cast<size_t>(voice)] = output->playing(voice);
    for (const VoicePool::Start& start : pool.plan(playable, eye, playing))
        output->play(start.voice, start.cue);
}

int BattleSound::voicesSounding() const
{
    int sounding = 0;
    for (int voice = 0; output != nullptr && voice < output->voiceCount(); ++voice) {
        if (output->playing(voice))
            ++sounding;
    }
    return sounding;
}

void BattleSound::close()
{
    // Deleting null does nothing, so the destructor may follow an earlier close.
    delete output;
    output = nullptr;
}
