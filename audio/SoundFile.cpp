/*
 * Decodes a whole sound file through libsndfile and mixes it down to one channel. The header is
 * checked first, and a failure at any step comes back as a SoundFile whose problem is set.
 */
#include "audio/SoundFile.h"

#include <sndfile.h>

namespace {

SoundFile refused(const std::string& why)
{
    SoundFile file;
    file.problem = why;
    return file;
}

}  // namespace

SoundFile SoundFile::read(const std::string& path)
{
    SF_INFO info = {};
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (handle == nullptr)
        return refused(sf_strerror(nullptr));

    SoundFile file;
    // These checks come before the sample buffer is allocated, so its size is bounded in time: at
    // 44100 Hz, 30 seconds allow 1323000 frames.
    if (info.channels < 1 || info.samplerate < 1)
        file.problem = "no channels or no sample rate";
    else if (info.frames < 1)
        file.problem = "no samples";
    else if (info.frames > static_cast<sf_count_t>(longestSeconds) * info.samplerate)
        file.problem = "longer than " + std::to_string(longestSeconds) + " seconds";
    if (!file.usable()) {
        sf_close(handle);
        return file;
    }

    const size_t channels = static_cast<size_t>(info.channels);
    std::vector<int16_t> interleaved(static_cast<size_t>(info.frames) * channels, 0);
    const sf_count_t frames = sf_readf_short(handle, interleaved.data(), info.frames);
    sf_close(handle);
    if (frames < 1)
        return refused("no samples could be decoded");

    // Sized by the frames really decoded, which can be fewer than the header announced.
    file.sampleRate = info.samplerate;
    file.samples.resize(static_cast<size_t>(frames), 0);
    for (size_t frame = 0; frame < file.samples.size(); ++frame) {
        long sum = 0;
        for (size_t channel = 0; channel < channels; ++channel)
            sum += interleaved[frame * channels + channel];
        // The average of the channels stays within 16 bits where their sum might not: 30000 and
        // 20000 add up to 50000 and give 25000.
        file.samples[frame] = static_cast<int16_t>(sum / static_cast<long>(channels));
    }
    return file;
}

double SoundFile::seconds() const
{
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
}
