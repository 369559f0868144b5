#pragma once

#include "game/DesignFacts.h"
#include "render/BaseGameObject.h"

class Shaderprogram;
class BackfaceCelShader;
class Texture;

// A lit object with a dark outline drawn from its enlarged back faces.
class CelShadedGameObject : public BaseGameObject {
public:
    Shaderprogram* shader = nullptr;
    BackfaceCelShader* outlineShader = nullptr;
    glm::mat4 partMatrices[2] = {glm::mat4(0.0f), glm::mat4(0.0f)};
    glm::vec3 partOffsets[2] = {design::partOffsets[0], design::partOffsets[1]};
    Texture* diffuse = nullptr;
    Texture* specular = nullptr;

    CelShadedGameObject(std::vector<Model*>* parts, glm::vec3 position, Shaderprogram* shader,
                        BackfaceCelShader* outlineShader, Texture* diffuse, Texture* specular, glm::mat4 transform);
    void draw(Camera* camera) override;

    // Part matrix = T(position) x heading x T(offset + displacement) x pieceRotation x transform.
    void setPart1Pose(glm::vec3 displacement, glm::mat4 pieceRotation, glm::mat4 heading);
    void setPart2Pose(glm::vec3 displacement, glm::mat4 pieceRotation, glm::mat4 heading);
};
