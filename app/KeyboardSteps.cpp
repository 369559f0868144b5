/*
 * Makes one step out of each drawn frame: one clock reading gives both the step's time and the
 * frame's length, which moves the camera while its keys are read.
 */
#include "app/KeyboardSteps.h"

#include <GLFW/glfw3.h>

#include "app/CameraController.h"
#include "app/InputSource.h"
#include "app/World.h"

KeyboardSteps::KeyboardSteps(InputSource& scripted) : input(&scripted) {}

bool KeyboardSteps::next(World& world, Step& step)
{
    const float t = static_cast<float>(input != nullptr ? input->time() : glfwGetTime());
    const float dt = world.measureFrame(t);
    const int code = input != nullptr ? world.cameraController->handleInput(dt, world.camera, *input)
                                      : world.cameraController->handleInput(dt, world.camera, world.window);
    step.time = t;
    // Comes after the key read, since the world needs this frame's code.
    step.command = world.frameCommand(code);
    return true;
}
