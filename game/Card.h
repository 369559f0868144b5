#pragma once

class BaseInterface;

// One card of a hand: it spawns unit kind `kind` for `cost` mana, and sits in slot `slot` of its team's column (1 the
// bottom slot, counted upwards). Kind, cost and slot are the rules' data; x, y and picture are where it is drawn, set
// only in a world with a screen (and 0, 0 and null in one without).
struct Card {
    // Left and bottom edge of the picture in window pixels.
    float x = 0.0f;
    float y = 0.0f;
    BaseInterface* picture = nullptr;
    int kind = 0;
    int cost = 0;
    int slot = 0;
};
