#pragma once

#include <GL/glew.h>
#include <glm/glm.hpp>

// One rasterised glyph of the font.
struct Character {
    GLuint textureId = 0;
    glm::ivec2 size = glm::ivec2(0);
    glm::ivec2 bearing = glm::ivec2(0);
    unsigned int advance = 0;
};
