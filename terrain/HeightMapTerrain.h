#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "terrain/HeightPicture.h"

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

    // What build makes of a picture before anything goes to the graphics card.
    struct Prepared {
        HeightPicture::Heights heights;
        // Empty unless the heights were read and are at least 2 by 2.
        Grid grid;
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
    // Takes the picture's mesh from the prefetch (HeightMeshPrefetch) or prepares it here, and uploads it; a picture
    // that cannot be read, is too large or is smaller than 2 by 2 gives none.
    void build(std::string path);

    // Reads the picture's heights (HeightPicture, as the ground the units walk on does) and builds their mesh,
    // printing only what HeightPicture::read prints. DevIL must have been initialised. No GL.
    static Prepared prepare(const std::string& path);

    // The mesh of a byte table of rows x columns (row 0 first); both must be at least 2. No GL.
    static Grid buildGrid(const std::vector<unsigned char>& heights, int rows, int columns);
    // Number of strip indices of a rows x columns grid, restart values included.
    static int indexCount(int rows, int columns);
};
