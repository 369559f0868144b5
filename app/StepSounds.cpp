/*
 * Passes each step's events to the battle's sounds once the step ends, given a camera.
 */
#include "app/StepSounds.h"

#include "app/World.h"
#include "audio/BattleSound.h"

StepSounds::StepSounds(BattleSound* battleSound) : sound(battleSound) {}

void StepSounds::stepEnded(const World& world)
{
    if (sound != nullptr && world.camera != nullptr)
        sound->frame(world.events, *world.camera, world.soundOn);
}
