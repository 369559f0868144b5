// Start-up cost: the time from process start to the first frame shown, step by step.
// The tool opens the game's window and repeats the game's scene setup step by step with the same calls in the
// same order, timing each, then draws and shows the first frame. With --whole it times the game's own loadScene
// in one piece instead, to check that the steps add up to the real thing.
// Run from the data folder under a display: bench_startup [--whole]
// Prints "step<TAB>name<TAB>category<TAB>milliseconds<TAB>resident megabytes after the step" lines, then the total and
// the process's peak resident memory.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <glm/gtc/matrix_transform.hpp>
#include <time.h>
#include <unistd.h>

#include "app/Application.h"
#include "app/Camera.h"
#include "app/DataPath.h"
#include "app/ScreenSize.h"
#include "app/World.h"
#include "assets/AssetConfig.h"
#include "bench/ProcessFigures.h"
#include "render/BackfaceCelShader.h"
#include "render/CelShadedGameObject.h"
#include "render/GameObject.h"
#include "render/HeightMapShaderprogram.h"
#include "render/HeightMapTesselationShader.h"
#include "render/Model.h"
#include "render/ModelLoader.h"
#include "render/Renderer.h"
#include "render/ShaderStage.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "terrain/HeightMapTerrain.h"
#include "terrain/TesselatedTerrain.h"
#include "ui/BaseInterface.h"
#include "ui/Text.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StepTimer {
    Clock::time_point last = Clock::now();

    // Prints the time since the previous mark as one step of the given category.
    void mark(const char* step, const char* category)
    {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        std::printf("step\t%s\t%s\t%.2f\t%.1f\n", step, category, ms, ProcessFigures::residentMegabytes());
        last = now;
    }
};

struct StageSource {
    const char* path;
    GLenum type;
};

// The same build as the game's scene setup: load in the order given, attach in pipeline order, link, drop stages.
void buildProgram(BaseShaderprogram* program, const std::string& directory, const std::vector<StageSource>& sources,
                  const std::vector<int>& attachOrder)
{
    std::vector<ShaderStage*> stages;
    for (const StageSource& source : sources) {
        ShaderStage* stage = new ShaderStage();
        stage->load(directory + nativePath(source.path), source.type);
        stages.push_back(stage);
    }
    program->create();
    for (int index : attachOrder)
        program->attachShader(stages[index]);
    program->link();
    program->getUniformLocations();
    for (ShaderStage* stage : stages) {
        glDeleteShader(stage->id);
        delete stage;
    }
}

glm::mat4 terrainScale()
{
    glm::mat4 scale(1.0f);
    scale[0] *= 128.0f;
    scale[1] *= 30.0f;
    scale[2] *= 128.0f;
    return scale;
}

Texture* picture(const std::string& path)
{
    Texture* texture = new Texture();
    texture->load(path);
    return texture;
}

// The World constructor's loading, one step at a time.
World* buildWorld(ScreenSize* screen, const std::string& directory, StepTimer& timer)
{
    World* world = new World(screen, World::NoLoading{});
    world->loadHeightGrid(directory + nativePath("\\base\\Heightmap.bmp"));
    world->gridScale = 2.0f;
    timer.mark("world: height grid", "height grid");

    world->redWinsTexture = picture(directory + nativePath("\\Texture\\Red Wins.png"));
    world->blueWinsTexture = picture(directory + nativePath("\\Texture\\Blue Wins.png"));
    timer.mark("world: 2 win pictures", "pictures");

    Shaderprogram* textProgram = new Shaderprogram();
    buildProgram(textProgram, directory, {{"\\Shader\\text.fs", GL_FRAGMENT_SHADER}, {"\\Shader\\text.vs", GL_VERTEX_SHADER}},
                 {1, 0});
    timer.mark("world: text program", "shaders");

    world->overlay = new Text(textProgram, screen);
    timer.mark("world: font, 128 glyphs", "font");
    return world;
}

void replicaScene(Application& app, StepTimer& timer)
{
    const std::string directory = workingDirectory();
    ScreenSize* screen = app.screen;
    World* world = buildWorld(screen, directory, timer);
    app.world = world;

    Shaderprogram* dirlight = new Shaderprogram();
    buildProgram(dirlight, directory,
                 {{"\\Shader\\dirlight.fragmentshader", GL_FRAGMENT_SHADER}, {"\\Shader\\dirlight.vertexshader", GL_VERTEX_SHADER}},
                 {1, 0});
    BackfaceCelShader* outline = new BackfaceCelShader();
    buildProgram(outline, directory,
                 {{"\\Shader\\cellShading.fragmentshader", GL_FRAGMENT_SHADER}, {"\\Shader\\cellShading.vertexshader", GL_VERTEX_SHADER}},
                 {1, 0});
    HeightMapShaderprogram* heightmapProgram = new HeightMapShaderprogram();
    buildProgram(heightmapProgram, directory,
                 {{"\\Shader\\Heightmap.fragmentshader", GL_FRAGMENT_SHADER}, {"\\Shader\\Heightmap.vertexshader", GL_VERTEX_SHADER}},
                 {1, 0});
    HeightMapTesselationShader* tessellation = new HeightMapTesselationShader();
    buildProgram(tessellation, directory,
                 {{"\\Shader\\tesselation\\terrainTesselation.vs", GL_VERTEX_SHADER},
                  {"\\Shader\\tesselation\\terrainTesselation.tcs", GL_TESS_CONTROL_SHADER},
                  {"\\Shader\\tesselation\\terrainTesselation.tes", GL_TESS_EVALUATION_SHADER},
                  {"\\Shader\\tesselation\\terrainTesselation.fs", GL_FRAGMENT_SHADER}},
                 {0, 1, 2, 3});
    timer.mark("scene: 4 programs", "shaders");

    std::vector<Texture*> terrainTextures;
    terrainTextures.push_back(new Texture(directory + nativePath("\\Texture\\Stein.bmp")));
    terrainTextures.push_back(new Texture(directory + nativePath("\\Texture\\Gras.bmp")));
    terrainTextures.push_back(new Texture(directory + nativePath("\\Texture\\Gras.bmp")));
    timer.mark("scene: 3 ground pictures", "pictures");

    TesselatedTerrain* tesselatedTerrain = new TesselatedTerrain(directory + nativePath("\\base\\test.png"), tessellation,
                                                                 terrainTextures, glm::vec3(0.0f, -11.5f, 0.0f), terrainScale(), screen);
    timer.mark("scene: tessellated terrain", "terrain");
    HeightMapTerrain* heightMapTerrain = new HeightMapTerrain(directory + nativePath("\\base\\Heightmap.bmp"), heightmapProgram,
                                                              terrainTextures, glm::vec3(0.0f, -10.0f, 0.0f), terrainScale());
    timer.mark("scene: heightmap terrain mesh", "terrain");

    Texture* treeTexture = new Texture(directory + nativePath("\\Texture\\baum.bmp"));
    Texture* treeSpecular = new Texture(directory + nativePath("\\Texture\\baum spec.bmp"));
    timer.mark("scene: 2 tree pictures", "pictures");
    Model* treeModel = loadModel(directory + nativePath("\\Models\\tree.obj"));
    Model* suzanneModel = loadModel(directory + nativePath("\\Models\\suzanne.obj"));
    timer.mark("scene: 2 models", "models");
    Texture* footieTexture = new Texture(directory + nativePath("\\Texture\\footie red.bmp"));
    Texture* footieSpecular = new Texture(directory + nativePath("\\Texture\\footie red spec.bmp"));
    timer.mark("scene: 2 footie pictures", "pictures");
    Model* bodyModel = loadModel(directory + nativePath("\\Models\\basic unit.obj"));
    Model* swordModel = loadModel(directory + nativePath("\\Models\\sword.obj"));
    Model* shieldModel = loadModel(directory + nativePath("\\Models\\shield.obj"));
    timer.mark("scene: 3 models", "models");

    auto* footieParts = new std::vector<Model*>{bodyModel, swordModel, shieldModel};
    auto* suzanneParts = new std::vector<Model*>{suzanneModel};
    auto* treeParts = new std::vector<Model*>{treeModel};
    const glm::mat4 identity = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f));
    const glm::mat4 doubled = glm::scale(glm::mat4(2.0f), glm::vec3(2.0f));
    BaseGameObject* footie = new CelShadedGameObject(footieParts, glm::vec3(0.0f), dirlight, outline, footieTexture,
                                                     footieSpecular, identity);
    BaseGameObject* suzanne = new CelShadedGameObject(suzanneParts, glm::vec3(3.0f, 3.0f, 3.0f), dirlight, outline,
                                                      footieTexture, footieSpecular, identity);
    BaseGameObject* tree = new GameObject(treeParts, glm::vec3(-3.0f, 0.0f, 0.0f), dirlight, treeTexture, treeSpecular, identity);
    BaseGameObject* bigFootie = new GameObject(footieParts, glm::vec3(-3.0f, 0.0f, -3.0f), dirlight, footieTexture,
                                               footieSpecular, doubled);
    BaseGameObject* bigTree = new CelShadedGameObject(treeParts, glm::vec3(3.0f, 0.0f, -3.0f), dirlight, outline, treeTexture,
                                                      treeSpecular, doubled);
    std::vector<BaseGameObject*> scenery = {suzanne, footie, tree, bigFootie, bigTree};
    Camera* camera = new Camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f), 45.0f,
                                4.0f / 3.0f, 0.1f, 100.0f);
    timer.mark("scene: objects and camera", "other");

    std::vector<BaseInterface*> layout = app.loadInterfaceLayout(directory + nativePath("\\base\\Interface\\firsttry.txt"));
    world->interfaceShader = app.interfaceShader;
    timer.mark("layout file: 1 program, pictures", "configuration files");

    Renderer* renderer = new Renderer(scenery, std::vector<InterfaceInterface*>(layout.begin(), layout.end()), screen);
    renderer->camera = camera;
    renderer->heightmapMesh = heightMapTerrain;
    renderer->terrain = tesselatedTerrain;
    app.renderer = renderer;
    world->camera = camera;
    world->window = app.window;
    glfwSetCursorPos(app.window, static_cast<double>(screen->width() / 2), static_cast<double>(screen->height() / 2));
    timer.mark("renderer: shadow program and map", "shaders");

    // The asset configuration file, section by section.
    std::ifstream file(directory + nativePath("\\base\\assetconfig.txt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const AssetConfig config = AssetConfig::parse("assetconfig.txt", text);
    timer.mark("asset file: read", "configuration files");
    AssetConfig::Tables tables;
    for (const AssetConfig::Entry& entry : config.textures)
        tables.textures.push_back(picture(directory + entry.path));
    for (const AssetConfig::Entry& entry : config.speculars)
        tables.speculars.push_back(picture(directory + entry.path));
    timer.mark("asset file: unit pictures", "pictures");
    for (const AssetConfig::Entry& entry : config.models)
        tables.models.push_back(loadModel(directory + entry.path));
    timer.mark("asset file: models", "models");
    for (const AssetConfig::ShaderEntry& entry : config.shaders)
        tables.shaders.push_back(AssetConfig::buildShader(entry, directory));
    timer.mark("asset file: programs", "shaders");
    for (const AssetConfig::Entry& entry : config.cards)
        tables.cards.push_back(picture(directory + entry.path));
    timer.mark("asset file: card pictures", "pictures");
    world->setAssetTables(tables.textures, tables.speculars, tables.models, tables.shaders, tables.cards);
    timer.mark("asset file: tables", "other");

    world->loadUnitConfig(directory);
    timer.mark("unit file", "configuration files");
}

// The window set-up of the game, one call at a time.
bool replicaWindow(Application& app, StepTimer& timer)
{
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    app.window = glfwCreateWindow(app.screen->width(), app.screen->height(), "KELVOSHARD", nullptr, nullptr);
    if (app.window == nullptr)
        return false;
    timer.mark("window and 3.3 context", "window");
    glfwMakeContextCurrent(app.window);
    timer.mark("context made current", "window");
    glewExperimental = true;
    glewInit();
    glGetError();
    timer.mark("GLEW", "window");
    ilInit();
    timer.mark("DevIL", "window");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const double beforeMain = ProcessFigures::millisecondsSinceProcessStart();
    const bool whole = argc > 1 && std::strcmp(argv[1], "--whole") == 0;
    StepTimer timer;
    std::printf("step\tprocess start to main\tprocess\t%.2f\t%.1f\n", beforeMain, ProcessFigures::residentMegabytes());

    ScreenSize* screen = new ScreenSize(1280, 720);
    Application app(screen);
    timer.mark("windowing library", "window");
    if (whole) {
        if (app.initWindow() == -1)
            return 1;
        timer.mark("window, context, GLEW, DevIL", "window");
    } else if (!replicaWindow(app, timer)) {
        return 1;
    }

    if (whole) {
        app.loadScene();
        timer.mark("loadScene", "whole");
    } else {
        replicaScene(app, timer);
    }

    // The first frame exactly as the main loop draws it, until it is on screen.
    glfwSetInputMode(app.window, GLFW_STICKY_KEYS, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    app.frame();
    glfwSwapBuffers(app.window);
    glFinish();
    timer.mark("first frame: update, draw, swap", "first frame");
    glfwPollEvents();

    std::printf("total\t%.2f\n", ProcessFigures::millisecondsSinceProcessStart());
    std::printf("peak_resident_mb\t%.1f\n", ProcessFigures::peakResidentMegabytes());
    return 0;
}
