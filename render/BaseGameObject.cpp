/*
 * Poses a body with its attached pieces and draws them through OpenGL. placeAtRest sets the base
 * transform that the later setters build on; when drawing, partMvps prepares the pieces' matrices
 * and drawLit hands them to drawParts. Part 0 is the body, so the matrices of part k lie at index
 * k - 1 of the two-element arrays.
 */
#include "render/BaseGameObject.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "render/FarModelChoice.h"
#include "render/Model.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"

namespace {

const glm::vec3 kRotationAxis(1.0f, 0.0f, 0.0f);

GLuint textureName(const Texture* texture)
{
    // Binding name 0 clears the unit, so a missing texture does not leave the previous object's
    // bound.
    return texture != nullptr ? texture->id : 0;
}

}  // namespace

void BaseGameObject::setPosition(glm::vec3 p)
{
    position = p;
    // Built from transform alone, so a turn made by setRotation is gone after a move and has to be
    // set again.
    model = glm::translate(glm::mat4(1.0f), p) * transform;
}

void BaseGameObject::setRotation(float angle)
{
    // Applied from right to left: transform, turn, move. The turn is therefore about the object's
    // own origin, not the world's.
    model = glm::translate(glm::mat4(1.0f), position) * glm::rotate(glm::mat4(1.0f), angle, kRotationAxis) * transform;
}

glm::mat4 BaseGameObject::restMatrix(glm::vec3 offsetPosition) const
{
    return glm::translate(glm::mat4(1.0f), offsetPosition) * transform;
}

void BaseGameObject::placeAtRest(std::vector<Model*>* partList, glm::vec3 startPosition, glm::mat4 baseTransform,
                                 const glm::vec3 offsets[2], glm::mat4 partMatrices[2])
{
    parts = partList;
    position = startPosition;
    transform = baseTransform;
    model = restMatrix(position);
    const size_t partCount = parts != nullptr ? parts->size() : 0;
    // Piece 0 is part 1, so it needs a list of at least two; with exactly two, partMatrices[1] is
    // left alone.
    for (size_t piece = 0; piece < 2; ++piece)
        if (partCount >= piece + 2)
            partMatrices[piece] = restMatrix(position + offsets[piece]);
}

void BaseGameObject::partMvps(const glm::mat4& viewProjection, const glm::mat4 partMatrices[2], glm::mat4 mvps[2]) const
{
    const int count = parts != nullptr ? static_cast<int>(parts->size()) : 0;
    for (int k = 1; k < count && k < maxDrawnParts; ++k)
        mvps[k - 1] = viewProjection * partMatrices[k - 1];
}

void BaseGameObject::drawParts(int mvpLocation, const glm::mat4 partMvps[2], bool far) const
{
    if (parts == nullptr)
        return;
    const int count = static_cast<int>(parts->size());
    for (int k = 0; k < count && k < maxDrawnParts; ++k) {
        const Model* part = FarModelChoice::pick((*parts)[k], far);
        if (part != nullptr && part->vertexCount() > 0)
            part->draw();
        // The body's MVP must already be set by the caller. The upload follows part k even when
        // that part was not drawn, so the next piece still gets its own matrix: with three parts,
        // k = 0 and 1 upload entries 0 and 1, and k = 2 uploads nothing.
        if (k + 1 < count && k + 1 < maxDrawnParts)
            glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, glm::value_ptr(partMvps[k]));
    }
}

void BaseGameObject::drawLit(Camera* camera, const glm::mat4& mvp, Shaderprogram* shader, Texture* diffuse,
                             Texture* specular, const glm::mat4 partMvps[2], bool far) const
{
    // The glUniform calls below act on the program in use, so this comes first.
    shader->use();
    // Pieces are lit with the body's matrices; only their MVP changes.
    const glm::mat3 invTModel = glm::mat3(glm::transpose(glm::inverse(model)));
    glUniformMatrix4fv(shader->locations[Shaderprogram::MvpMatrix], 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(shader->locations[Shaderprogram::ModelMatrix], 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(shader->locations[Shaderprogram::InvTModelMatrix], 1, GL_FALSE, glm::value_ptr(invTModel));
    glUniform3fv(shader->locations[Shaderprogram::ViewPosition], 1, glm::value_ptr(camera->position));
    shader->setLightAndMaterial();

    const int locationCount = static_cast<int>(sizeof(shader->locations) / sizeof(shader->locations[0]));
    // Sampler i is set through locations[i] and reads unit i; the second bound keeps a large
    // textureCount inside the array.
    for (int i = 0; i < shader->textureCount && i < locationCount; ++i) {
        glUniform1i(shader->locations[i], i);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, textureName(i == 0 ? diffuse : specular));
    }

    drawParts(shader->locations[Shaderprogram::MvpMatrix], partMvps, far);
}
