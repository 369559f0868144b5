#pragma once

#include <glm/glm.hpp>

class Frustum;

// The matrices every draw uses, the eye position and the view frustum.
class Camera {
public:
    Frustum* frustum = nullptr;
    glm::mat4 viewProjection = glm::mat4(1.0f);
    glm::mat4 view = glm::mat4(1.0f);
    glm::mat4 projection = glm::mat4(1.0f);
    glm::vec3 position = glm::vec3(0.0f);
    // Pixels of screen height the view fills, for drawing small units with their far models; 0 keeps every model near.
    int screenHeight = 0;

    // Field of view in degrees.
    Camera(glm::vec3 eye, glm::vec3 target, glm::vec3 up, float fieldOfView, float aspectRatio, float nearDistance,
           float farDistance);
    void updateViewProjection();
};
