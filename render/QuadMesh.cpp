#include "render/QuadMesh.h"

#include <vector>

#include <glm/glm.hpp>

#include "render/AttributeLocations.h"
#include "render/VertexBuffer.h"

QuadMesh::QuadMesh(VertexBuffer* positionBuffer, VertexBuffer* texcoordBuffer)
    : positions(positionBuffer), texcoords(texcoordBuffer)
{
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    positions->bindAsAttribute(attribute::position, 2);
    texcoords->bindAsAttribute(attribute::texcoord, 2);
    // The vertex array stays bound; whatever is built next binds its own.
}

QuadMesh* QuadMesh::rectangle(float w, float h)
{
    // Two triangles sharing the diagonal from (0, 0) to (w, h).
    std::vector<glm::vec2> corners = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, 0.0f}, {0.0f, h}, {w, h}};
    std::vector<glm::vec2> uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    VertexBuffer* positionBuffer = new VertexBuffer(corners, GL_STATIC_DRAW);
    VertexBuffer* texcoordBuffer = new VertexBuffer(uvs, GL_STATIC_DRAW);
    return new QuadMesh(positionBuffer, texcoordBuffer);
}
