#pragma once

#include "app/StepObserver.h"

class BattleSound;

// The battle heard step by step: each step's events go to the battle's sounds, heard from the world's camera, while
// the world's sound switch is on.
class StepSounds : public StepObserver {
public:
    // The sounds are not owned; null hears nothing.
    explicit StepSounds(BattleSound* sound);

    void stepEnded(const World& world) override;

private:
    BattleSound* sound = nullptr;
};
