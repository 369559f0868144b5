#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One sound file read into memory as 16-bit mono samples (files of several channels are mixed down).
class SoundFile {
public:
    // Files lasting longer than this are refused rather than held in memory.
    static constexpr int longestSeconds = 30;

    std::vector<int16_t> samples;
    int sampleRate = 0;
    // Empty when the file was read; otherwise what was wrong with it, in a few words.
    std::string problem;

    // Reads any format libsndfile knows; never throws.
    static SoundFile read(const std::string& path);

    bool usable() const { return problem.empty(); }
    double seconds() const;
};
