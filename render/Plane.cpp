#include "render/Plane.h"

void Plane::setPoints(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3)
{
    points[0] = p1;
    points[1] = p2;
    points[2] = p3;
    // The winding of the three points decides which side the normal faces.
    normal = glm::normalize(glm::cross(p2 - p1, p3 - p1));
    offset = -glm::dot(normal, p1);
}
