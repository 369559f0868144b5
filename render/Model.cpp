/*
 * Ties three buffers to one vertex array at construction, so a draw needs only that array and a
 * count.
 */
#include "render/Model.h"

#include "render/AttributeLocations.h"
#include "render/VertexBuffer.h"

Model::Model(VertexBuffer* positionBuffer, VertexBuffer* texcoordBuffer, VertexBuffer* normalBuffer)
    : positions(positionBuffer), normals(normalBuffer), texcoords(texcoordBuffer)
{
    glGenVertexArrays(1, &vertexArray);
    // Comes before the attribute calls, since OpenGL records attributes in the bound vertex array.
    glBindVertexArray(vertexArray);
    positions->bindAsAttribute(attribute::position, 3);
    texcoords->bindAsAttribute(attribute::texcoord, 2);
    normals->bindAsAttribute(attribute::normal, 3);
    // The vertex array stays bound; whatever is built next binds its own.
}

int Model::vertexCount() const
{
    // Positions alone set the count, so the other buffers must be as long; two triangles give 6.
    return positions != nullptr ? positions->count : 0;
}

void Model::draw() const
{
    glBindVertexArray(vertexArray);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount());
    glBindVertexArray(0);
}
