/*
 * Wraps one OpenAL device and context, a fixed set of sources used as voices, and one buffer per
 * sound id. open must succeed first; setSound then fills buffers, and play attaches a buffer to
 * the source of the given voice. A buffer of 0 means the sound is not loaded, and play ignores
 * such a sound.
 */
#include "audio/SoundOutput.h"

#include <cstdlib>

#include "audio/SoundFile.h"

// Returns null when no device or context can be had; otherwise the caller owns the result. A log
// level already set in the environment is kept, because setenv's last argument is 0.
SoundOutput* SoundOutput::open(int voices)
{
    // OpenAL Soft reads its log level once, at its first call; it would otherwise report what it tries on stderr.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr)
        return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        // The context has to go before its device, since a device with a context left on it cannot
        // be closed.
        if (context != nullptr)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }

    SoundOutput* output = new SoundOutput();
    output->device = device;
    output->context = context;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, masterGain);
    // A device offers a limited number of sources: the voices are as many as it gives, up to the number asked for.
    for (int i = 0; i < voices; ++i) {
        ALuint source = 0;
        // Clears any older error, so the check after the call speaks of this source alone.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            break;
        alSourcef(source, AL_REFERENCE_DISTANCE, referenceDistance);
        alSourcef(source, AL_MAX_DISTANCE, maxDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
        output->sources.push_back(source);
    }
    return output;
}

SoundOutput::~SoundOutput()
{
    // The order matters: OpenAL refuses to delete a buffer still attached to a source, so the
    // sources go first, and both need the context that is released last.
    stopAll();
    if (!sources.empty())
        alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
    for (ALuint buffer : buffers) {
        if (buffer != 0)
            alDeleteBuffers(1, &buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

bool SoundOutput::setSound(SoundId id, const SoundFile& file)
{
    const size_t index = static_cast<size_t>(id);
    if (!file.usable() || index >= buffers.size())
        return false;
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return false;
    alBufferData(buffer, AL_FORMAT_MONO16, file.samples.data(),
                 static_cast<ALsizei>(file.samples.size() * sizeof(file.samples[0])), file.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    // The old buffer is given up only once the new one is filled, so a failed load leaves the
    // earlier sound in place.
    if (buffers[index] != 0)
        alDeleteBuffers(1, &buffers[index]);
    buffers[index] = buffer;
    return true;
}

bool SoundOutput::hasSound(SoundId id) const
{
    const size_t index = static_cast<size_t>(id);
    return index < buffers.size() && buffers[index] != 0;
}

void SoundOutput::setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up)
{
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    // OpenAL expects the forward direction first and the up direction after it.
    const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

void SoundOutput::play(int voice, const SoundCue& cue)
{
    if (voice < 0 || voice >= voiceCount() || !hasSound(cue.sound))
        return;
    const ALuint source = sources[static_cast<size_t>(voice)];
    // A source that is playing or paused does not accept another buffer, so it is stopped first.
    // This cuts off whatever the voice was sounding.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffers[static_cast<size_t>(cue.sound)]));
    alSourcef(source, AL_GAIN, soundEntry(cue.sound).gain);
    if (cue.positional) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, cue.where.x, cue.where.y, cue.where.z);
    } else {
        // With positions relative to the listener, zero is the listener's own place, so the sound
        // does not fade as the camera moves.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    alSourcePlay(source);
}

bool SoundOutput::playing(int voice) const
{
    if (voice < 0 || voice >= voiceCount())
        return false;
    // If the query fails, the voice reads as silent.
    ALint state = AL_STOPPED;
    alGetSourcei(sources[static_cast<size_t>(voice)], AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void SoundOutput::stopAll()
{
    if (!sources.empty())
        alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
}
