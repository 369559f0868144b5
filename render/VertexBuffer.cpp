/*
 * Copies a list of vectors into a new GL buffer and later connects it to a shader input. Both
 * constructors leave the buffer bound to its target.
 */
#include "render/VertexBuffer.h"

VertexBuffer::VertexBuffer(GLenum bufferTarget, std::vector<glm::vec3> vectors, GLenum usage)
    : target(bufferTarget), count(static_cast<int>(vectors.size()))
{
    glGenBuffers(1, &id);
    glBindBuffer(target, id);
    glBufferData(target, static_cast<GLsizeiptr>(vectors.size() * sizeof(glm::vec3)), vectors.data(), usage);
}

VertexBuffer::VertexBuffer(std::vector<glm::vec2> vectors, GLenum usage)
    : target(GL_ARRAY_BUFFER), count(static_cast<int>(vectors.size()))
{
    glGenBuffers(1, &id);
    glBindBuffer(target, id);
    glBufferData(target, static_cast<GLsizeiptr>(vectors.size() * sizeof(glm::vec2)), vectors.data(), usage);
}

void VertexBuffer::bindAsAttribute(GLuint location, GLint components) const
{
    glEnableVertexAttribArray(location);
    // glVertexAttribPointer takes whichever buffer is bound to GL_ARRAY_BUFFER at the call, so
    // this has to come before it.
    glBindBuffer(GL_ARRAY_BUFFER, id);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}
