/*
 * Keeps the uniform locations of the lit model program in a table indexed by role, and sends the
 * constant sun and material values through it. getUniformLocations has to run first, on a linked
 * program: until then the entries are -1, and GL ignores an upload to location -1 without an
 * error.
 */
#include "render/Shaderprogram.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {
// The fixed sun and material of every lit model.
const glm::vec3 kSunAmbientColor(1.0f, 1.0f, 1.0f);
const glm::vec3 kSunDiffuse(1.0f, 1.0f, 1.0f);
const float kSunAmbientIntensity = 0.25f;
const glm::vec3 kSunPosition(60.0f, 80.0f, 60.0f);
const float kMaterialShininess = 0.5f;
// Diffuse and specular maps.
const int kSamplerCount = 2;
}  // namespace

void Shaderprogram::getUniformLocations()
{
    locations[MvpMatrix] = glGetUniformLocation(program, "MVP");
    locations[ModelMatrix] = glGetUniformLocation(program, "model");
    locations[ViewPosition] = glGetUniformLocation(program, "viewPos");
    locations[SunAmbientColor] = glGetUniformLocation(program, "sunLight.ambientColor");
    locations[SunDiffuse] = glGetUniformLocation(program, "sunLight.diffuse");
    locations[SunAmbientIntensity] = glGetUniformLocation(program, "sunLight.fAmbientIntensity");
    locations[SunPosition] = glGetUniformLocation(program, "sunLight.position");
    locations[DiffuseSampler] = glGetUniformLocation(program, "material.diffuse");
    locations[SpecularSampler] = glGetUniformLocation(program, "material.specular");
    locations[Shininess] = glGetUniformLocation(program, "material.shininess");
    locations[InvTModelMatrix] = glGetUniformLocation(program, "invTModel");
    // Entries 0 and 1 of locations are the samplers, as DiffuseSampler = 0 and SpecularSampler = 1
    // say; a third one would need entry 2, which MvpMatrix holds.
    textureCount = kSamplerCount;
}

void Shaderprogram::setLightAndMaterial()
{
    glUniform3fv(locations[SunAmbientColor], 1, glm::value_ptr(kSunAmbientColor));
    glUniform3fv(locations[SunDiffuse], 1, glm::value_ptr(kSunDiffuse));
    glUniform1f(locations[SunAmbientIntensity], kSunAmbientIntensity);
    glUniform3fv(locations[SunPosition], 1, glm::value_ptr(kSunPosition));
    glUniform1f(locations[Shininess], kMaterialShininess);
}
