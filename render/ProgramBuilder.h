#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>

class BaseShaderprogram;

// One shader source file and the stage it is compiled as.
struct ShaderSource {
    std::string path;
    GLenum type = GL_VERTEX_SHADER;
};

// Builds a program the one way every builder does: loads the stages in the order given (which only orders the
// messages), attaches them in pipeline order (vertex, tessellation control, tessellation evaluation, fragment),
// links, caches the uniform locations and deletes the stages in the order they were loaded.
// Paths are full paths; a stage that fails to load or a failed link still leaves the program in place.
void buildProgram(BaseShaderprogram* program, const std::vector<ShaderSource>& sources);
