/*
 * Loads the game's scene and starts its battle, then plays and draws one frame at a time.
 * startPrefetches queues the files that loadScene will ask for, in the same order, so it is of use
 * only when it runs first; loadScene stops the prefetch workers once the asset tables are read.
 * loadScene builds the world before everything else, since the renderer, the sounds and the status
 * line are all tied to it. It ends by choosing the step source that frame plays from whenever no
 * network match is on.
 */
#include "app/Application.h"

#include <cstdlib>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "render/Camera.h"
#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/LoadingSteps.h"
#include "app/World.h"
#include "assets/AssetConfig.h"
#include "audio/BattleSound.h"
#include "app/MatchRecorder.h"
#include "app/StepSounds.h"
#include "app/InputSource.h"
#include "app/PauseSwitch.h"
#include "app/ReplayPlayback.h"
#include "ui/HealthBars.h"
#include "ui/StatusLine.h"
#include "render/BackfaceCelShader.h"
#include "render/CelShadedGameObject.h"
#include "render/GameObject.h"
#include "render/HeightMapShaderprogram.h"
#include "render/HeightMapTesselationShader.h"
#include "render/Model.h"
#include "render/ModelLoader.h"
#include "render/ModelPrefetch.h"
#include "render/PicturePrefetch.h"
#include "render/ProgramBuilder.h"
#include "app/Renderer.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "terrain/HeightMapTerrain.h"
#include "terrain/HeightMeshPrefetch.h"
#include "terrain/TesselatedTerrain.h"
#include "ui/BaseInterface.h"
#include "ui/InterfaceLayout.h"

namespace {

// The terrain's world size: 128 by 128 units, heights spanning 30 units.
glm::mat4 terrainScale()
{
    // Indexing a glm matrix gives a column, so from the identity only the diagonal changes: the
    // point (0.5, 1, 0.5) comes out at (64, 30, 64).
    glm::mat4 scale(1.0f);
    scale[0] *= 128.0f;
    scale[1] *= 30.0f;
    scale[2] *= 128.0f;
    return scale;
}

// The scene's own models in their loading order: the tree, suzanne, then the footie's body, sword and shield.
const char* const kSceneModels[] = {DataFiles::treeModel, DataFiles::suzanneModel, DataFiles::bodyModel,
                                    DataFiles::swordModel, DataFiles::shieldModel};
// The scene's own pictures in their loading order: the ground (grass twice), the ground's heights, the tree's and
// the footie's.
const char* const kScenePictures[] = {DataFiles::stonePicture,   DataFiles::grassPicture,  DataFiles::grassPicture,
                                      DataFiles::terrainHeights, DataFiles::treePicture,   DataFiles::treeSpecular,
                                      DataFiles::footiePicture,  DataFiles::footieSpecular};

// The asset file as its loading step will read it; a missing file gives no entries.
AssetConfig readAssetConfig(const std::string& directory)
{
    std::string text;
    if (!readDataFile(directory + DataFiles::assetConfig, text))
        return AssetConfig();
    return AssetConfig::parse(fileNameOf(DataFiles::assetConfig), text);
}

// Keeps the order of the entries and any duplicates. The directory is joined by plain
// concatenation, so it must already end in a separator.
void appendEntries(std::vector<std::string>& paths, const std::string& directory,
                   const std::vector<AssetConfig::Entry>& entries)
{
    for (const AssetConfig::Entry& entry : entries)
        paths.push_back(directory + entry.path);
}

}  // namespace

// The path lists are put together from the same constants and configuration files that the loading
// code uses. When a picture or model is added to loadScene, moved or removed there, kScenePictures
// or kSceneModels has to change with it, or the workers read files in an order nobody asks for.
void Application::startPrefetches(const std::string& directory)
{
    // The asset file is parsed here only for its paths; loadAssetConfig reads it again later to
    // load what it names.
    const AssetConfig config = readAssetConfig(directory);

    std::vector<std::string> models;
    for (const char* model : kSceneModels)
        models.push_back(directory + nativePath(model));
    appendEntries(models, directory, config.models);
    // The far models are read right after the models, in the same loading step.
    for (const AssetConfig::FarEntry& entry : config.farModels)
        models.push_back(directory + entry.path);

    // The win pictures lead the list because the World constructor loads them, red then blue,
    // before loadScene reaches its first own picture.
    std::vector<std::string> pictures = {directory + DataFiles::redWinsPicture, directory + DataFiles::blueWinsPicture};
    for (const char* picture : kScenePictures)
        pictures.push_back(directory + nativePath(picture));
    std::string text;
    // A layout file that cannot be read only means that its pictures are not queued; the rest of
    // the list still goes to the worker.
    if (readDataFile(directory + nativePath(DataFiles::layout), text)) {
        // Only the blocks' picture paths are taken from this parse. The elements that are drawn
        // come from loadInterfaceLayout in loadScene.
        const InterfaceLayout layout = InterfaceLayout::parse(fileNameOf(DataFiles::layout), text, 0, 0);
        for (const InterfaceLayout::Block& block : layout.blocks)
            pictures.push_back(directory + block.picturePath);
    }
    // The asset file's pictures come last, as loadAssetConfig runs after the scene and the layout
    // have loaded theirs.
    appendEntries(pictures, directory, config.textures);
    appendEntries(pictures, directory, config.speculars);
    appendEntries(pictures, directory, config.cards);

    ModelPrefetch::start(models);
    // One worker at a time, so that the window's own thread keeps a processor of its own.
    PicturePrefetch::start(pictures, ModelPrefetch::finish);
    // Each later start is given the finish function of the one before it, which makes a chain:
    // models, then pictures, then the heightmap mesh.
    HeightMeshPrefetch::start({directory + nativePath(DataFiles::heightmap)}, PicturePrefetch::finish);
}

void Application::loadScene()
{
    // The constructor itself loads the height grid, the win pictures and the text program, and
    // creates the overlay that the status line is built on further down.
    world = new World(screen);
    const std::string directory = workingDirectory();

    // Each program's stages are loaded fragment first (the tessellation program in pipeline order).
    auto source = [&directory](const char* path, GLenum type) {
        // The lambda holds directory by reference, so it may be used only inside loadScene.
        return ShaderSource{directory + nativePath(path), type};
    };
    Shaderprogram* dirlight = new Shaderprogram();
    buildProgram(dirlight,
                 {source(DataFiles::litFragmentShader, GL_FRAGMENT_SHADER),
                  source(DataFiles::litVertexShader, GL_VERTEX_SHADER)});
    BackfaceCelShader* outline = new BackfaceCelShader();
    buildProgram(outline,
                 {source(DataFiles::outlineFragmentShader, GL_FRAGMENT_SHADER),
                  source(DataFiles::outlineVertexShader, GL_VERTEX_SHADER)});
    HeightMapShaderprogram* heightmapProgram = new HeightMapShaderprogram();
    buildProgram(heightmapProgram,
                 {source(DataFiles::heightmapFragmentShader, GL_FRAGMENT_SHADER),
                  source(DataFiles::heightmapVertexShader, GL_VERTEX_SHADER)});
    HeightMapTesselationShader* tessellation = new HeightMapTesselationShader();
    buildProgram(tessellation,
                 {source(DataFiles::tessellationVertexShader, GL_VERTEX_SHADER),
                  source(DataFiles::tessellationControlShader, GL_TESS_CONTROL_SHADER),
                  source(DataFiles::tessellationEvaluationShader, GL_TESS_EVALUATION_SHADER),
                  source(DataFiles::tessellationFragmentShader, GL_FRAGMENT_SHADER)});
    LoadingSteps::done("scene: 4 programs", "shaders");

    // Grass is loaded twice on purpose: the terrain's second and third samplers are separate textures.
    std::vector<Texture*> terrainTextures;
    // The position in this list is the sampler's place: stone first, then grass twice. Both
    // terrains below are given the same three textures.
    terrainTextures.push_back(new Texture(directory + nativePath(DataFiles::stonePicture)));
    terrainTextures.push_back(new Texture(directory + nativePath(DataFiles::grassPicture)));
    terrainTextures.push_back(new Texture(directory + nativePath(DataFiles::grassPicture)));
    LoadingSteps::done("scene: 3 ground pictures", "pictures");

    // The two terrains share their scale but not their heights file or their place: this one sits
    // at y = -11.5, the heightmap terrain at -10, which is 1.5 units higher.
    TesselatedTerrain* tesselatedTerrain =
        new TesselatedTerrain(directory + nativePath(DataFiles::terrainHeights), tessellation, terrainTextures,
                              glm::vec3(0.0f, -11.5f, 0.0f), terrainScale(), screen);
    LoadingSteps::done("scene: tessellated terrain", "terrain");
    HeightMapTerrain* heightMapTerrain =
        new HeightMapTerrain(directory + nativePath(DataFiles::heightmap), heightmapProgram, terrainTextures,
                             glm::vec3(0.0f, -10.0f, 0.0f), terrainScale());
    LoadingSteps::done("scene: heightmap terrain mesh", "terrain");

    Texture* treeTexture = new Texture(directory + nativePath(DataFiles::treePicture));
    Texture* treeSpecular = new Texture(directory + nativePath(DataFiles::treeSpecular));
    LoadingSteps::done("scene: 2 tree pictures", "pictures");
    // The indices here and below follow the order of kSceneModels: 0 is the tree, 1 suzanne, 2 to
    // 4 the footie's parts. Reordering that array without these lines would give objects the wrong
    // meshes.
    Model* treeModel = loadModel(directory + nativePath(kSceneModels[0]));
    Model* suzanneModel = loadModel(directory + nativePath(kSceneModels[1]));
    LoadingSteps::done("scene: 2 models", "models");
    Texture* footieTexture = new Texture(directory + nativePath(DataFiles::footiePicture));
    Texture* footieSpecular = new Texture(directory + nativePath(DataFiles::footieSpecular));
    LoadingSteps::done("scene: 2 footie pictures", "pictures");
    Model* bodyModel = loadModel(directory + nativePath(kSceneModels[2]));
    Model* swordModel = loadModel(directory + nativePath(kSceneModels[3]));
    Model* shieldModel = loadModel(directory + nativePath(kSceneModels[4]));
    LoadingSteps::done("scene: 3 models", "models");
    // The part lists are handed over by pointer, and two of them twice: footieParts goes to footie
    // and bigFootie, treeParts to tree and bigTree. Neither list belongs to a single object, and
    // none may be a local that ends with this function.
    std::vector<Model*>* footieParts = new std::vector<Model*>{bodyModel, swordModel, shieldModel};
    std::vector<Model*>* suzanneParts = new std::vector<Model*>{suzanneModel};
    std::vector<Model*>* treeParts = new std::vector<Model*>{treeModel};

    const glm::mat4 identity = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f));
    // Scales by 4 with w = 2: after the perspective divide, twice the size about the object's position.
    const glm::mat4 doubled = glm::scale(glm::mat4(2.0f), glm::vec3(2.0f));

    BaseGameObject* footie = new CelShadedGameObject(footieParts, glm::vec3(0.0f, 0.0f, 0.0f), dirlight, outline,
                                                     footieTexture, footieSpecular, identity);
    // Suzanne has no pictures of its own in kScenePictures and takes the footie's two textures.
    BaseGameObject* suzanne = new CelShadedGameObject(suzanneParts, glm::vec3(3.0f, 3.0f, 3.0f), dirlight, outline,
                                                      footieTexture, footieSpecular, identity);
    // A plain GameObject takes no outline program, so tree and bigFootie are drawn with dirlight
    // alone, while the other three objects also get outline.
    BaseGameObject* tree =
        new GameObject(treeParts, glm::vec3(-3.0f, 0.0f, 0.0f), dirlight, treeTexture, treeSpecular, identity);
    BaseGameObject* bigFootie =
        new GameObject(footieParts, glm::vec3(-3.0f, 0.0f, -3.0f), dirlight, footieTexture, footieSpecular, doubled);
    BaseGameObject* bigTree = new CelShadedGameObject(treeParts, glm::vec3(3.0f, 0.0f, -3.0f), dirlight, outline,
                                                      treeTexture, treeSpecular, doubled);
    std::vector<BaseGameObject*> scenery = {suzanne, footie, tree, bigFootie, bigTree};

    Camera* camera = new Camera(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f),
                                45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    camera->screenHeight = screen->height();
    LoadingSteps::done("scene: objects and camera", "other");

    std::vector<BaseInterface*> layout = loadInterfaceLayout(directory + nativePath(DataFiles::layout));
    world->interfaceShader = interfaceShader;
    LoadingSteps::done("layout file: 1 program, pictures", "configuration files");

    // A vector of BaseInterface pointers does not convert to a vector of InterfaceInterface
    // pointers, so a new one is built from the range, converting element by element.
    renderer = new Renderer(scenery, std::vector<InterfaceInterface*>(layout.begin(), layout.end()), screen);
    renderer->camera = camera;
    renderer->heightmapMesh = heightMapTerrain;
    renderer->terrain = tesselatedTerrain;

    // World and renderer share one camera object, so the battle is heard from the same place it is
    // seen from: StepSounds passes this camera to the sounds.
    world->camera = camera;
    world->window = window;
    glfwSetCursorPos(window, static_cast<double>(screen->width() / 2), static_cast<double>(screen->height() / 2));
    LoadingSteps::done("renderer: shadow program and map", "shaders");

    // This has to come before loadUnitConfig, which hands the world's models, textures and shaders
    // to the unit file's loader; with those tables still empty the unit kinds would have nothing
    // to refer to.
    loadAssetConfig(directory, DataFiles::assetConfig);
    // Every model, picture and the heightmap mesh are loaded by now; whatever the workers still hold is let go.
    ModelPrefetch::stop();
    PicturePrefetch::stop();
    HeightMeshPrefetch::stop();
    world->loadUnitConfig(directory);
    LoadingSteps::done("unit file", "configuration files");

    sound = new BattleSound(directory, SoundHost::system());
    LoadingSteps::done("sound", "sounds");
    // The match is recorded for kelvoshard-sim replay only when asked for.
    // A network match attaches its own, once its steps are linked to the world (startNetwork).
    const char* recordPath = std::getenv("KELVOSHARD_RECORD");
    // A recorder is attached only for a non-empty path and when neither a network match nor a
    // replay is set, so both must be decided before loadScene runs. release() takes the recorder
    // out of its smart pointer; from then on the raw member is what holds it.
    if (recordPath != nullptr && recordPath[0] != '\0' && !networkPlanned && replay == nullptr)
        recorder = MatchRecorder::attach(*world, recordPath).release();
    // Heard after the recorder has written the step.
    heard = new StepSounds(sound);
    // The world keeps plain pointers to its observers and does not own them, so heard must live as
    // long as the world plays steps.
    world->observers.push_back(heard);

    // Drawn over the layout's pictures; empty, they draw nothing.
    statusLine = new StatusLine(world->overlay, screen);
    renderer->layoutElements.push_back(statusLine);
    renderer->healthBars = new HealthBars(screen);
    // Both branches must set steps, because frame dereferences it without a check.
    if (replay != nullptr) {
        // The replay is given the address of the status line's text and can change what is drawn
        // by writing there; statusLine must therefore outlive it.
        replay->status = &statusLine->text;
        steps = replay;
        // The extra one lets the replay end the frame itself: after mostPerFrame steps playFrom
        // still asks once more, and the replay can answer that it has none for now.
        stepsPerFrame = ReplayPlayback::mostPerFrame + 1;
    } else {
        PauseSwitch* pause = new PauseSwitch();
        pause->status = &statusLine->text;
        steps = pause;
    }
}

void Application::frame()
{
    // Until loadScene has made both the world and the renderer, a frame does nothing.
    if (world == nullptr || renderer == nullptr)
        return;
    GlfwInput keys(window);
    if (keys.tapped(GLFW_KEY_H))
        renderer->healthBars->shown = !renderer->healthBars->shown;
    // A network match brings its own steps; otherwise the source chosen in loadScene is played.
    // Drawing follows in either case, so the picture shows the state after this frame's steps.
    if (networkSteps != nullptr)
        networkFrame();
    else
        world->playFrom(*steps, stepsPerFrame);
    renderer->drawFrame(world);
}
