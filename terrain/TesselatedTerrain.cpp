/*
 * Draws the terrain as a flat grid of patches whose relief is added on the graphics card.
 * Construction loads the height texture, places the unit square in the world and uploads the patch
 * corners once; each draw then sets the uniforms and textures anew and submits the same corners.
 * Both need a current GL context, and the vertex array made by the build step is what links the
 * two.
 */
#include "terrain/TesselatedTerrain.h"

#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "base/ScreenSize.h"
#include "render/AttributeLocations.h"
#include "render/HeightMapTesselationShader.h"
#include "render/Texture.h"

namespace {

// Side of one patch in the unit square; coordinates are index * step, never a division.
const float kPatchStep = 0.02f;
const float kLodFactor = 200.0f;
const glm::vec3 kSunColour(1.0f, 1.0f, 1.0f);
const float kSunAmbientIntensity = 0.25f;
const glm::vec3 kSunPosition(30.0f, 40.0f, 30.0f);
// With three surface samplers on units 0 to 2 this unit is free, and the shadow map goes to 4.
// Another sampler count has to be checked against this number, since a fourth sampler would also
// claim unit 3.
const int kHeightTextureUnit = 3;

GLuint textureName(const Texture* texture)
{
    return texture != nullptr ? texture->id : 0;
}

}  // namespace

// The shader, screen and surface textures are kept as plain pointers, so they must outlive the
// terrain's draws; the height texture is created here.
TesselatedTerrain::TesselatedTerrain(std::string path, HeightMapTesselationShader* program,
                                     std::vector<Texture*> textureList, glm::vec3 position, glm::mat4 scale,
                                     ScreenSize* screenSize)
{
    model = glm::mat4(1.0f);
    heightTexture = new Texture(path);
    shader = program;
    screen = screenSize;
    textures = textureList;
    // The scale applies first and the position is added unscaled: with a scale of 100 and a
    // position of 10, the corner at x = 1 lands at 110.
    model = glm::translate(glm::mat4(1.0f), position) * scale;
    build();
}

std::vector<glm::vec3> TesselatedTerrain::patchVertices()
{
    std::vector<glm::vec3> vertices;
    vertices.reserve(static_cast<size_t>(patchesPerSide * patchesPerSide * verticesPerPatch));
    for (int a = 0; a < patchesPerSide; ++a) {
        for (int c = 0; c < patchesPerSide; ++c) {
            // Neighbouring patches compute a shared edge from the same product, so it is bit for
            // bit equal: patch 4 ends and patch 5 starts at 5 * 0.02. Adding up steps instead
            // could open cracks.
            const float x0 = static_cast<float>(a) * kPatchStep;
            const float x1 = static_cast<float>(a + 1) * kPatchStep;
            const float z0 = static_cast<float>(c) * kPatchStep;
            const float z1 = static_cast<float>(c + 1) * kPatchStep;
            // The corners run in a zigzag, not around the square. Shaders receive them by their
            // place in the patch, so this order must not change alone.
            vertices.emplace_back(x1, 0.0f, z1);
            vertices.emplace_back(x1, 0.0f, z0);
            vertices.emplace_back(x0, 0.0f, z1);
            vertices.emplace_back(x0, 0.0f, z0);
        }
    }
    return vertices;
}

void TesselatedTerrain::build()
{
    const std::vector<glm::vec3> vertices = patchVertices();
    patchCount = patchesPerSide * patchesPerSide;

    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec3)), vertices.data(),
                 GL_STATIC_DRAW);

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glEnableVertexAttribArray(attribute::position);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Records the buffer bound at this moment in the vertex array, which is why draw needs only
    // vao. Stride 0 means tightly packed positions.
    glVertexAttribPointer(attribute::position, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

void TesselatedTerrain::draw(Camera* camera, glm::mat4 depthBias, Texture* shadowMap)
{
    // Has to precede the glUniform calls, which act on the program in use.
    shader->use();
    const glm::mat4 mvp = camera->viewProjection * model;
    const glm::mat4 depthBiasMvp = depthBias * model;
    const glm::vec2 screenSize(static_cast<float>(screen->width()), static_cast<float>(screen->height()));
    glUniformMatrix4fv(shader->mvpLocation, 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(shader->depthBiasMVPLocation, 1, GL_FALSE, glm::value_ptr(depthBiasMvp));
    glUniform1f(shader->lodFactorLocation, kLodFactor);
    glUniform3fv(shader->sunColorLocation, 1, glm::value_ptr(kSunColour));
    glUniform1f(shader->sunAmbientIntensityLocation, kSunAmbientIntensity);
    glUniform3fv(shader->sunPositionLocation, 1, glm::value_ptr(kSunPosition));
    glUniform2fv(shader->screenSizeLocation, 1, glm::value_ptr(screenSize));
    glUniform3fv(shader->camPositionLocation, 1, glm::value_ptr(camera->position));
    glUniformMatrix4fv(shader->modelMatrixLocation, 1, GL_FALSE, glm::value_ptr(model));

    // A surface slot without a texture samples black rather than reading past the list.
    const int samplerCount = shader->samplerCount;
    // Runs over the shader's samplers, not the texture list, so a unit without a texture is
    // cleared of what an earlier draw left there: with 3 samplers and 2 textures, unit 2 gets 0.
    for (int i = 0; i < samplerCount; ++i) {
        // Location -1 makes glUniform1i do nothing, without a GL error.
        const GLint location = i < static_cast<int>(shader->samplerLocations.size()) ? shader->samplerLocations[i] : -1;
        glUniform1i(location, i);
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindTexture(GL_TEXTURE_2D, i < static_cast<int>(textures.size()) ? textureName(textures[i]) : 0);
    }

    // The extra 1 leaves out the height texture's unit: 3 samplers give unit 4.
    const int shadowUnit = samplerCount + 1;
    glUniform1i(shader->shadowMapLocation, shadowUnit);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(shadowUnit));
    glBindTexture(GL_TEXTURE_2D, textureName(shadowMap));

    glUniform1i(shader->terrainLocation, kHeightTextureUnit);
    glActiveTexture(GL_TEXTURE0 + kHeightTextureUnit);
    glBindTexture(GL_TEXTURE_2D, textureName(heightTexture));

    glBindVertexArray(vao);
    // The patch size is context state that other drawing may change, and GL starts with 3, so it
    // is set before each draw.
    glPatchParameteri(GL_PATCH_VERTICES, verticesPerPatch);
    // Counts vertices, not patches: 2500 * 4 = 10000.
    glDrawArrays(GL_PATCHES, 0, patchCount * verticesPerPatch);
    glBindVertexArray(0);
}
