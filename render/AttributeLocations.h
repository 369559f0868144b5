#pragma once

#include <GL/glew.h>

// The vertex inputs' locations, as the shaders' layout qualifiers number them.
namespace attribute {
const GLuint position = 0;
const GLuint texcoord = 1;
const GLuint normal = 2;
const GLuint colour = 3;
}  // namespace attribute
