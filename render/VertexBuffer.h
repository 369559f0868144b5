#pragma once

#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

// One vertex stream in a GL buffer, uploaded once.
class VertexBuffer {
public:
    GLuint id = 0;
    GLenum target = GL_ARRAY_BUFFER;
    // Number of vectors: what draws pass to glDrawArrays.
    int count = 0;

    VertexBuffer(GLenum target, std::vector<glm::vec3> vectors, GLenum usage);
    VertexBuffer(std::vector<glm::vec2> vectors, GLenum usage);

    // Feeds this buffer, tightly packed floats of `components` each, to the bound vertex array's input `location`.
    void bindAsAttribute(GLuint location, GLint components) const;
};
