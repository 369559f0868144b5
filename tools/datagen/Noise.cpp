/*
 * Builds tiling noise and random numbers from integer arithmetic. The lattice noises hash wrapped
 * cell coordinates, so the pattern meets itself after a period, and the octave sums call gradient
 * noise at doubling frequencies with a new seed offset each time. The generator stands apart: its
 * one word of state advances with each draw, so the order of calls decides the values.
 */
#include "tools/datagen/Noise.h"

#include <cmath>

uint32_t hash3(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h *= 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x165667B1u;
    h ^= h >> 13;
    return h;
}

namespace {

// C++ remainders take the sign of the dividend, so negatives are lifted: with period 8, -1 gives
// -1 and becomes 7. The period must not be zero.
int wrap(int value, int period)
{
    int r = value % period;
    return r < 0 ? r + period : r;
}

// The slope is zero at t = 0 and t = 1, so neighbouring cells join without a crease; 0.5 maps to
// 0.5.
float fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Dot product of the lattice point's gradient with the offset from it, hence zero at the point
// itself.
float corner(int ix, int iy, float dx, float dy, int period, uint32_t seed)
{
    uint32_t h = hash3(wrap(ix, period), wrap(iy, period), seed);
    // Sixteen evenly spread gradient directions.
    float angle = static_cast<float>(h & 15u) * (6.2831853f / 16.0f) + static_cast<float>((h >> 4) & 255u) * 0.0015f;
    return std::cos(angle) * dx + std::sin(angle) * dy;
}

}  // namespace

float gradientNoise(float x, float y, int period, uint32_t seed)
{
    // floor, not a plain cast, so that -0.3 falls in cell -1 and the fraction stays within 0..1.
    int ix = static_cast<int>(std::floor(x));
    int iy = static_cast<int>(std::floor(y));
    float fx = x - ix;
    float fy = y - iy;
    float n00 = corner(ix, iy, fx, fy, period, seed);
    float n10 = corner(ix + 1, iy, fx - 1.0f, fy, period, seed);
    float n01 = corner(ix, iy + 1, fx, fy - 1.0f, period, seed);
    float n11 = corner(ix + 1, iy + 1, fx - 1.0f, fy - 1.0f, period, seed);
    float u = fade(fx);
    float v = fade(fy);
    float a = n00 + (n10 - n00) * u;
    float b = n01 + (n11 - n01) * u;
    // Plain gradient noise stays within about +-0.7; stretch it to about +-1.
    return (a + (b - a) * v) * 1.41f;
}

float fractalNoise(float x, float y, int period, int octaves, float gain, uint32_t seed)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    float frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // The period grows with the frequency, so with period 64 the octaves wrap at 64, 128 and
        // 256 scaled units, which are the same 64 units of x.
        sum += amplitude *
            gradientNoise(x * frequency, y * frequency, period * static_cast<int>(frequency),
                          seed + static_cast<uint32_t>(i) * 101u);
        total += amplitude;
        amplitude *= gain;
        frequency *= 2.0f;
    }
    return sum / total;
}

float ridgedNoise(float x, float y, int period, int octaves, uint32_t seed)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    float frequency = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        float n = 1.0f -
            std::fabs(gradientNoise(x * frequency, y * frequency, period * static_cast<int>(frequency),
                                    seed + static_cast<uint32_t>(i) * 131u));
        // Squaring narrows the crests: n = 1 stays 1 while 0.5 drops to 0.25.
        sum += amplitude * n * n;
        total += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum / total;
}

CellSample cellNoise(float x, float y, int period, uint32_t seed)
{
    int ix = static_cast<int>(std::floor(x));
    int iy = static_cast<int>(std::floor(y));
    CellSample result;
    result.nearest = 10.0f;
    result.second = 10.0f;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int cx = ix + dx;
            int cy = iy + dy;
            // The hash takes wrapped cells but the position below uses the unwrapped ones, so
            // distances stay right across the seam.
            uint32_t h = hash3(wrap(cx, period), wrap(cy, period), seed);
            float px = cx + (h & 1023u) / 1023.0f * 0.8f + 0.1f;
            float py = cy + ((h >> 10) & 1023u) / 1023.0f * 0.8f + 0.1f;
            float d = std::hypot(px - x, py - y);
            if (d < result.nearest) {
                result.second = result.nearest;
                result.nearest = d;
                result.id = h;
            } else if (d < result.second) {
                result.second = d;
            }
        }
    }
    return result;
}

Random::Random(uint64_t seed) : state(seed) {}

uint32_t Random::next()
{
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

float Random::uniform(float low, float high)
{
    return low + (high - low) * (next() / 4294967296.0f);
}

int Random::below(int count)
{
    // The count must be positive; results run from 0 to count - 1.
    return static_cast<int>(next() % static_cast<uint32_t>(count));
}
