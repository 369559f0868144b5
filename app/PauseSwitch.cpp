#include "app/PauseSwitch.h"

#include <GLFW/glfw3.h>

#include "app/CameraController.h"
#include "app/KeyboardSteps.h"
#include "app/World.h"

PauseSwitch::PauseSwitch(InputSource& source) : scripted(&source) {}

bool PauseSwitch::next(World& world, Step& step)
{
    if (scripted != nullptr) {
        input = scripted;
    } else {
        window = GlfwInput(world.window);
        input = &window;
    }
    const double now = input->time();
    // Both keys are read every frame, so that a tap of either is used up in the frame it came in.
    const bool pauseKey = input->tapped(GLFW_KEY_B);
    const bool laptopLess = input->tapped(GLFW_KEY_PAUSE);
    if (pauseKey || laptopLess)
        isPaused = !isPaused;
    if (status != nullptr)
        *status = isPaused ? pausedLine : "";

    const double frame = clockSeen ? now - lastClock : 0.0;
    lastClock = now;
    clockSeen = true;
    if (!isPaused) {
        KeyboardSteps keys(*this);
        return keys.next(world, step);
    }

    // The frame is measured against the rules' last step as if it followed it, then flies the camera; its command
    // is dropped.
    leftOut += frame;
    const float dt = world.measureFrame(world.lastFrameTime + static_cast<float>(frame));
    world.cameraController->handleInput(dt, world.camera, *this);
    return false;
}

int PauseSwitch::key(int glfwKey)
{
    return input->key(glfwKey);
}

void PauseSwitch::cursor(double& x, double& y)
{
    input->cursor(x, y);
}

void PauseSwitch::setCursor(double x, double y)
{
    input->setCursor(x, y);
}

double PauseSwitch::time()
{
    return input->time() - leftOut;
}
