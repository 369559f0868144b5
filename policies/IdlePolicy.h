#pragma once

#include "game/Policy.h"

// "idle": never plays a card; the other side's yardstick.
class IdlePolicy : public Policy {
public:
    int choose(const PlayerView& view) override;
};
