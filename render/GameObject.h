/*
 * Declares an object drawn in a single lit pass, with its two parts placed by their own matrices.
 */
#pragma once

#include "render/BaseGameObject.h"

class Shaderprogram;
class Texture;

// A lit, textured scene object.
class GameObject : public BaseGameObject {
public:
    glm::mat4 partMatrices[2] = {glm::mat4(0.0f), glm::mat4(0.0f)};
    // Initialised before the constructor body runs, which reads it to place the first part.
    glm::vec3 part1Offset = glm::vec3(0.3f, 0.5f, 0.0f);
    Shaderprogram* shader = nullptr;
    Texture* diffuse = nullptr;
    Texture* specular = nullptr;

    GameObject(std::vector<Model*>* parts, glm::vec3 position, Shaderprogram* shader, Texture* diffuse,
               Texture* specular, glm::mat4 transform);
    void draw(Camera* camera) override;
};
