#pragma once

#include <glm/glm.hpp>

// A plane with a unit normal pointing into the view volume; normal·p + offset is the signed distance of p.
class Plane {
public:
    glm::vec3 normal = glm::vec3(0.0f);
    float offset = 0.0f;
    glm::vec3 points[3] = {glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f)};

    // The plane through three points; the normal is (p2 - p1) x (p3 - p1), normalised.
    void setPoints(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3);
    float distance(const glm::vec3& p) const { return glm::dot(normal, p) + offset; }
};
