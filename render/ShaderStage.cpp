#include "render/ShaderStage.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "base/DataPath.h"

bool ShaderStage::load(std::string path, GLenum stageType)
{
    // The shader object exists even when its file is missing, so it can still be attached and deleted.
    id = glCreateShader(stageType);

    std::ifstream file(nativePath(path));
    if (!file.is_open()) {
        std::fputs("faild to load shader code", stdout);
        return false;
    }

    // Each line is preceded by a line feed, so a last line without a terminator is kept.
    std::string source;
    std::string line;
    while (std::getline(file, line)) {
        source += '\n';
        source += line;
    }
    file.close();

    const char* text = source.c_str();
    glShaderSource(id, 1, &text, nullptr);
    glCompileShader(id);

    GLint compiled = GL_FALSE;
    glGetShaderiv(id, GL_COMPILE_STATUS, &compiled);
    GLint logLength = 0;
    glGetShaderiv(id, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        glGetShaderInfoLog(id, logLength, nullptr, log.data());
        std::printf("%s\n", log.data());
    }

    type = stageType;
    return true;
}
