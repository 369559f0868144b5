#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

class HeightMapShaderprogram;
class Texture;
class VertexBuffer;

// A heightmap picture as an indexed triangle-strip mesh in the unit cube: one vertex per pixel,
// x and z from 0 to 1 across the picture, y the pixel's height 0..1. Built once and kept.
class HeightMapTerrain {
public:
    // The mesh data built from a picture, before it goes to the graphics card.
    struct Grid {
        std::vector<glm::vec3> positions;
        std::vector<glm::vec2> texcoords;
        std::vector<glm::vec3> normals;
        // Strips of row pairs, separated by restartIndex = rows * columns.
        std::vector<GLuint> indices;
        GLuint restartIndex = 0;
    };

    HeightMapShaderprogram* shader = nullptr;
    std::vector<Texture*> textures;
    glm::mat4 model = glm::mat4(1.0f);
    int rows = 0;
    int columns = 0;
    glm::mat4 scale = glm::mat4(1.0f);
    // Null (and vao, indexBuffer 0) when the picture gave no mesh.
    VertexBuffer* positions = nullptr;
    VertexBuffer* texcoords = nullptr;
    VertexBuffer* normals = nullptr;
    GLuint vao = 0;
    GLuint indexBuffer = 0;

    HeightMapTerrain(std::string path, HeightMapShaderprogram* shader, std::vector<Texture*> textures,
                     glm::vec3 position, glm::mat4 scale);
    // Reads the picture's heights (HeightPicture, as the ground the units walk on does) and uploads the mesh; a
    // picture that cannot be read, is too large or is smaller than 2 by 2 gives none.
    void build(std::string path);

    // The mesh of a byte table of rows x columns (row 0 first); both must be at least 2. No GL.
    static Grid buildGrid(const std::vector<unsigned char>& heights, int rows, int columns);
    // Number of strip indices of a rows x columns grid, restart values included.
    static int indexCount(int rows, int columns);
};
