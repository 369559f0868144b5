#pragma once

#include <GL/glew.h>

class VertexBuffer;

// A non-indexed triangle list: positions at location 0, texture coordinates at 1, normals at 2.
class Model {
public:
    VertexBuffer* positions = nullptr;
    VertexBuffer* normals = nullptr;
    VertexBuffer* texcoords = nullptr;
    GLuint vertexArray = 0;
    // Drawn in this model's place where its unit stands small on screen (see FarModelChoice); null when it has none.
    // Made with this model by the asset file's loading step and, like it, kept for the whole run.
    const Model* farVersion = nullptr;

    Model(VertexBuffer* positions, VertexBuffer* texcoords, VertexBuffer* normals);
    // Number of vertices drawn (0 for an empty model).
    int vertexCount() const;
    // One bind and one glDrawArrays of all vertices.
    void draw() const;
};
