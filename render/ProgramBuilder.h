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

// What becomes of the stages once their program is linked.
enum class StageObjects {
    // Deleted in the order they were loaded: the program alone holds the compiled code.
    Deleted,
    // Left alive with their GL shader objects for the whole run (the screen picture program keeps its stages).
    Kept,
};

// Builds a program the one way every builder does: loads the stages in the order given (which only orders the
// messages), attaches them in pipeline order (vertex, tessellation control, tessellation evaluation, fragment),
// links, caches the uniform locations and then deletes or keeps the stages.
// Paths are full paths; a stage that fails to load or a failed link still leaves the program in place.
void buildProgram(BaseShaderprogram* program, const std::vector<ShaderSource>& sources,
                  StageObjects stages = StageObjects::Deleted);

// A new program of class Program, built by buildProgram.
template <class Program>
Program* makeProgram(const std::vector<ShaderSource>& sources, StageObjects stages = StageObjects::Deleted)
{
    Program* program = new Program();
    buildProgram(program, sources, stages);
    return program;
}
