/*
 * Looks up the terrain program's uniforms by name and keeps their locations, which are valid only
 * for the program as linked when asked.
 */
#include "render/HeightMapShaderprogram.h"

#include <string>

namespace {
// The three terrain layers gSampler0..2.
const int kTerrainSamplerCount = 3;
}  // namespace

void HeightMapShaderprogram::getUniformLocations()
{
    samplerCount = kTerrainSamplerCount;
    mvpLocation = glGetUniformLocation(program, "MVP");
    depthBiasMVPLocation = glGetUniformLocation(program, "DepthBiasMVP");
    modelLocation = glGetUniformLocation(program, "model");
    invTModelLocation = glGetUniformLocation(program, "invTModel");
    // Appended in order to a list that starts empty, so entry i belongs to gSampler i.
    for (int i = 0; i < samplerCount; ++i) {
        std::string name = "gSampler" + std::to_string(i);
        samplerLocations.push_back(glGetUniformLocation(program, name.c_str()));
    }
    shadowMapLocation = glGetUniformLocation(program, "shadowMap");
    // A GLSL struct has no location of its own, so its members are asked for one by one.
    sunColorLocation = glGetUniformLocation(program, "sunLight.vColor");
    sunAmbientIntensityLocation = glGetUniformLocation(program, "sunLight.fAmbientIntensity");
    sunPositionLocation = glGetUniformLocation(program, "sunLight.position");
}
