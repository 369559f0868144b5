#pragma once

#include "render/BaseShaderprogram.h"

// The outline pass of cel-shaded objects: enlarged back faces in one colour.
class BackfaceCelShader : public BaseShaderprogram {
public:
    GLint mvpLocation = -1;
    GLint backFaceColorLocation = -1;
    GLint offsetSizeBackfaceLocation = -1;

    void getUniformLocations() override;
};
