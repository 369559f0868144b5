#pragma once

class PlayerView;

// A player that chooses action codes from what it sees: the runner's players, and the game's computer opponent.
// A policy is made for one team and one match (PolicyRegistry::create) and asked once in each frame in which its
// team may act. Policies live in policies/, one per file pair, each registering itself there.
class Policy {
public:
    virtual ~Policy() = default;
    // The frame's action code (game/ActionCode.h): one of the view's team's card codes (PlayerView::playCode), or
    // NoCode to wait. It must depend only on the view and the policy's own state and seed.
    virtual int choose(const PlayerView& view) = 0;
};
