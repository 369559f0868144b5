#pragma once

#include "render/BaseShaderprogram.h"

// Lit, textured models; also the program class of screen pictures and text.
class Shaderprogram : public BaseShaderprogram {
public:
    // Roles of the entries of locations.
    enum Location {
        DiffuseSampler = 0,
        SpecularSampler = 1,
        MvpMatrix = 2,
        ViewPosition = 5,
        ModelMatrix = 6,
        InvTModelMatrix = 7,
        Shininess = 11,
        SunAmbientColor = 12,
        SunPosition = 13,
        SunAmbientIntensity = 14,
        SunDiffuse = 15,
    };

    // The first textureCount entries of locations are samplers bound to units 0, 1, ...
    int textureCount = 0;
    GLint locations[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    void getUniformLocations() override;
    // Uploads the sun and material constants; the program must be in use.
    void setLightAndMaterial();
};
