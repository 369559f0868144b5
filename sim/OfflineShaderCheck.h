#pragma once

#include <string>
#include <vector>

// Compiles and links a shader program without a display, with Khronos' reference compiler (glslang), the way a GL
// driver reads the sources: the checker's stand-in for the game's shader compiler.
class OfflineShaderCheck {
public:
    enum class Stage { Vertex, TessControl, TessEvaluation, Fragment };

    // One source of a program: the data path as the modder wrote it, the file's path on disk and its stage.
    struct Source {
        std::string dataPath;
        std::string path;
        Stage stage = Stage::Vertex;
    };

    // Every error of compiling each source and of linking them, one line each: "<data path> line <n>: <what>" for a
    // source's own errors (n is the compiler's line), "<data path>: link: <what>" for the program's. Sources that
    // cannot be opened are left to the caller, which reports them already.
    static std::vector<std::string> errors(const std::vector<Source>& sources);
};
