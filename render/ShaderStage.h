#pragma once

#include <string>

#include <GL/glew.h>

// One compiled shader stage, read from a source file; discarded once its program is linked.
class ShaderStage {
public:
    GLuint id = 0;
    GLenum type = 0;

    // Reads and compiles the file as the given stage; false only when the file cannot be opened.
    // Prints "faild to load shader code" (no line break) for a missing file, and any compiler log.
    bool load(std::string path, GLenum stageType);
};
