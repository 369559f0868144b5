// The shipped sound files: every sound of the table is there in the common format, short, below full scale, faded
// in and out, and exactly what the data generator's recipes make.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "audio/SoundFile.h"
#include "audio/SoundTable.h"
#include "tools/datagen/Sounds.h"

namespace {

std::string soundPath(const SoundEntry& entry)
{
    return std::string(KELVO_SOURCE_DIR "/data/") + kSoundFolder + "/" + entry.file;
}

int largest(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

TEST(SoundFiles, EverySoundIsA16BitMonoWaveOfItsLengthBelowFullScaleAndFaded)
{
    for (const SoundEntry& entry : kSoundTable) {
        SCOPED_TRACE(entry.file);
        SF_INFO info = {};
        SNDFILE* handle = sf_open(soundPath(entry).c_str(), SFM_READ, &info);
        ASSERT_NE(handle, nullptr) << sf_strerror(nullptr);
        sf_close(handle);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.samplerate, kSoundSampleRate);

        const SoundFile file = SoundFile::read(soundPath(entry));
        ASSERT_TRUE(file.usable()) << file.problem;
        EXPECT_LE(file.seconds(), entry.longest);
        EXPECT_GE(file.seconds(), 0.1);

        // Peak at least 1 dB below full scale: no sample clips.
        const int peak = largest(file.samples, 0, file.samples.size());
        EXPECT_LT(peak, 29204);
        double sum = 0.0;
        for (int16_t sample : file.samples)
            sum += static_cast<double>(sample) * sample;
        const double rms = std::sqrt(sum / static_cast<double>(file.samples.size())) / 32768.0;
        EXPECT_GT(rms, 0.03) << "too quiet to hear in a fight";

        // No click at either end: the first and last samples are silent, the first and last millisecond quiet.
        const size_t millisecond = static_cast<size_t>(kSoundSampleRate / 1000);
        const size_t n = file.samples.size();
        EXPECT_LE(std::abs(static_cast<int>(file.samples.front())), 3);
        EXPECT_LE(std::abs(static_cast<int>(file.samples.back())), 3);
        EXPECT_LT(largest(file.samples, 0, millisecond), peak / 4);
        EXPECT_LT(largest(file.samples, n - millisecond, n), peak / 20);
    }
}

TEST(SoundFiles, TheShippedFilesAreWhatTheGeneratorMakes)
{
    for (const SoundEntry& entry : kSoundTable) {
        SCOPED_TRACE(entry.file);
        const SoundFile file = SoundFile::read(soundPath(entry));
        ASSERT_TRUE(file.usable()) << file.problem;
        const std::vector<int16_t> made = toPcm16(renderSound(soundRecipe(entry.id), kSoundSampleRate));
        ASSERT_EQ(file.samples.size(), made.size());
        // One step of rounding apart at most, should another compiler's floating point differ in the last bit.
        int worst = 0;
        for (size_t i = 0; i < made.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<int>(file.samples[i]) - static_cast<int>(made[i])));
        EXPECT_LE(worst, 1);
    }
}

}  // namespace
