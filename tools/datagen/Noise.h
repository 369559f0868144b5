#pragma once

#include <cstdint>

// Deterministic noise and random numbers: the same seed gives the same data on every machine.

// A 32-bit integer hash of a lattice point.
uint32_t hash3(int x, int y, uint32_t seed);

// Gradient noise, about -1..1, repeating every `period` units in x and y (period >= 1).
float gradientNoise(float x, float y, int period, uint32_t seed);

// Sum of octaves of gradient noise; the first octave repeats every `period` units, each next one
// twice as often with `gain` times the amplitude. The result is scaled back to about -1..1.
float fractalNoise(float x, float y, int period, int octaves, float gain, uint32_t seed);

// Ridged octaves: sharp crests where the noise crosses zero, about 0..1.
float ridgedNoise(float x, float y, int period, int octaves, uint32_t seed);

// Cellular noise repeating every `period` cells: distances to the nearest and second nearest feature point
// (in cell units) and a hash of the nearest cell, for pebbles and cracks.
struct CellSample {
    float nearest = 0.0f;
    float second = 0.0f;
    uint32_t id = 0;
};
CellSample cellNoise(float x, float y, int period, uint32_t seed);

// A small counter-based generator (splitmix64) for scattering things.
class Random {
public:
    explicit Random(uint64_t seed);
    uint32_t next();
    // Uniform in [low, high).
    float uniform(float low, float high);
    int below(int count);

private:
    uint64_t state = 0;
};
