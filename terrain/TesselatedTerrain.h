#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

class Camera;
class HeightMapTesselationShader;
class ScreenSize;
class Texture;

// The terrain the player sees: a flat grid of 50 by 50 four-corner patches over the unit square,
// cut finer near the camera and lifted by a height texture on the graphics card.
class TesselatedTerrain {
public:
    static constexpr int patchesPerSide = 50;
    static constexpr int verticesPerPatch = 4;

    ScreenSize* screen = nullptr;
    HeightMapTesselationShader* shader = nullptr;
    Texture* heightTexture = nullptr;
    std::vector<Texture*> textures;
    glm::mat4 model = glm::mat4(1.0f);
    GLuint vao = 0;
    int patchCount = 0;

    TesselatedTerrain(std::string path, HeightMapTesselationShader* shader, std::vector<Texture*> textures,
                      glm::vec3 position, glm::mat4 scale, ScreenSize* screen);
    void build();
    // Surface textures on units 0..2, the height texture on 3, the shadow map on 4.
    void draw(Camera* camera, glm::mat4 depthBias, Texture* shadowMap);

    // The 10000 patch corners, patch (a, c) at 50 * a + c: (a+1, c+1), (a+1, c), (a, c+1), (a, c) times 0.02. No GL.
    static std::vector<glm::vec3> patchVertices();
};
