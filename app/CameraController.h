#pragma once

#include <glm/glm.hpp>

struct GLFWwindow;
class Camera;
class InputSource;
class ScreenSize;

// Free-flight state; once per frame turns and moves the view and returns the frame's action code.
class CameraController {
public:
    glm::vec3 position = glm::vec3(0.0f, 0.0f, 5.0f);
    ScreenSize* screen = nullptr;
    float horizontalAngle = 3.14f;
    float verticalAngle = 0.0f;
    float speed = 7.0f;
    float mouseSpeed = 0.003f;
    double lastResetTime = 0.0;

    explicit CameraController(ScreenSize* screen);

    // Returns the frame's ActionCode (game/ActionCode.h).
    int handleInput(float dt, Camera* camera, GLFWwindow* window);
    int handleInput(float dt, Camera* camera, InputSource& input);

    // The overview from the next frame on, as X gives it, without X's cooldown (a network match starting).
    void showOverview();

private:
    // The eye above the battlefield; this frame's view direction looks straight along +x.
    void jumpToOverview(glm::vec3& direction);
};
