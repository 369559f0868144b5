/*
 * Builds the world, takes in its asset tables and drives its steps. The update and playFrom paths
 * draw steps from a StepSource, scriptedFrame makes its own, and all of them reach completeFrame
 * through play. lastFrameTime ties the steps together: each step's length is measured from it, and
 * completeFrame moves it on. Loading has an order too, since loadUnitConfig reads the tables that
 * setAssetTables stores.
 */
#include "app/World.h"

#include <string>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/CameraController.h"
#include "app/InputSource.h"
#include "app/KeyboardSteps.h"
#include "app/StepObserver.h"
#include "app/StepSource.h"
#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/LoadingSteps.h"
#include "base/ScreenSize.h"
#include "game/DesignFacts.h"
#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "render/BaseShaderprogram.h"
#include "render/GameObject.h"
#include "render/ProgramBuilder.h"
#include "render/QuadMesh.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "ui/ComputerCue.h"
#include "ui/Text.h"

// The World's construction, loading and the order of its frame; the rules, the computer players and the screen
// have files of their own (WorldRules.cpp, WorldComputers.cpp, WorldScreen.cpp).

namespace {

const glm::vec3 kSpinningObjectPlace(20.0f, 10.0f, 20.0f);

}  // namespace

World::World(ScreenSize* screenSize) : screen(screenSize)
{
    initialiseRules();

    const std::string directory = workingDirectory();
    loadHeightGrid(directory + DataFiles::heightmap);
    gridScale = 2.0f;
    LoadingSteps::done("world: height grid", "height grid");

    redWinsTexture = new Texture();
    redWinsTexture->load(directory + DataFiles::redWinsPicture);
    blueWinsTexture = new Texture();
    blueWinsTexture->load(directory + DataFiles::blueWinsPicture);
    LoadingSteps::done("world: 2 win pictures", "pictures");

    Shaderprogram* textProgram = new Shaderprogram();
    buildProgram(textProgram,
                 {{directory + DataFiles::textFragmentShader, GL_FRAGMENT_SHADER},
                  {directory + DataFiles::textVertexShader, GL_VERTEX_SHADER}});
    LoadingSteps::done("world: text program", "shaders");

    // The overlay comes before the cues, which are built on it.
    overlay = new Text(textProgram, screen);
    computerCues[redIndex] = new ComputerCue(overlay, design::redTeam, std::to_string(maxMana));
    computerCues[blueIndex] = new ComputerCue(overlay, design::blueTeam, std::to_string(maxMana));
    LoadingSteps::done("world: font, 128 glyphs", "font");
}

World::World(ScreenSize* screenSize, NoLoading) : screen(screenSize)
{
    initialiseRules();
}

World::World(NoLoading) : World(nullptr, NoLoading{}) {}

void World::initialiseRules()
{
    cameraController = new CameraController(screen);
    cardCosts.assign(std::begin(design::cardCosts), std::end(design::cardCosts));
}

void World::update()
{
    KeyboardSteps keys;
    playFrom(keys, 1);
}

void World::update(InputSource& input)
{
    KeyboardSteps keys(input);
    playFrom(keys, 1);
}

// The frame is measured before play, because play moves lastFrameTime to t and the difference
// would then be 0. The step's second command stays NoCode.
void World::scriptedFrame(float t, int code)
{
    measureFrame(t);
    play(Step{t, code});
}

// After a step at 2.0, one at 2.5 advances the battle by 0.5 seconds. Nothing clamps the
// difference, so sources must give times that do not run backwards.
void World::play(const Step& step)
{
    completeFrame(step, step.time - lastFrameTime);
}

int World::playFrom(StepSource& source, int most)
{
    int played = 0;
    Step step;
    // The limit is tested first, so the source is not asked for a step that would then go
    // unplayed. The same Step object is passed each time, and a field that the source leaves alone
    // keeps its value from the step before.
    while (played < most && source.next(*this, step)) {
        play(step);
        ++played;
    }
    return played;
}

void World::completeFrame(const Step& step, float dt)
{
    // Events are emptied before the observers hear the start, and stay filled after the end until
    // the next step. Observers must not add or remove observers while being told, as that would
    // invalidate the loop over the list.
    events.clear();
    for (StepObserver* observer : observers)
        observer->stepStarts(*this, step);
    carryOut(step.command);
    if (step.second != NoCode)
        carryOut(step.second);
    advance(dt);
    // Set only after the battle has advanced, so commands and combat still see the previous step's
    // time, while stepEnded already sees the new one.
    lastFrameTime = step.time;
    for (StepObserver* observer : observers)
        observer->stepEnded(*this);
}

float World::measureFrame(float t)
{
    const float dt = t - lastFrameTime;
    showFrameTime(dt);
    return dt;
}

void World::showFrameTime(float dt)
{
    if (overlay != nullptr) {
        char buffer[64] = {};
        const float milliseconds = dt * 1000.0f;
        // A dt of 0.5 seconds is written as 500.000000.
        std::snprintf(buffer, sizeof(buffer), "%f", milliseconds);
        overlay->frameTimeText = buffer;
        // The counts are those of the previous frame's scene pass.
        // Assigned from a buffer, the line keeps its storage from frame to frame.
        if (frustumCulling) {
            char counts[64] = {};
            std::snprintf(counts, sizeof(counts), "drawn: %d culled: %d", drawnCount, culledCount);
            overlay->frustumCullingText.assign(counts);
        }
    }
}

void World::loadHeightGrid(const std::string& path)
{
    heightGrid = HeightGrid::read(path);
}

void World::setAssetTables(std::vector<Texture*> textureTable, std::vector<Texture*> specularTable,
                           std::vector<Model*> modelTable, std::vector<BaseShaderprogram*> shaderTable,
                           std::vector<Texture*> cardTable)
{
    textures = textureTable;
    speculars = specularTable;
    models = modelTable;
    shaders = shaderTable;
    cardTextures = cardTable;

    // Made before the checks below, so the cards have their quad even when the spinning object is
    // left out.
    cardQuad = QuadMesh::rectangle(cardWidth, cardHeight);

    // The spinning object is made of the first entries; without them the game runs without it.
    std::string missing;
    // Collects everything that is missing into one message, for example "model 0, texture 1".
    auto note = [&missing](const std::string& what) { missing += missing.empty() ? what : ", " + what; };
    if (models.empty() || models[0] == nullptr)
        note("model 0");
    // The cast gives null for a program of another type as well as for an empty first entry.
    Shaderprogram* litProgram = shaders.empty() ? nullptr : dynamic_cast<Shaderprogram*>(shaders[0]);
    if (litProgram == nullptr)
        note("shader 0 as a \"dl\" program");
    // The size is tested first, so entry 1 is read only when it exists.
    if (textures.size() < 2 || textures[1] == nullptr)
        note("texture 1");
    if (speculars.size() < 2 || speculars[1] == nullptr)
        note("specular 1");
    if (!missing.empty()) {
        std::printf("assetconfig.txt lacks %s: the spinning object is left out\n", missing.c_str());
        spinningObject = nullptr;
        return;
    }
    spinningObject = new GameObject(new std::vector<Model*>{models[0]}, kSpinningObjectPlace, litProgram, textures[1],
                                    speculars[1], glm::mat4(1.0f));
}

void World::loadUnitConfig(const std::string& directory)
{
    unitTemplates = UnitConfig::load(directory + DataFiles::unitConfig, models, textures, shaders);
    // A failed load leaves an empty table instead of null, so code after loading finds no kinds
    // rather than no list.
    if (unitTemplates == nullptr)
        unitTemplates = new std::vector<UnitTemplate*>();
}

void World::releaseAll()
{
    clearMatchPieces();
    delete cameraController;
    // Cleared so that a second call deletes null, which does nothing.
    cameraController = nullptr;
}
