#pragma once

#include <glm/glm.hpp>

#include "render/Plane.h"

// The camera's view volume as six planes, rebuilt from eye, target and up every frame.
class Frustum {
public:
    enum Result { Outside, Intersecting, Inside };
    enum PlaneIndex { Top = 0, Bottom, Left, Right, Near, Far };

    Plane planes[6];
    glm::vec3 corners[8] = {};
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float aspectRatio = 0.0f;
    float fieldOfView = 0.0f;
    float tanHalfFov = 0.0f;
    float nearHalfWidth = 0.0f;
    float nearHalfHeight = 0.0f;
    float farHalfWidth = 0.0f;
    float farHalfHeight = 0.0f;

    // Field of view in degrees.
    Frustum(float fieldOfView, float aspectRatio, float nearDistance, float farDistance);
    void setView(glm::vec3 eye, glm::vec3 target, glm::vec3 up);
    // Outside as soon as one plane has the centre more than radius behind it.
    Result sphereTest(glm::vec3 centre, float radius) const;
};
