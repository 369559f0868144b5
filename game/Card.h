#pragma once

class BaseInterface;

// One card of a hand: a picture at (x, y) in window pixels that spawns unit kind `kind` for `cost` mana.
struct Card {
    float x = 0.0f;
    float y = 0.0f;
    BaseInterface* picture = nullptr;
    int kind = 0;
    int cost = 0;
};
