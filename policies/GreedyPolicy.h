#pragma once

#include "game/Policy.h"

// "greedy": whenever a card is affordable, plays the most expensive affordable card (the topmost of equals).
class GreedyPolicy : public Policy {
public:
    int choose(const PlayerView& view) override;
};
