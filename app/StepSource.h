#pragma once

#include "game/ActionCode.h"

class World;

// One step of the rules: the match clock's time when it happens and the command carried out at it (an action code,
// NoCode for none), then a second one (a network step's blue command, red's being the first). The battle advances
// from the world's last step to this time.
struct Step {
    float time = 0.0f;
    int command = NoCode;
    int second = NoCode;
};

// Where a world's steps come from: the window's keys with the computer players, the runner's policies, a recording
// being replayed. World::playFrom asks for steps until the source has none for now.
class StepSource {
public:
    virtual ~StepSource() = default;
    // The next step to play on the world, or false when there is none now (paused, waiting, or at the end). A source
    // may read the world, and may do what the frame does before its command is known (measure the frame, fly the
    // camera), but never changes the rules' state.
    virtual bool next(World& world, Step& step) = 0;
};
