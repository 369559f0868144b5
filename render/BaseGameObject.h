#pragma once

#include <vector>

#include <glm/glm.hpp>

class Camera;
class Model;
class Shaderprogram;
class Texture;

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

    // At most the body and two pieces are drawn; further models in the list are ignored.
    static constexpr int maxDrawnParts = 3;

protected:
    // T(offsetPosition) x transform: where a piece rests before any pose.
    glm::mat4 restMatrix(glm::vec3 offsetPosition) const;
    // What every constructor does: takes the parts, position and transform, rests the body at the position and each
    // piece the list holds at the position plus its offset (a missing piece keeps its matrix).
    void placeAtRest(std::vector<Model*>* partList, glm::vec3 startPosition, glm::mat4 baseTransform,
                     const glm::vec3 offsets[2], glm::mat4 partMatrices[2]);
    // viewProjection x each drawn piece's part matrix, once per draw for both the outline and the lit pass.
    void partMvps(const glm::mat4& viewProjection, const glm::mat4 partMatrices[2], glm::mat4 mvps[2]) const;
    // Draws the parts in order (each part's far version when far is true and it has one); before each piece,
    // mvpLocation receives its entry of partMvps.
    void drawParts(int mvpLocation, const glm::mat4 partMvps[2], bool far) const;
    // The lit pass: matrices, light, diffuse on unit 0, specular on the other units, then the parts (far as above).
    void drawLit(Camera* camera, const glm::mat4& mvp, Shaderprogram* shader, Texture* diffuse, Texture* specular,
                 const glm::mat4 partMvps[2], bool far) const;
};
