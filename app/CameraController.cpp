#include "app/CameraController.h"

#include <cmath>
#include <iostream>

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/Camera.h"
#include "render/Frustum.h"
#include "app/InputSource.h"
#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"

namespace {

// Deliberately not pi/2: the right vector has always been built with this value.
constexpr float kQuarterTurn = 1.57f;

// The overview jump: a fixed eye above the battlefield looking along +x and down.
const glm::vec3 kOverviewPosition = design::overviewEye;
const glm::vec3 kOverviewDirection(1.0f, 0.0f, 0.0f);
constexpr float kOverviewHorizontalAngle = design::overviewYaw;
constexpr float kOverviewVerticalAngle = design::overviewPitch;
// Seconds that must pass between two overview jumps.
constexpr double kOverviewCooldown = 1.0;

struct CommandKey {
    int key;
    int code;
};

// Tested in this order; a later tap in the same frame overwrites an earlier one.
// clang-format off
const CommandKey kCommandKeys[] = {
    {GLFW_KEY_1, FirstRedCardCode},     {GLFW_KEY_KP_1, FirstBlueCardCode},
    {GLFW_KEY_2, FirstRedCardCode + 1}, {GLFW_KEY_KP_2, FirstBlueCardCode + 1},
    {GLFW_KEY_3, FirstRedCardCode + 2}, {GLFW_KEY_KP_3, FirstBlueCardCode + 2},
    {GLFW_KEY_4, FirstRedCardCode + 3}, {GLFW_KEY_KP_4, FirstBlueCardCode + 3},
    {GLFW_KEY_5, RedKeyFiveCode},       {GLFW_KEY_KP_5, LastBlueCardCode},
    {GLFW_KEY_Y, RedExtraCode},         {GLFW_KEY_U, BlueExtraCode},
    {GLFW_KEY_F1, OverlayCode},         {GLFW_KEY_F2, F2Code},
    {GLFW_KEY_F, WireframeCode},        {GLFW_KEY_F3, WireframeCode},
    {GLFW_KEY_F4, SamplingCode},        {GLFW_KEY_F5, MipmapCode},
    {GLFW_KEY_F6, GodModeCode},         {GLFW_KEY_F8, CullingCode},
    {GLFW_KEY_F9, F9Code},              {GLFW_KEY_M, SoundCode},
    {GLFW_KEY_F7, BlueComputerCode},    {GLFW_KEY_F10, RedComputerCode},
    {GLFW_KEY_ENTER, NewMatchCode},     {GLFW_KEY_KP_ENTER, NewMatchCode},
};
// clang-format on

bool held(InputSource& input, int key)
{
    return input.key(key) == GLFW_PRESS;
}

}  // namespace

CameraController::CameraController(ScreenSize* screen) : screen(screen) {}

void CameraController::showOverview()
{
    glm::vec3 direction(0.0f);
    jumpToOverview(direction);
}

void CameraController::jumpToOverview(glm::vec3& direction)
{
    position = kOverviewPosition;
    direction = kOverviewDirection;
    horizontalAngle = kOverviewHorizontalAngle;
    verticalAngle = kOverviewVerticalAngle;
}

int CameraController::handleInput(float dt, Camera* camera, GLFWwindow* window)
{
    GlfwInput input(window);
    return handleInput(dt, camera, input);
}

int CameraController::handleInput(float dt, Camera* camera, InputSource& input)
{
    double cursorX = 0.0;
    double cursorY = 0.0;
    input.cursor(cursorX, cursorY);

    const int centreX = screen->width() / 2;
    const int centreY = screen->height() / 2;
    input.setCursor(centreX, centreY);

    // Cursor right of centre turns right, above centre tilts up; neither angle is limited.
    horizontalAngle += mouseSpeed * static_cast<float>(centreX - cursorX);
    verticalAngle += mouseSpeed * static_cast<float>(centreY - cursorY);

    const double h = horizontalAngle;
    const double v = verticalAngle;
    glm::vec3 direction(static_cast<float>(std::cos(v) * std::sin(h)), static_cast<float>(std::sin(v)),
                        static_cast<float>(std::cos(v) * std::cos(h)));
    const double sideAngle = horizontalAngle - kQuarterTurn;
    const glm::vec3 right(static_cast<float>(std::sin(sideAngle)), 0.0f, static_cast<float>(std::cos(sideAngle)));
    const glm::vec3 up = glm::cross(right, direction);

    if (held(input, GLFW_KEY_W)) {
        position += direction * dt * speed;
    }
    if (held(input, GLFW_KEY_S)) {
        position -= direction * dt * speed;
    }
    if (held(input, GLFW_KEY_D)) {
        position += right * dt * speed;
    }
    if (held(input, GLFW_KEY_A)) {
        position -= right * dt * speed;
    }
    if (held(input, GLFW_KEY_SPACE)) {
        position += up * dt * speed;
    }
    if (held(input, GLFW_KEY_LEFT_SHIFT)) {
        position -= up * dt * speed;
    }

    // The camera still holds last frame's eye: that is the position reported.
    if (input.tapped(GLFW_KEY_P)) {
        std::cout << "Position: " << camera->position.x << " " << camera->position.y << " " << camera->position.z
                  << std::endl;
        std::cout << verticalAngle;
    }

    int action = held(input, GLFW_KEY_C) ? ClearCode : NoCode;

    // A second tap within the cooldown is used up without effect.
    if (input.tapped(GLFW_KEY_X)) {
        if (input.time() > lastResetTime + kOverviewCooldown) {
            action = StartCode;
            lastResetTime = input.time();
            jumpToOverview(direction);
        }
    }

    for (const CommandKey& command : kCommandKeys) {
        if (input.tapped(command.key)) {
            action = command.code;
        }
    }

    // A new match shows the battlefield as X does, with no cooldown of its own.
    if (action == NewMatchCode)
        jumpToOverview(direction);

    camera->position = position;
    camera->view = glm::lookAt(position, position + direction, up);
    camera->frustum->setView(position, position + direction, up);
    camera->updateViewProjection();
    return action;
}
