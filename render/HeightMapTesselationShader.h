/*
 * Declares the uniform locations of the tessellated terrain program, filled by one override of the
 * base class's lookup.
 */
#pragma once

#include <vector>

#include "render/BaseShaderprogram.h"

// Program of the tessellated terrain.
class HeightMapTesselationShader : public BaseShaderprogram {
public:
    GLint mvpLocation = -1;
    int samplerCount = 0;
    // Empty until getUniformLocations has run, then samplerCount entries, indexed by the number in
    // the sampler's name.
    std::vector<GLint> samplerLocations;
    GLint shadowMapLocation = -1;
    GLint depthBiasMVPLocation = -1;
    GLint terrainLocation = -1;
    GLint lodFactorLocation = -1;
    GLint screenSizeLocation = -1;
    GLint sunColorLocation = -1;
    GLint sunAmbientIntensityLocation = -1;
    GLint sunPositionLocation = -1;
    GLint modelMatrixLocation = -1;
    GLint camPositionLocation = -1;

    void getUniformLocations() override;
};
