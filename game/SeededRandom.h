#pragma once

#include <cstdint>
#include <random>

#include "game/RandomSource.h"

// A source that gives the same values for the same seed on every machine and library: the 32-bit Mersenne
// twister, whose sequence the C++ standard fixes, with its lowest bit dropped.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed) : engine(seed) {}
    int next() override;
    // A value in 0..n-1 (n > 0), for policies and tools; the rules themselves use next().
    int below(int n);

    // Seeds for separate streams made from one seed: the same (seed, stream) always gives the same value.
    static std::uint32_t derive(std::uint64_t seed, std::uint32_t stream);

private:
    std::mt19937 engine;
};
