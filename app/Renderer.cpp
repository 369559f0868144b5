/*
 * Draws a frame by filling a depth map from the light, then painting the window with terrain,
 * scene objects, projectiles, health bars and the interface. The constructor needs a current GL
 * context: it makes the depth texture and fixes the light's matrices once, and drawFrame() refills
 * that texture before the terrain samples it. The passes share GL state, so each relies on the
 * framebuffer, viewport, depth test and face culling set before it. One scene list per frame
 * serves both the shadow and the scene pass.
 */
#include "app/Renderer.h"

#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "ui/HealthBars.h"
#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "render/Frustum.h"
#include "app/World.h"
#include "render/BaseGameObject.h"
#include "render/FarModelChoice.h"
#include "render/Model.h"
#include "render/ProgramBuilder.h"
#include "render/ShadowMappingShader.h"
#include "render/Texture.h"
#include "base/ScreenSize.h"
#include "terrain/TesselatedTerrain.h"
#include "ui/InterfaceInterface.h"

namespace {

const glm::vec3 LightEye(30.0f, 40.0f, 30.0f);
const glm::vec3 LightTarget(0.0f, 0.0f, 0.0f);
const glm::vec3 LightUp(0.0f, 1.0f, 0.0f);
const float LightBoxHalfSize = 100.0f;
const float CullingRadius = 3.0f;
const float CullingCentreDrop = 0.5f;

}  // namespace

glm::mat4 Renderer::biasMatrix()
{
    // GLM takes the values column by column, so the last four are the translation: -1 becomes -1 *
    // 0.5 + 0.5 = 0, and 1 becomes 1.
    return glm::mat4(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f);
}

glm::mat4 Renderer::lightMatrix()
{
    glm::mat4 view = glm::lookAt(LightEye, LightTarget, LightUp);
    // The box is centred on the eye, and its negative near plane takes in what lies behind the eye
    // too. The target is about 58.3 units ahead, which leaves some 41.7 units of depth beyond it.
    // Across, 200 units over 2048 texels make a texel about 0.1 unit wide.
    glm::mat4 projection = glm::ortho(-LightBoxHalfSize, LightBoxHalfSize, -LightBoxHalfSize, LightBoxHalfSize,
                                      -LightBoxHalfSize, LightBoxHalfSize);
    return projection * view;
}

GLuint Renderer::makeShadowDepthTexture(int width, int height, const float* depths)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Comparison mode turns the terrain's "shadowMap" into a shadow sampler.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup passes where its reference depth is less than the stored one, that is, where the
    // point is nearer the light than the recorded caster.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LESS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

bool Renderer::passesCulling(const Camera& camera, const glm::vec3& position)
{
    // An object at height 2 is tested as a sphere from -1.5 to 4.5. One that merely touches the
    // frustum still counts as visible.
    glm::vec3 centre = position - glm::vec3(0.0f, CullingCentreDrop, 0.0f);
    return camera.frustum->sphereTest(centre, CullingRadius) != Frustum::Outside;
}

Renderer::Renderer(std::vector<BaseGameObject*> sceneryObjects, std::vector<InterfaceInterface*> layout,
                   ScreenSize* screenSize)
    : objects(std::move(sceneryObjects)), layoutElements(std::move(layout)), screen(screenSize)
{
    shadowWidth = shadowMapSize;
    shadowHeight = shadowMapSize;

    shadowShader = new ShadowMappingShader();
    buildProgram(shadowShader,
                 {{dataPath(DataFiles::shadowFragmentShader), GL_FRAGMENT_SHADER},
                  {dataPath(DataFiles::shadowVertexShader), GL_VERTEX_SHADER}});

    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    shadowDepthTexture = makeShadowDepthTexture(shadowWidth, shadowHeight, nullptr);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowDepthTexture, 0);
    // The framebuffer has a depth attachment only, so colour output is switched off.
    glDrawBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::printf("Faild to create Shadowmap Framebuffer");
        std::fflush(stdout);
    }

    lightViewProjection = lightMatrix();
    biasedLightViewProjection = biasMatrix() * lightViewProjection;
    // Wraps the same GL texture rather than a copy, so what shadowPass() renders is what the
    // terrain receives.
    shadowMap = new Texture();
    shadowMap->id = shadowDepthTexture;
}

// Leaves its own framebuffer and viewport set, which drawFrame() must replace before drawing to
// the window. Frustum culling is not applied here, since an object out of view can still throw a
// shadow into it.
void Renderer::shadowPass(const std::vector<BaseGameObject*>& sceneList)
{
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, shadowWidth, shadowHeight);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shadowShader->use();

    // Only bodies cast shadows: attached pieces, projectiles and the terrain do not.
    auto castShadow = [this](BaseGameObject* object) {
        if (object == nullptr || object->parts == nullptr || object->parts->empty() ||
            object->parts->front() == nullptr)
            return;
        glm::mat4 depthMVP = lightViewProjection * object->model;
        glUniformMatrix4fv(shadowShader->depthMVPLocation, 1, GL_FALSE, glm::value_ptr(depthMVP));
        // A unit drawn far on screen casts its far body's shadow.
        const bool far = camera != nullptr &&
            FarModelChoice::drawsFar(glm::distance(camera->position, object->position), camera->screenHeight);
        // The choice goes by distance to the viewer's camera, not to the light, so that shadow and
        // body match; without a camera the near model is used.
        FarModelChoice::pick(object->parts->front(), far)->draw();
    };
    for (BaseGameObject* object : objects)
        castShadow(object);
    for (BaseGameObject* object : sceneList)
        castShadow(object);
}

// The camera must be set when culling is on. Null entries are skipped and enter neither count.
void Renderer::drawSceneObjects(World* world, const std::vector<BaseGameObject*>& sceneList, bool culling)
{
    int drawn = 0;
    int culled = 0;
    auto drawOne = [&](BaseGameObject* object) {
        if (object == nullptr)
            return;
        if (culling && !passesCulling(*camera, object->position)) {
            ++culled;
            return;
        }
        if (culling)
            ++drawn;
        object->draw(camera);
    };
    for (BaseGameObject* object : objects)
        drawOne(object);
    for (BaseGameObject* object : sceneList)
        drawOne(object);
    // Without culling the overlay keeps showing the counts of the last culled frame.
    if (culling) {
        world->drawnCount = drawn;
        world->culledCount = culled;
    }
}

void Renderer::finished(Pass pass) const
{
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (passFinished)
        passFinished(pass);
}

void Renderer::drawFrame(World* world)
{
    // The interface pass of the previous frame left the depth test off; both the shadow and the
    // window passes need it.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    const bool culling = world->frustumCulling;
    const std::vector<BaseGameObject*> sceneList = world->sceneObjects();

    shadowPass(sceneList);
    finished(ShadowPass);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The viewport still has the shadow map's size here and must go back to the window's.
    glViewport(0, 0, screen->width(), screen->height());
    // The window's depth buffer shares its words with a stencil nothing uses: clearing both writes whole words, where a
    // depth-only clear must keep the stencil bits (on llvmpipe a second pass over the buffer, 5 ms at 1280 by 720).
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Set after the clear: the first frame stays black, every later clear is the game's purple.
    glClearColor(0.4f, 0.0f, 0.7f, 0.0f);

    // The terrain is seen from below at the map's edges, so it is drawn without face culling.
    glDisable(GL_CULL_FACE);
    if (terrain != nullptr)
        terrain->draw(camera, biasedLightViewProjection, shadowMap);
    glEnable(GL_CULL_FACE);
    finished(TerrainPass);

    drawSceneObjects(world, sceneList, culling);
    finished(ScenePass);

    for (auto* projectileDrawable : world->projectileObjects())
        if (projectileDrawable != nullptr)
            projectileDrawable->draw(camera);
    finished(ProjectilePass);

    // This comes after the projectile pass is reported, so a hook that times passes counts the
    // health bars towards the interface.
    if (healthBars != nullptr && healthBars->shown && camera != nullptr)
        healthBars->draw(world->units, *camera);

    // Without the depth test, drawing order alone decides what is on top: the world's elements
    // cover the layout's where they overlap.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (InterfaceInterface* element : layoutElements)
        if (element != nullptr)
            element->draw();
    for (auto* element : world->interfaceElements())
        if (element != nullptr)
            element->draw();
    // Blending must not carry over into the next frame's shadow and terrain passes.
    glDisable(GL_BLEND);
    finished(InterfacePass);
}
