/*
 * Builds the view, projection and culling frustum once from the same eye, target and lens values,
 * then stores their product for drawing.
 */
#include "render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "render/Frustum.h"

Camera::Camera(glm::vec3 eye, glm::vec3 target, glm::vec3 up, float fieldOfView, float aspectRatio, float nearDistance,
               float farDistance)
{
    position = eye;
    view = glm::lookAt(eye, target, up);
    // The projection and the culling frustum describe the same volume.
    projection = glm::perspective(glm::radians(fieldOfView), aspectRatio, nearDistance, farDistance);
    frustum = new Frustum(fieldOfView, aspectRatio, nearDistance, farDistance);
    frustum->setView(eye, target, up);
    updateViewProjection();
}

void Camera::updateViewProjection()
{
    // The view applies first, then the projection. Changing either matrix reaches viewProjection
    // through this call, which leaves position and frustum as they were.
    viewProjection = projection * view;
}
