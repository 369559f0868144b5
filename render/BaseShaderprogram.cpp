/*
 * Carries a GL program through its stages: create, attachShader for each stage, link, then use.
 * Attaching needs the name that create stores, and a link takes in only the stages attached before
 * it.
 */
#include "render/BaseShaderprogram.h"

#include <cstdio>
#include <vector>

#include "render/ShaderStage.h"

void BaseShaderprogram::create()
{
    program = glCreateProgram();
}

void BaseShaderprogram::attachShader(ShaderStage* stage)
{
    glAttachShader(program, stage->id);
}

void BaseShaderprogram::link()
{
    glLinkProgram(program);

    // A failed link is only reported; the program stays in use and draws nothing useful.
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0) {
        // One zero byte more than GL reports keeps the text terminated for printf.
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        std::printf("%s\n", log.data());
    }
}

void BaseShaderprogram::use()
{
    glUseProgram(program);
}

GLuint BaseShaderprogram::programId()
{
    return program;
}
