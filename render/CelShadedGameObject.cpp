/*
 * Draws an object in two passes that share one set of part matrices: a black shell made of back
 * faces, then the lit surface over it. The constructor hands the part offsets and matrices to
 * placeAtRest, and the two pose setters overwrite one matrix each. draw multiplies those matrices
 * by the camera's viewProjection, so a pose has to be set before the draw that should show it.
 */
#include "render/CelShadedGameObject.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "render/BackfaceCelShader.h"
#include "render/FarModelChoice.h"

namespace {
const glm::vec3 kOutlineColour(0.0f, 0.0f, 0.0f);
// How far, in model units, the outline shell stands out of the surface.
const float kOutlineWidth = 0.1f;
}  // namespace

CelShadedGameObject::CelShadedGameObject(std::vector<Model*>* partList, glm::vec3 startPosition, Shaderprogram* program,
                                         BackfaceCelShader* outlineProgram, Texture* diffuseMap, Texture* specularMap,
                                         glm::mat4 baseTransform)
    : shader(program), outlineShader(outlineProgram), diffuse(diffuseMap), specular(specularMap)
{
    placeAtRest(partList, startPosition, baseTransform, partOffsets, partMatrices);
}

void CelShadedGameObject::draw(Camera* camera)
{
    const glm::mat4 mvp = camera->viewProjection * model;
    glm::mat4 pieceMvps[2] = {glm::mat4(0.0f), glm::mat4(0.0f)};
    partMvps(camera->viewProjection, partMatrices, pieceMvps);
    // Chosen once for both passes, so the outline and the lit surface agree on near or far models.
    const bool far = FarModelChoice::drawsFar(glm::distance(camera->position, position), camera->screenHeight);

    // Only the enlarged back faces are drawn, so they show as a rim once the lit pass covers the rest.
    glCullFace(GL_FRONT);
    outlineShader->use();
    glUniformMatrix4fv(outlineShader->mvpLocation, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform3fv(outlineShader->backFaceColorLocation, 1, glm::value_ptr(kOutlineColour));
    glUniform1f(outlineShader->offsetSizeBackfaceLocation, kOutlineWidth);
    drawParts(outlineShader->mvpLocation, pieceMvps, far);
    // The lit pass needs front faces, which would stay culled if this were not put back first.
    glCullFace(GL_BACK);

    drawLit(camera, mvp, shader, diffuse, specular, pieceMvps, far);
}

void CelShadedGameObject::setPart1Pose(glm::vec3 displacement, glm::mat4 pieceRotation, glm::mat4 heading)
{
    // Read from right to left: the piece turns about its own origin, moves to its offset, swings
    // with the heading and lands at position. With position (10, 0, 5), offset plus displacement
    // (1, 2, 0) and a heading of 90 degrees about Y, the piece's origin lands at (10, 2, 4). The
    // position is baked in, so a moved object needs its poses set again.
    partMatrices[0] = glm::translate(glm::mat4(1.0f), position) * heading *
        glm::translate(glm::mat4(1.0f), partOffsets[0] + displacement) * pieceRotation * transform;
}

void CelShadedGameObject::setPart2Pose(glm::vec3 displacement, glm::mat4 pieceRotation, glm::mat4 heading)
{
    partMatrices[1] = glm::translate(glm::mat4(1.0f), position) * heading *
        glm::translate(glm::mat4(1.0f), partOffsets[1] + displacement) * pieceRotation * transform;
}
