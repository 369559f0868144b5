#pragma once

#include <cstdint>

#include "game/Policy.h"
#include "game/SeededRandom.h"

// "random": whenever a card is affordable, plays one of the affordable cards, each as likely.
class RandomPolicy : public Policy {
public:
    explicit RandomPolicy(std::uint32_t seed) : random(seed) {}
    int choose(const PlayerView& view) override;

private:
    SeededRandom random;
};
