// Renders the battlefield as the game shows it (tessellated ground with the sun's shadow map and
// a few outlined models on it) into a picture, to look at the shaders without playing.
// Run from the data folder: scene_shot [output.png] [width height]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/Camera.h"
#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "game/DesignFacts.h"
#include "render/BackfaceCelShader.h"
#include "render/CelShadedGameObject.h"
#include "render/GameObject.h"
#include "render/HeightMapTesselationShader.h"
#include "render/HiddenContext.h"
#include "render/Model.h"
#include "render/ModelLoader.h"
#include "render/ProgramBuilder.h"
#include "app/Renderer.h"
#include "render/Shaderprogram.h"
#include "render/ShadowMappingShader.h"
#include "render/SolidTexture.h"
#include "render/Texture.h"
#include "render/VertexBuffer.h"
#include "terrain/HeightGrid.h"
#include "terrain/TesselatedTerrain.h"

namespace {

const float kGridScale = 2.0f;
// Must be at least 2: the first frame is drawn but not timed, and the averages divide by the
// remaining kTimedFrames - 1.
const int kTimedFrames = 5;

// A picture from the data folder, or one colour when it is not there yet.
Texture* textureOr(const std::string& path, unsigned char r, unsigned char g, unsigned char b)
{
    // An id of 0 is taken to mean that the picture could not be loaded, and selects the plain
    // colour.
    Texture* texture = new Texture(dataPath(path));
    return texture->id != 0 ? texture : solidTexture(r, g, b);
}

// Builds a model from parallel lists, where normals[i] belongs to corners[i] and three corners in
// a row form a triangle. Texture coordinates are a flat projection along z that maps -1..1 to
// 0..1: a corner at x 0.5, y 1.8 gets (0.75, 1.4), so larger shapes run past 1.
Model* modelOf(const std::vector<glm::vec3>& corners, const std::vector<glm::vec3>& normals)
{
    std::vector<glm::vec2> texcoords;
    for (const glm::vec3& c : corners)
        texcoords.emplace_back(c.x * 0.5f + 0.5f, c.y * 0.5f + 0.5f);
    return new Model(new VertexBuffer(GL_ARRAY_BUFFER, corners, GL_STATIC_DRAW),
                     new VertexBuffer(texcoords, GL_STATIC_DRAW),
                     new VertexBuffer(GL_ARRAY_BUFFER, normals, GL_STATIC_DRAW));
}

// Cuts the sphere into 12 stacks of 20 slices, each patch two triangles, which makes 12 * 20 * 6 =
// 1440 corners. Slice 20 lies at the full turn and so closes the seam with slice 0.
Model* sphereModel(glm::vec3 centre, float radius)
{
    const int slices = 20;
    const int stacks = 12;
    const float pi = 3.14159265f;
    auto point = [&](int stack, int slice) {
        const float theta = pi * static_cast<float>(stack) / stacks;
        const float phi = 2.0f * pi * static_cast<float>(slice) / slices;
        return glm::vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    };
    std::vector<glm::vec3> corners;
    std::vector<glm::vec3> normals;
    for (int st = 0; st < stacks; ++st) {
        for (int sl = 0; sl < slices; ++sl) {
            const glm::vec3 a = point(st, sl), b = point(st + 1, sl), c = point(st + 1, sl + 1), d = point(st, sl + 1);
            // Both triangles run counter-clockwise seen from outside, which back-face culling
            // needs. In the top stack a and d meet at the pole, so the first triangle has no area;
            // in the bottom stack b and c meet and the second has none.
            for (const glm::vec3& p : {a, d, c, a, c, b}) {
                corners.push_back(centre + p * radius);
                // On a unit sphere the point is its own outward normal, so it is stored before the
                // radius and centre are applied.
                normals.push_back(p);
            }
        }
    }
    return modelOf(corners, normals);
}

Model* boxModel(glm::vec3 low, glm::vec3 high)
{
    std::vector<glm::vec3> corners;
    std::vector<glm::vec3> normals;
    // Each axis and side gives one face, 6 * 6 = 36 corners in all. Corners are repeated per face
    // so that each face keeps its own flat normal.
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            glm::vec3 n(0.0f);
            n[axis] = side == 0 ? -1.0f : 1.0f;
            // Taking the next two axes in cyclic order makes u cross v point along +axis, so quad
            // 0 to 3 runs counter-clockwise seen from the high side.
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            glm::vec3 quad[4];
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p(0.0f);
                p[axis] = side == 0 ? low[axis] : high[axis];
                p[u] = (k == 1 || k == 2) ? high[u] : low[u];
                p[v] = (k >= 2) ? high[v] : low[v];
                quad[k] = p;
            }
            // Counter-clockwise seen from outside.
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order) {
                // The low face is seen from the other direction, so its order is reversed: (4 - k)
                // % 4 turns 0, 1, 2, 3 into 0, 3, 2, 1.
                corners.push_back(side == 1 ? quad[k] : quad[(4 - k) % 4]);
                normals.push_back(n);
            }
        }
    }
    return modelOf(corners, normals);
}

// A model file from the data folder, or a stand-in shape when the file is not there yet.
Model* modelOr(const std::string& path, Model* standIn)
{
    Model* model = loadModel(dataPath(path));
    return model != nullptr && model->vertexCount() > 0 ? model : standIn;
}

// Expects rgba to hold width * height * 4 tightly packed bytes. DevIL picks the file format from
// the extension of path, so another extension saves another format.
bool savePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(static_cast<ILuint>(width), static_cast<ILuint>(height), 1, 4, IL_RGBA, IL_UNSIGNED_BYTE,
               const_cast<unsigned char*>(rgba.data()));
    // Without this DevIL refuses to save over an existing file, and a second run with the same
    // output name would fail.
    ilEnable(IL_FILE_OVERWRITE);
    const bool saved = ilSaveImage(path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string output = argc > 1 ? argv[1] : "scene_shot.png";
    // The size counts only when both numbers are given; with a width alone the picture stays 640
    // by 480.
    const int width = argc > 3 ? std::atoi(argv[2]) : 640;
    const int height = argc > 3 ? std::atoi(argv[3]) : 480;
    // The context has to exist before any texture, shader or buffer below is made, as each of
    // those needs a current OpenGL context.
    GLFWwindow* window = openHiddenContext(width, height, "scene_shot");
    if (window == nullptr) {
        std::fprintf(stderr, "scene_shot: no display or no 3.3 core context\n");
        return 1;
    }

    ScreenSize screen(width, height);
    Shaderprogram* lit = makeProgram<Shaderprogram>({{dataPath(DataFiles::litFragmentShader), GL_FRAGMENT_SHADER},
                                                     {dataPath(DataFiles::litVertexShader), GL_VERTEX_SHADER}});
    BackfaceCelShader* outline =
        makeProgram<BackfaceCelShader>({{dataPath(DataFiles::outlineFragmentShader), GL_FRAGMENT_SHADER},
                                        {dataPath(DataFiles::outlineVertexShader), GL_VERTEX_SHADER}});
    HeightMapTesselationShader* ground = makeProgram<HeightMapTesselationShader>(
        {{dataPath(DataFiles::tessellationVertexShader), GL_VERTEX_SHADER},
         {dataPath(DataFiles::tessellationControlShader), GL_TESS_CONTROL_SHADER},
         {dataPath(DataFiles::tessellationEvaluationShader), GL_TESS_EVALUATION_SHADER},
         {dataPath(DataFiles::tessellationFragmentShader), GL_FRAGMENT_SHADER}});
    ShadowMappingShader* depthOnly =
        makeProgram<ShadowMappingShader>({{dataPath(DataFiles::shadowFragmentShader), GL_FRAGMENT_SHADER},
                                          {dataPath(DataFiles::shadowVertexShader), GL_VERTEX_SHADER}});

    const std::vector<Texture*> surfaces = {new Texture(dataPath(DataFiles::stonePicture)),
                                            new Texture(dataPath(DataFiles::grassPicture)),
                                            new Texture(dataPath(DataFiles::grassPicture))};
    const glm::mat4 groundScale = glm::scale(glm::mat4(1.0f), glm::vec3(128.0f, 30.0f, 128.0f));
    // The drawn ground gets its own height file, scale and offset, while onGround below reads the
    // height grid with kGridScale. A change to one side alone can leave the models floating or
    // sunk.
    TesselatedTerrain terrain(dataPath(DataFiles::terrainHeights), ground, surfaces, glm::vec3(0.0f, -11.5f, 0.0f),
                              groundScale, &screen);

    // Units stand on the height grid, as in the game.
    const HeightGrid::Table grid = HeightGrid::read(dataPath(DataFiles::heightmap));
    auto onGround = [&grid](float x, float z) {
        return glm::vec3(x, HeightGrid::groundHeight(grid, kGridScale, x, z), z);
    };

    // The body must stay first, because the shadow pass draws part 0 alone. The four units are all
    // built from this one list.
    auto* footie = new std::vector<Model*>{
        modelOr(DataFiles::bodyModel, boxModel(glm::vec3(-0.5f, 0.0f, -0.4f), glm::vec3(0.5f, 1.8f, 0.4f))),
        modelOr(DataFiles::swordModel, boxModel(glm::vec3(-0.05f, 0.0f, -0.05f), glm::vec3(0.05f, 1.2f, 0.05f))),
        modelOr(DataFiles::shieldModel, boxModel(glm::vec3(-0.4f, 0.0f, -0.05f), glm::vec3(0.4f, 0.9f, 0.05f)))};
    auto* suzanne = new std::vector<Model*>{modelOr(DataFiles::suzanneModel, sphereModel(glm::vec3(0.0f), 1.0f))};
    auto* tree = new std::vector<Model*>{modelOr(DataFiles::treeModel, sphereModel(glm::vec3(0.0f, 2.5f, 0.0f), 1.5f))};
    Texture* red = textureOr(DataFiles::footiePicture, 200, 40, 40);
    Texture* redSpecular = textureOr(DataFiles::footieSpecular, 255, 255, 255);
    Texture* treeTexture = textureOr(DataFiles::treePicture, 40, 120, 40);
    Texture* treeSpecular = textureOr(DataFiles::treeSpecular, 20, 20, 20);

    const glm::mat4 big = glm::scale(glm::mat4(1.0f), glm::vec3(3.0f));
    std::vector<BaseGameObject*> objects;
    // Sets the units in a diagonal row, from x 52, z 38 for the first to x 70, z 53 for the last.
    for (int i = 0; i < 4; ++i) {
        auto* unit = new CelShadedGameObject(footie, onGround(52.0f + 6.0f * i, 38.0f + 5.0f * i), lit, outline, red,
                                             redSpecular, big);
        unit->setPart1Pose(glm::vec3(0.0f), glm::mat4(1.0f), glm::mat4(1.0f));
        unit->setPart2Pose(glm::vec3(0.0f), glm::mat4(1.0f), glm::mat4(1.0f));
        objects.push_back(unit);
    }
    objects.push_back(new CelShadedGameObject(suzanne, onGround(60.0f, 56.0f) + glm::vec3(0.0f, 3.0f, 0.0f), lit,
                                              outline, red, redSpecular, big));
    for (int i = 0; i < 3; ++i)
        objects.push_back(
            new GameObject(tree, onGround(70.0f + 5.0f * i, 28.0f + 3.0f * i), lit, treeTexture, treeSpecular, big));
    // The same tree model again, this time with the outline shader, so the picture shows it both
    // with and without an outline.
    objects.push_back(
        new CelShadedGameObject(tree, onGround(48.0f, 52.0f), lit, outline, treeTexture, treeSpecular, big));

    // The sun's depth map, as the renderer makes it.
    GLuint shadowFramebuffer = 0;
    GLuint shadowDepth = 0;
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    shadowDepth = Renderer::makeShadowDepthTexture(Renderer::shadowMapSize, Renderer::shadowMapSize, nullptr);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowDepth, 0);
    // This framebuffer has depth only, so colour output is switched off. The setting belongs to
    // the bound framebuffer and must therefore follow the bind above; the picture's framebuffer
    // keeps its own.
    glDrawBuffer(GL_NONE);
    Texture shadowMap;
    // Wraps the raw depth texture in a Texture, the type terrain.draw takes for its shadow map.
    shadowMap.id = shadowDepth;
    const glm::mat4 lightViewProjection = Renderer::lightMatrix();
    const glm::mat4 bias = Renderer::biasMatrix();

    // The picture is drawn into its own colour target, so a hidden window serves.
    GLuint frame = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    glGenFramebuffers(1, &frame);
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // Without a depth attachment the depth test would have no effect, and models would show
    // through hills according to draw order alone.
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);

    // A unit vector in the x-y plane: pitch 0 looks along +x and a negative pitch looks down. It
    // is added to the eye because the camera is given a point to look at.
    const glm::vec3 direction(std::cos(design::overviewPitch), std::sin(design::overviewPitch), 0.0f);
    Camera camera(design::overviewEye, design::overviewEye + direction, glm::vec3(0.0f, 1.0f, 0.0f), 45.0f, 4.0f / 3.0f,
                  0.1f, 100.0f);
    // SCENE_SHOT_EYE replaces the view with six comma-separated numbers, the eye and then the
    // point looked at, such as "50,20,40,60,0,40". If fewer than six can be read, the overview
    // camera stays.
    if (const char* eye = std::getenv("SCENE_SHOT_EYE")) {
        glm::vec3 e(0.0f), t(0.0f);
        if (std::sscanf(eye, "%f,%f,%f,%f,%f,%f", &e.x, &e.y, &e.z, &t.x, &t.y, &t.z) == 6)
            camera = Camera(e, t, glm::vec3(0.0f, 1.0f, 0.0f), 45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    }

    double shadowMs = 0.0;
    double groundMs = 0.0;
    double objectMs = 0.0;
    // Each pass repeats the whole picture, shadow map first because the ground reads it. The last
    // pass leaves the pixels that are saved.
    for (int f = 0; f < kTimedFrames; ++f) {
        auto start = std::chrono::steady_clock::now();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        // The shadow map and the picture differ in size, so each pass sets its own viewport after
        // binding its target.
        glViewport(0, 0, Renderer::shadowMapSize, Renderer::shadowMapSize);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // glUniformMatrix4fv writes to the program in use, so this has to come before the matrices
        // are set in the loop.
        depthOnly->use();
        for (BaseGameObject* object : objects) {
            const glm::mat4 depthMvp = lightViewProjection * object->model;
            glUniformMatrix4fv(depthOnly->depthMVPLocation, 1, GL_FALSE, glm::value_ptr(depthMvp));
            (*object->parts)[0]->draw();
        }
        // OpenGL queues its commands; waiting for them to finish makes the clock measure the
        // drawing and not just the calls. The two later waits do the same for their passes.
        glFinish();
        auto afterShadow = std::chrono::steady_clock::now();

        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        glViewport(0, 0, width, height);
        glClearColor(0.4f, 0.0f, 0.7f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The ground is drawn with both its sides, and culling is switched back on for the models
        // after it.
        glDisable(GL_CULL_FACE);
        // The bias goes in front of the light's matrix only here, where the map is looked up; the
        // pass that fills the map uses the light's matrix alone.
        terrain.draw(&camera, bias * lightViewProjection, &shadowMap);
        glEnable(GL_CULL_FACE);
        glFinish();
        auto afterGround = std::chrono::steady_clock::now();
        for (BaseGameObject* object : objects)
            object->draw(&camera);
        glFinish();
        auto afterObjects = std::chrono::steady_clock::now();
        // The first frame can include one-time work in the driver, so it is left out and four
        // frames are summed.
        if (f > 0) {
            shadowMs += std::chrono::duration<double, std::milli>(afterShadow - start).count();
            groundMs += std::chrono::duration<double, std::milli>(afterGround - afterShadow).count();
            objectMs += std::chrono::duration<double, std::milli>(afterObjects - afterGround).count();
        }
    }
    const double frames = kTimedFrames - 1;
    std::printf("%dx%d: shadow pass %.1f ms, terrain %.1f ms, objects %.1f ms per frame\n", width, height,
                shadowMs / frames, groundMs / frames, objectMs / frames);

    // The cast comes first so that the whole product is computed in size_t and not in int; 640 by
    // 480 needs 1,228,800 bytes.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame);
    // Asks for rows without padding, as savePng expects. Four-byte pixels fill such rows anyway,
    // but a three-byte format would depend on it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The clear colour's alpha is 0; the picture is meant to be seen opaque.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    if (!savePng(output, width, height, pixels)) {
        std::fprintf(stderr, "scene_shot: could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("wrote %s\n", output.c_str());
    glfwTerminate();
    return 0;
}
