#pragma once

#include "app/StepSource.h"

class InputSource;

// The window's steps: one per drawn frame, at the clock's time, carrying the frame's key command or else a card of a
// team the computer plays (World::frameCommand). Reading it measures the frame and flies the camera, as a frame does.
class KeyboardSteps : public StepSource {
public:
    // Keys, cursor and clock from the world's GLFW window.
    KeyboardSteps() = default;
    // Keys, cursor and clock from a scripted source; not owned.
    explicit KeyboardSteps(InputSource& input);

    bool next(World& world, Step& step) override;

private:
    InputSource* input = nullptr;
};
