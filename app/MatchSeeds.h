#pragma once

#include <cstdint>
#include <memory>

#include "game/RandomSource.h"
#include "game/SeededRandom.h"

// The random source of a network match's world: each match draws from its own seed, set when the step that starts
// the match is played; before the first match it gives 0.
class MatchSeeds : public RandomSource {
public:
    void reseed(std::uint32_t seed) { current = std::make_unique<SeededRandom>(seed); }
    void clear() { current.reset(); }
    int next() override { return current != nullptr ? current->next() : 0; }

private:
    std::unique_ptr<SeededRandom> current;
};
