/*
 * Fetches the uniform locations of the tessellated terrain program in one go, so that drawing need
 * not look names up again. The program must already be linked, and linking it again calls for a
 * new lookup.
 */
#include "render/HeightMapTesselationShader.h"

#include <string>

namespace {
// The three terrain layers gSampler0..2.
const int kTerrainSamplerCount = 3;
}  // namespace

void HeightMapTesselationShader::getUniformLocations()
{
    samplerCount = kTerrainSamplerCount;
    // GL answers -1 for a name that is not an active uniform, and setting location -1 is silently
    // ignored.
    mvpLocation = glGetUniformLocation(program, "MVP");
    terrainLocation = glGetUniformLocation(program, "terrain");
    lodFactorLocation = glGetUniformLocation(program, "lod_factor");
    screenSizeLocation = glGetUniformLocation(program, "screen_size");
    sunColorLocation = glGetUniformLocation(program, "sunLight.vColor");
    sunAmbientIntensityLocation = glGetUniformLocation(program, "sunLight.fAmbientIntensity");
    sunPositionLocation = glGetUniformLocation(program, "sunLight.position");
    camPositionLocation = glGetUniformLocation(program, "camPosition");
    modelMatrixLocation = glGetUniformLocation(program, "modelMatrix");
    // The names are built as gSampler0, gSampler1 and gSampler2, and must match the shader's
    // spelling exactly.
    for (int i = 0; i < samplerCount; ++i) {
        std::string name = "gSampler" + std::to_string(i);
        samplerLocations.push_back(glGetUniformLocation(program, name.c_str()));
    }
    shadowMapLocation = glGetUniformLocation(program, "shadowMap");
    depthBiasMVPLocation = glGetUniformLocation(program, "DepthBiasMVP");
}
