#include "game/SeededRandom.h"

int SeededRandom::next()
{
    return static_cast<int>(engine() >> 1);
}

int SeededRandom::below(int n)
{
    // The remainder's slight bias towards small values is of no account for choosing among a few cards.
    return n > 0 ? next() % n : 0;
}

std::uint32_t SeededRandom::derive(std::uint64_t seed, std::uint32_t stream)
{
    // SplitMix64's finaliser: neighbouring seeds and streams give unrelated values.
    std::uint64_t z = seed + 0x9e3779b97f4a7c15ULL * (static_cast<std::uint64_t>(stream) + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 32);
}
