#pragma once

#include <functional>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

class BaseGameObject;
class Camera;
class HealthBars;
class HeightMapTerrain;
class InterfaceInterface;
class ScreenSize;
class ShadowMappingShader;
class TesselatedTerrain;
class Texture;
class World;

// Draws one frame in fixed passes: sun shadow map, terrain, scene objects, projectiles, screen interface.
class Renderer {
public:
    Camera* camera = nullptr;
    HeightMapTerrain* heightmapMesh = nullptr;
    TesselatedTerrain* terrain = nullptr;
    // Drawn over the projectiles while shown (H); null draws none.
    HealthBars* healthBars = nullptr;
    std::vector<BaseGameObject*> objects;
    std::vector<InterfaceInterface*> layoutElements;
    ScreenSize* screen = nullptr;
    GLuint shadowFramebuffer = 0;
    GLuint shadowDepthTexture = 0;
    int shadowWidth = 2048;
    int shadowHeight = 2048;
    Texture* shadowMap = nullptr;
    ShadowMappingShader* shadowShader = nullptr;
    glm::mat4 lightViewProjection = glm::mat4(1.0f);
    // biasMatrix() x lightViewProjection, fixed with it at construction.
    glm::mat4 biasedLightViewProjection = glm::mat4(1.0f);

    // The passes of a frame, in drawing order.
    enum Pass { ShadowPass, TerrainPass, ScenePass, ProjectilePass, InterfacePass };
    // Called at the end of each pass when set; the frame benchmark times the passes with it. Unset in the game.
    std::function<void(Pass)> passFinished;

    Renderer(std::vector<BaseGameObject*> objects, std::vector<InterfaceInterface*> layoutElements, ScreenSize* screen);
    // Needs the context current and camera and terrain set.
    void drawFrame(World* world);

    // Width and height of the sun's depth map, in texels.
    static constexpr int shadowMapSize = 2048;

    // Maps clip coordinates -1..1 to shadow-map coordinates 0..1.
    static glm::mat4 biasMatrix();
    // The sun's fixed projection x view.
    static glm::mat4 lightMatrix();
    // A new depth texture as the shadow pass samples it: comparison mode, linear filtering, clamped edges; filled
    // from depths when given. Left bound to GL_TEXTURE_2D.
    static GLuint makeShadowDepthTexture(int width, int height, const float* depths);
    // Whether the scene pass draws an object at this position when culling: a sphere of radius 3 centred 0.5 below it.
    static bool passesCulling(const Camera& camera, const glm::vec3& position);

private:
    void shadowPass(const std::vector<BaseGameObject*>& sceneList);
    void drawSceneObjects(World* world, const std::vector<BaseGameObject*>& sceneList, bool culling);
    void finished(Pass pass) const;
};
