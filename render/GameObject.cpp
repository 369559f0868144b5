#include "render/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include "render/Camera.h"

namespace {
// Where the second piece of a plain object rests, relative to its position.
const glm::vec3 kPart2Offset(-1.0f, 0.5f, 0.0f);
}  // namespace

GameObject::GameObject(std::vector<Model*>* partList, glm::vec3 startPosition, Shaderprogram* program,
                       Texture* diffuseMap, Texture* specularMap, glm::mat4 baseTransform)
    : shader(program), diffuse(diffuseMap), specular(specularMap)
{
    const glm::vec3 offsets[2] = {part1Offset, kPart2Offset};
    placeAtRest(partList, startPosition, baseTransform, offsets, partMatrices);
}

void GameObject::draw(Camera* camera)
{
    const glm::mat4 mvp = camera->viewProjection * model;
    glm::mat4 pieceMvps[2] = {glm::mat4(0.0f), glm::mat4(0.0f)};
    partMvps(camera->viewProjection, partMatrices, pieceMvps);
    // Plain objects are scenery seen close up: always their near models.
    drawLit(camera, mvp, shader, diffuse, specular, pieceMvps, false);
}
