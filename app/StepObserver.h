#pragma once

struct Step;
class World;

// Told of every step a world plays, in the order the observers were added to World::observers: the recorder, the
// battle's sounds, a runner's counters. An observer reads the world and never changes the rules' state.
class StepObserver {
public:
    virtual ~StepObserver() = default;
    // The step is about to be carried out: its events are empty and nothing of it has happened yet.
    virtual void stepStarts(const World& world, const Step& step)
    {
        (void)world;
        (void)step;
    }
    // The step was carried out; World::events holds what happened in it, in order.
    virtual void stepEnded(const World& world) { (void)world; }
};
