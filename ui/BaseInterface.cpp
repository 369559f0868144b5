#include "ui/BaseInterface.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "base/ScreenSize.h"
#include "render/QuadMesh.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"

BaseInterface::BaseInterface(QuadMesh* quad, float originX, float originY, Shaderprogram* program, Texture* picture,
                             glm::mat4 transform, ScreenSize* screenSize)
    : mesh(quad),
      screen(screenSize),
      x(originX),
      y(originY),
      texture(picture),
      baseTransform(transform),
      shader(program)
{
    // Window pixels, origin at the lower left; the window size never changes after start-up.
    const float width = static_cast<float>(screen->width());
    const float height = static_cast<float>(screen->height());
    projection = glm::ortho(0.0f, width, 0.0f, height, -1.0f, 1.0f);

    if (shader != nullptr)
        texSamplerLocation = glGetUniformLocation(shader->programId(), "texSampler");

    model = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 0.0f)) * baseTransform;
}

void BaseInterface::draw()
{
    // Elements built without GL (rules tests) have nothing to draw with.
    if (shader == nullptr || mesh == nullptr)
        return;

    glm::mat4 mvp = projection * model;
    shader->use();
    glUniformMatrix4fv(shader->locations[Shaderprogram::MvpMatrix], 1, GL_FALSE, glm::value_ptr(mvp));
    glUniform1i(texSamplerLocation, 0);

    // A picture that failed to load has id 0 and draws black.
    GLuint textureId = texture != nullptr ? texture->id : 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureId);

    glBindVertexArray(mesh->vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, mesh->positions != nullptr ? mesh->positions->count : 0);
    glBindVertexArray(0);
}

void BaseInterface::setPosition(float newX, float newY)
{
    x = newX;
    y = newY;
    // The translation comes after baseTransform, so a scaled picture grows from its origin.
    model = glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 0.0f)) * baseTransform;
}
