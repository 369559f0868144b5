#pragma once

#include <GL/glew.h>

class ShaderStage;

// A linked GL program; each subclass looks up its own uniform locations once after linking.
class BaseShaderprogram {
public:
    GLuint program = 0;

    virtual ~BaseShaderprogram() = default;
    virtual void create();
    virtual void attachShader(ShaderStage* stage);
    // Links and prints the linker log when there is one.
    virtual void link();
    virtual void use();
    // Must run exactly once, right after link.
    virtual void getUniformLocations() = 0;
    virtual GLuint programId();
};
