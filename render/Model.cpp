#include "render/Model.h"

#include "render/VertexBuffer.h"

namespace {

const GLuint positionLocation = 0;
const GLuint texcoordLocation = 1;
const GLuint normalLocation = 2;

void bindStream(GLuint location, const VertexBuffer* buffer, GLint components)
{
    glEnableVertexAttribArray(location);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->id);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, 0, nullptr);
}

}  // namespace

Model::Model(VertexBuffer* positionBuffer, VertexBuffer* texcoordBuffer, VertexBuffer* normalBuffer)
    : positions(positionBuffer), normals(normalBuffer), texcoords(texcoordBuffer)
{
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    bindStream(positionLocation, positions, 3);
    bindStream(texcoordLocation, texcoords, 2);
    bindStream(normalLocation, normals, 3);
    // The vertex array stays bound; whatever is built next binds its own.
}

int Model::vertexCount() const
{
    return positions != nullptr ? positions->count : 0;
}

void Model::draw() const
{
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount());
    glBindVertexArray(0);
}
