#pragma once

#include <vector>

#include <glm/glm.hpp>

class Camera;
class Model;

// Everything drawn in the 3D scene but the terrain: a body (part 0) and up to two attached pieces.
class BaseGameObject {
public:
    glm::mat4 transform = glm::mat4(1.0f);
    glm::mat4 model = glm::mat4(1.0f);
    glm::vec3 position = glm::vec3(0.0f);
    // Shared with every object of the same kind; owned by whoever made it.
    std::vector<Model*>* parts = nullptr;

    virtual ~BaseGameObject() = default;
    virtual void draw(Camera* camera) = 0;
    virtual void unusedVectorOperation(glm::vec3) {}
    virtual void unusedVectorOperation2(glm::vec3) {}

    // Moves the body; attached pieces are re-posed by their owner.
    void setPosition(glm::vec3 p);
    // Turns the body about the x axis, in radians.
    void setRotation(float angle);
};
