#pragma once

#include <vector>

#include "render/BaseShaderprogram.h"

// Program of the heightmap terrain mesh; built and kept, never drawn with.
class HeightMapShaderprogram : public BaseShaderprogram {
public:
    int samplerCount = 0;
    std::vector<GLint> samplerLocations;
    GLint shadowMapLocation = -1;
    GLint mvpLocation = -1;
    GLint depthBiasMVPLocation = -1;
    GLint modelLocation = -1;
    GLint sunColorLocation = -1;
    GLint sunAmbientIntensityLocation = -1;
    GLint sunPositionLocation = -1;
    GLint invTModelLocation = -1;

    void getUniformLocations() override;
};
