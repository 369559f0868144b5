#pragma once

#include <GL/glew.h>

class VertexBuffer;

// A screen-space mesh: pixel positions at location 0, texture coordinates at 1.
class QuadMesh {
public:
    GLuint vertexArray = 0;
    VertexBuffer* positions = nullptr;
    VertexBuffer* texcoords = nullptr;

    QuadMesh(VertexBuffer* positions, VertexBuffer* texcoords);
    // A quad of w by h pixels from the origin, texture coordinate (0, 0) at its lower left.
    static QuadMesh* rectangle(float w, float h);
};
