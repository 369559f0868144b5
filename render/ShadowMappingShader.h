#pragma once

#include "render/BaseShaderprogram.h"

// Depth-only drawing into the shadow map.
class ShadowMappingShader : public BaseShaderprogram {
public:
    GLint depthMVPLocation = -1;

    void getUniformLocations() override;
};
