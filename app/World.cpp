#include "app/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>

#include "app/CameraController.h"
#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/LoadingSteps.h"
#include "app/InputSource.h"
#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "game/Card.h"
#include "app/PlayerView.h"
#include "game/PolicyRegistry.h"
#include "game/DesignFacts.h"
#include "app/MatchRecorder.h"
#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/BaseShaderprogram.h"
#include "render/CelShadedGameObject.h"
#include "render/GameObject.h"
#include "render/QuadMesh.h"
#include "render/ProgramBuilder.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "ui/BaseInterface.h"
#include "ui/ComputerCue.h"
#include "ui/Text.h"

namespace {

// Index of a team in the World's per-team arrays of computer players, switches and cues.
const int kRedIndex = 0;
const int kBlueIndex = 1;
// The policy F7 and F10 let play a team's cards.
const char* const kComputerPolicy = "computer";

// The Y and U commands play the second card of a hand.
const int kExtraPlayIndex = 1;

const glm::vec3 kRedAncientPlace(design::redAncientPlace.x, 0.0f, design::redAncientPlace.y);
const glm::vec3 kBlueAncientPlace(design::blueAncientPlace.x, 0.0f, design::blueAncientPlace.y);
const char* const kAncientName = "ancient";

const glm::vec3 kSpinningObjectPlace(20.0f, 10.0f, 20.0f);
// Half-turns per second; one full turn takes 20 seconds.
const double kSpinRate = 0.1;
const float kSpinWrap = 2.0f;
const double kHalfTurn = 3.141592;

// The longest stretch of time units are stepped over at once, and the most slices a stalled frame is cut into
// (two seconds; a longer frame's excess is not stepped at all).
const float kLongestUnitStep = 1.0f / 30.0f;
const int kMostUnitSlices = 60;

// How many equal slices a frame of dt seconds is stepped in.
int unitSlices(float dt)
{
    if (!(dt > kLongestUnitStep))
        return 1;
    const double slices = std::ceil(static_cast<double>(dt) / static_cast<double>(kLongestUnitStep));
    return slices < kMostUnitSlices ? static_cast<int>(slices) : kMostUnitSlices;
}

std::string decimal(int value)
{
    char buffer[32] = {};
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    return std::string(buffer);
}

// A unit's destructor ends its drawable; the drawable's model list belongs to the unit kind.
void reclaimUnit(unit* fallen)
{
    delete fallen;
}

// A spent projectile frees its drawable and the model list it was launched with.
void reclaimProjectile(projectile* spent)
{
    delete spent;
}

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

    overlay = new Text(textProgram, screen);
    computerCues[kRedIndex] = new ComputerCue(overlay, design::redTeam, decimal(maxMana));
    computerCues[kBlueIndex] = new ComputerCue(overlay, design::blueTeam, decimal(maxMana));
    LoadingSteps::done("world: font, 128 glyphs", "font");
}

World::World(ScreenSize* screenSize, NoLoading) : screen(screenSize)
{
    initialiseRules();
}

void World::initialiseRules()
{
    cameraController = new CameraController(screen);
    cardCosts.assign(std::begin(design::cardCosts), std::end(design::cardCosts));
}

void World::update()
{
    const float t = static_cast<float>(glfwGetTime());
    const float dt = measureFrame(t);
    const int code = cameraController->handleInput(dt, camera, window);
    completeFrame(t, dt, frameCommand(code));
}

void World::update(InputSource& input)
{
    const float t = static_cast<float>(input.time());
    const float dt = measureFrame(t);
    const int code = cameraController->handleInput(dt, camera, input);
    completeFrame(t, dt, frameCommand(code));
}

void World::scriptedFrame(float t, int code)
{
    const float dt = measureFrame(t);
    completeFrame(t, dt, code);
}

int World::frameCommand(int keyCode)
{
    if (keyCode == RedComputerCode)
        switchComputer(kRedIndex);
    else if (keyCode == BlueComputerCode)
        switchComputer(kBlueIndex);
    // A person's command takes the frame; the computer waits for the next.
    if (keyCode != NoCode)
        return keyCode;

    const int first = computerFirst;
    computerFirst = 1 - computerFirst;
    const int code = computerCommand(first);
    return code != NoCode ? code : computerCommand(1 - first);
}

void World::switchComputer(int teamIndex)
{
    // A computer switched on starts afresh; it draws no random numbers, so its seed is only its team's.
    if (computers[teamIndex] == nullptr)
        computers[teamIndex] = PolicyRegistry::create(kComputerPolicy, static_cast<std::uint32_t>(teamIndex));
    else
        computers[teamIndex].reset();
    std::printf("computer plays %s: %s\n", teamIndex == kRedIndex ? "red" : "blue",
                computers[teamIndex] != nullptr ? "on" : "off");
    std::fflush(stdout);
}

int World::computerCommand(int teamIndex)
{
    // In god mode a card key spawns its kind for nothing; the computer plays cards, so it waits.
    if (computers[teamIndex] == nullptr || godMode)
        return NoCode;
    const int team = teamIndex == kRedIndex ? design::redTeam : design::blueTeam;
    const int code = computers[teamIndex]->choose(PlayerView(*this, team));
    // Only that team's card keys are the computer's to press.
    const int first = team == design::redTeam ? FirstRedCardCode : FirstBlueCardCode;
    const int last = team == design::redTeam ? LastRedCardCode : LastBlueCardCode;
    return code >= first && code <= last ? code : NoCode;
}

void World::completeFrame(float t, float dt, int code)
{
    events.clear();
    if (recorder != nullptr)
        recorder->frameStarts(t, code);
    carryOut(code);
    advance(dt);
    lastFrameTime = t;
    if (recorder != nullptr)
        recorder->frameEnded(*this);
}

float World::measureFrame(float t)
{
    const float dt = t - lastFrameTime;
    if (overlay != nullptr) {
        char buffer[64] = {};
        const float milliseconds = dt * 1000.0f;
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
    return dt;
}

void World::carryOut(int code)
{
    if (code == ClearCode) {
        clearHand(redHand);
        clearHand(blueHand);
        clearBattlefield();
        matchRunning = false;
    } else if (code == StartCode) {
        startMatch();
    } else if (code == NewMatchCode) {
        newMatch();
    } else if (code == RedExtraCode) {
        playRedCard(kExtraPlayIndex);
        dealRedCard();
    } else if (code == BlueExtraCode) {
        playBlueCard(kExtraPlayIndex);
        dealBlueCard();
    } else if (code >= FirstRedCardCode && code <= LastRedCardCode) {
        const int index = code - FirstRedCardCode;
        if (godMode)
            spawnKind(index, design::redTeam);
        else
            playRedCard(index);
    } else if (code >= FirstBlueCardCode && code <= LastBlueCardCode) {
        const int index = code - FirstBlueCardCode;
        if (godMode)
            spawnKind(index, design::blueTeam);
        else
            playBlueCard(index);
    } else if (code == OverlayCode) {
        showOverlay = !showOverlay;
    } else if (code == WireframeCode) {
        toggleWireframe();
    } else if (code == SamplingCode) {
        switchTextureSampling();
    } else if (code == MipmapCode) {
        stepMipmaps();
    } else if (code == GodModeCode) {
        godMode = !godMode;
        if (overlay != nullptr)
            overlay->godModeText = godMode ? "on" : "off";
    } else if (code == SoundCode) {
        soundOn = !soundOn;
        std::printf("sound: %s\n", soundOn ? "on" : "off");
        std::fflush(stdout);
    } else if (code == CullingCode) {
        if (frustumCulling) {
            frustumCulling = false;
            if (overlay != nullptr)
                overlay->frustumCullingText = "off";
        } else {
            // The counts line takes over from the next frame's measurement on.
            frustumCulling = true;
        }
    }
}

void World::advance(float dt)
{
    // Units fight and move in slices of at most kLongestUnitStep: their drag overshoots on longer steps, which on a
    // slow machine turned fighters away from their targets and flung them off the field. Frames of 30 per second
    // or more are one slice, as before. Time beyond the most slices (a stopped process, a closed lid) is dropped:
    // the battle runs slower than the clock for that one frame. The spinning object and mana keep to whole frames.
    const int slices = unitSlices(dt);
    const float slice = slices > 1 ? std::min(dt / static_cast<float>(slices), kLongestUnitStep) : dt;
    for (int i = 0; i < slices; ++i)
        stepUnits(slice);

    if (spinPhase > kSpinWrap)
        spinPhase -= kSpinWrap;
    spinPhase = static_cast<float>(spinPhase + dt * kSpinRate);
    if (spinningObject != nullptr)
        spinningObject->setRotation(static_cast<float>(spinPhase * kHalfTurn));

    // Time keeps adding up between matches, so a new match grants its first point at once.
    manaTimer += dt;
    if (matchRunning && manaTimer > manaInterval) {
        if (redMana < maxMana)
            redMana += 1;
        if (blueMana < maxMana)
            blueMana += 1;
        manaTimer = 0.0f;
    }
}

void World::stepUnits(float step)
{
    // Whole-list scans and the indexes give the same choices and sums, so the step asks one or the other throughout.
    const bool indexed = usesIndexes();

    // Attacks change velocities and hit points but no position, so one index serves the whole loop.
    if (indexed)
        targetIndex.build(units);
    for (unit* fighter : units) {
        if (indexed && targetIndex.shortlist(*fighter, shortlist))
            fighter->selectTarget(shortlist);
        else
            fighter->selectTarget(units);
        projectile* shot = fighter->attack(step, &events);
        if (shot != nullptr)
            projectiles.push_back(shot);
    }

    // Shots fired this frame are in the list and fly at once.
    if (indexed)
        neighbourGrid.build(units);
    for (projectile* shot : projectiles) {
        shot->fly(step, &events);
        if (indexed && neighbourGrid.usable()) {
            // A shot's point has no body of its own: only the unit's radius reaches it.
            neighbourGrid.around(shot->position(), 0.0f, nearIndices);
            shot->hitTest(unitsAt(nearIndices), &events);
        } else {
            shot->hitTest(units, &events);
        }
    }

    for (unit* fighter : units) {
        if (fighter->dead && fighter->name == kAncientName)
            declareWinner(fighter->team);
    }

    removeFallen();

    // Each unit is pushed by its neighbours where they stand at that moment: those before it in the list have moved.
    if (indexed)
        neighbourGrid.build(units);
    for (size_t i = 0; i < units.size(); ++i) {
        unit* fighter = units[i];
        if (indexed && neighbourGrid.usable()) {
            neighbourGrid.around(fighter->position(), fighter->radius, nearIndices);
            fighter->move(step, unitsAt(nearIndices), heightGrid, gridScale);
            neighbourGrid.moved(static_cast<int>(i), fighter->position());
        } else {
            fighter->move(step, units, heightGrid, gridScale);
        }
        if (posesUnits)
            fighter->updatePose();
    }

    reclaimGraveyard();
}

bool World::usesIndexes() const
{
    return !plainScan && static_cast<int>(units.size()) >= indexedFrom;
}

const std::vector<unit*>& World::unitsAt(const std::vector<int>& indices)
{
    shortlist.clear();
    for (int index : indices)
        shortlist.push_back(units[static_cast<size_t>(index)]);
    return shortlist;
}

void World::declareWinner(int fallenTeam)
{
    Texture* picture = nullptr;
    int winner = 0;
    if (fallenTeam == design::redTeam) {
        picture = blueWinsTexture;
        winner = design::blueTeam;
    } else if (fallenTeam == design::blueTeam) {
        picture = redWinsTexture;
        winner = design::redTeam;
    } else {
        return;
    }
    if (announcesWins) {
        std::fputs(winner == design::blueTeam ? "blue won" : "red won", stdout);
        std::fflush(stdout);
    }
    events.push_back(MatchEvent{MatchEventKind::Victory, winner, -1, glm::vec3(0.0f)});

    clearHand(blueHand);
    clearHand(redHand);
    const glm::mat4 fullScreen = glm::scale(glm::mat4(1.0f), glm::vec3(winScreenScale));
    // Only the latest win is shown; nothing else holds the earlier picture.
    delete winScreen;
    winScreen = new BaseInterface(cardQuad, 0.0f, 0.0f, interfaceShader, picture, fullScreen, screen);
}

void World::removeFallen()
{
    // Compacted in place, keeping the order of those that stay.
    size_t standing = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        unit* fighter = units[i];
        // A fallen unit may still be another's target, which must go on seeing its dead flag.
        if (fighter->dead)
            graveyard.push_back(fighter);
        else
            units[standing++] = fighter;
    }
    units.resize(standing);

    size_t flying = 0;
    for (size_t i = 0; i < projectiles.size(); ++i) {
        projectile* shot = projectiles[i];
        // Nothing but this list refers to a projectile.
        if (shot->finished)
            reclaimProjectile(shot);
        else
            projectiles[flying++] = shot;
    }
    projectiles.resize(flying);
}

void World::reclaimGraveyard()
{
    // Only live units are ever stepped, so only their targets are read again; a buried unit's own target never is.
    // Compacted in place, keeping the order of those still targeted.
    size_t stillTargeted = 0;
    for (size_t i = 0; i < graveyard.size(); ++i) {
        unit* fallen = graveyard[i];
        bool targeted = false;
        for (unit* fighter : units) {
            if (fighter->target == fallen) {
                targeted = true;
                break;
            }
        }
        if (targeted)
            graveyard[stillTargeted++] = fallen;
        else
            reclaimUnit(fallen);
    }
    graveyard.resize(stillTargeted);
}

void World::clearBattlefield()
{
    for (unit* fighter : units)
        graveyard.push_back(fighter);
    units.clear();
}

void World::clearHand(std::vector<Card*>& hand)
{
    // A card belongs to one hand only, so leaving it ends the card and its picture.
    for (Card* card : hand) {
        delete card->picture;
        delete card;
    }
    hand.clear();
}

void World::toggleWireframe()
{
    GLint mode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, mode);
    const bool wireframe = mode[0] == GL_LINE;
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_FILL : GL_LINE);
    if (overlay != nullptr)
        overlay->wireframeText = wireframe ? "off" : "on";
}

void World::switchTextureSampling()
{
    const bool toBilinear = textureFilterMode == 0;
    const GLint filter = toBilinear ? GL_LINEAR : GL_NEAREST;
    for (Texture* texture : textures) {
        // A picture that failed to load has no texture object to set.
        if (texture == nullptr || texture->id == 0)
            continue;
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    }
    textureFilterMode = toBilinear ? 1 : 0;
    if (overlay != nullptr)
        overlay->textureSamplingText = toBilinear ? "Bilinear" : "NN";
}

void World::stepMipmaps()
{
    GLint minFilter = GL_NEAREST;
    bool generate = false;
    int nextMode = 0;
    const char* label = "off";
    if (mipmapMode == 0) {
        minFilter = GL_LINEAR_MIPMAP_NEAREST;
        generate = true;
        nextMode = 1;
        label = "NN";
    } else if (mipmapMode == 1) {
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
        generate = true;
        nextMode = 2;
        label = "Bilinear";
    }
    for (Texture* texture : textures) {
        if (texture == nullptr || texture->id == 0)
            continue;
        glBindTexture(GL_TEXTURE_2D, texture->id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        if (generate)
            glGenerateMipmap(GL_TEXTURE_2D);
    }
    mipmapMode = nextMode;
    if (overlay != nullptr)
        overlay->mipmapText = label;
}

std::vector<BaseGameObject*> World::sceneObjects()
{
    std::vector<BaseGameObject*> drawables;
    drawables.reserve(units.size() + 1);
    for (unit* fighter : units)
        drawables.push_back(fighter->getDrawable());
    if (spinningObject != nullptr)
        drawables.push_back(spinningObject);
    return drawables;
}

std::vector<BaseGameObject*> World::projectileObjects()
{
    std::vector<BaseGameObject*> drawables;
    drawables.reserve(projectiles.size());
    for (projectile* shot : projectiles)
        drawables.push_back(shot->getDrawable());
    return drawables;
}

std::vector<InterfaceInterface*> World::interfaceElements()
{
    // Once a team has won its picture covers cards and overlay, and the mana figures freeze.
    if (winScreen != nullptr)
        return {winScreen};

    std::vector<InterfaceInterface*> elements;
    // The overlay and both computers' cues at most.
    elements.reserve(redHand.size() + blueHand.size() + 3);
    for (Card* card : redHand)
        elements.push_back(card->picture);
    for (Card* card : blueHand)
        elements.push_back(card->picture);
    if (overlay != nullptr) {
        if (showOverlay)
            elements.push_back(overlay);
        overlay->redManaText = decimal(redMana);
        overlay->blueManaText = decimal(blueMana);
    }
    for (int team = kRedIndex; team <= kBlueIndex; ++team) {
        if (computers[team] != nullptr && computerCues[team] != nullptr)
            elements.push_back(computerCues[team]);
    }
    return elements;
}

void World::clearMatchPieces()
{
    clearHand(redHand);
    clearHand(blueHand);
    for (unit* fighter : units)
        reclaimUnit(fighter);
    units.clear();
    for (unit* fallen : graveyard)
        reclaimUnit(fallen);
    graveyard.clear();
    for (projectile* shot : projectiles)
        reclaimProjectile(shot);
    projectiles.clear();
    delete winScreen;
    winScreen = nullptr;
}

void World::releaseAll()
{
    clearMatchPieces();
    delete cameraController;
    cameraController = nullptr;
}

int World::templateCount() const
{
    return unitTemplates != nullptr ? static_cast<int>(unitTemplates->size()) : 0;
}

std::string World::matchRefusal() const
{
    if (templateCount() <= ancientKind)
        return "unitconfig.txt gave " + decimal(templateCount()) + " unit kinds, " + decimal(ancientKind + 1) +
            " are needed";
    if (static_cast<int>(cardTextures.size()) < cardKinds)
        return "assetconfig.txt gave " + decimal(static_cast<int>(cardTextures.size())) + " card pictures, " +
            decimal(cardKinds) + " are needed";
    return std::string();
}

bool World::matchCanStart()
{
    const std::string reason = matchRefusal();
    if (reason.empty())
        return true;
    if (!matchRefusalReported) {
        std::printf("Cannot start a match: %s\n", reason.c_str());
        std::fflush(stdout);
        matchRefusalReported = true;
    }
    return false;
}

void World::startMatch()
{
    if (!matchCanStart())
        return;

    cardSpacing = screen->height() / cardRowsPerScreen;
    const float blueX = static_cast<float>(screen->width() - blueCardInset);
    // Top card first: slots handSize down to 1, each one spacing above the next.
    for (int slot = handSize; slot >= 1; --slot) {
        const int kind = random->next() % cardKinds;
        redHand.push_back(makeCard(kind, redCardX, static_cast<float>(slot) * static_cast<float>(cardSpacing)));
    }
    for (int slot = handSize; slot >= 1; --slot) {
        const int kind = random->next() % cardKinds;
        blueHand.push_back(makeCard(kind, blueX, static_cast<float>(slot) * static_cast<float>(cardSpacing)));
    }

    // The ancients' random spawn places are drawn and then overwritten by their fixed places.
    unit* redAncient = deploy(ancientKind, design::redTeam);
    redAncient->getDrawable()->setPosition(kRedAncientPlace);
    units.push_back(redAncient);
    unit* blueAncient = deploy(ancientKind, design::blueTeam);
    blueAncient->getDrawable()->setPosition(kBlueAncientPlace);
    units.push_back(blueAncient);

    matchRunning = true;
}

void World::newMatch()
{
    // Nothing outlives the match: no live unit is left to target the fallen, and no shot is left to fly.
    clearMatchPieces();
    redMana = 0;
    blueMana = 0;
    manaTimer = 0.0f;
    matchRunning = false;
    if (announcesWins) {
        std::puts("new match");
        std::fflush(stdout);
    }
    startMatch();
}

Card* World::makeCard(int kind, float x, float y)
{
    Card* card = new Card();
    card->x = x;
    card->y = y;
    card->kind = kind;
    card->cost = cardCosts[kind];
    card->picture = new BaseInterface(cardQuad, x, y, interfaceShader, cardTextures[kind], glm::mat4(1.0f), screen);
    return card;
}

void World::dealCard(std::vector<Card*>& hand, float x)
{
    // Without a picture for every kind no card can be shown.
    if (static_cast<int>(cardTextures.size()) < cardKinds || static_cast<int>(cardCosts.size()) < cardKinds)
        return;
    const int kind = random->next() % cardKinds;
    hand.push_back(makeCard(kind, x, static_cast<float>(cardSpacing)));
}

void World::dealRedCard()
{
    dealCard(redHand, redCardX);
}

void World::dealBlueCard()
{
    dealCard(blueHand, static_cast<float>(screen->width() - blueCardInset));
}

void World::playCard(std::vector<Card*>& hand, int& mana, int team, int index)
{
    if (index < 0 || index >= static_cast<int>(hand.size()))
        return;
    Card* card = hand[index];
    if (card->kind < 0 || card->kind >= templateCount() || (*unitTemplates)[card->kind] == nullptr)
        return;
    if (mana < card->cost) {
        events.push_back(MatchEvent{MatchEventKind::CardDenied, team, card->kind, glm::vec3(0.0f)});
        return;
    }

    mana -= card->cost;
    unit* fighter = deploy(card->kind, team);
    units.push_back(fighter);
    events.push_back(MatchEvent{MatchEventKind::CardPlayed, team, card->kind, fighter->position()});
    hand.erase(hand.begin() + index);
    // The cards below move up into the freed slot.
    for (size_t below = static_cast<size_t>(index); below < hand.size(); ++below) {
        Card* moved = hand[below];
        moved->y += static_cast<float>(cardSpacing);
        moved->picture->setPosition(moved->x, moved->y);
    }
    delete card->picture;
    delete card;
}

void World::playRedCard(int index)
{
    const size_t before = redHand.size();
    playCard(redHand, redMana, design::redTeam, index);
    if (redHand.size() < before)
        dealRedCard();
}

void World::playBlueCard(int index)
{
    const size_t before = blueHand.size();
    playCard(blueHand, blueMana, design::blueTeam, index);
    if (blueHand.size() < before)
        dealBlueCard();
}

void World::spawnKind(int kind, int team)
{
    if (kind < 0 || kind >= templateCount() || (*unitTemplates)[kind] == nullptr)
        return;
    unit* fighter = deploy(kind, team);
    units.push_back(fighter);
    events.push_back(MatchEvent{MatchEventKind::Spawned, team, kind, fighter->position()});
}

unit* World::deploy(int kind, int team)
{
    unit* fighter = (*unitTemplates)[kind]->spawn(team, *random);
    fighter->kind = kind;
    return fighter;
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

    cardQuad = QuadMesh::rectangle(cardWidth, cardHeight);

    // The spinning object is made of the first entries; without them the game runs without it.
    std::string missing;
    auto note = [&missing](const std::string& what) { missing += missing.empty() ? what : ", " + what; };
    if (models.empty() || models[0] == nullptr)
        note("model 0");
    Shaderprogram* litProgram = shaders.empty() ? nullptr : dynamic_cast<Shaderprogram*>(shaders[0]);
    if (litProgram == nullptr)
        note("shader 0 as a \"dl\" program");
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
    if (unitTemplates == nullptr)
        unitTemplates = new std::vector<UnitTemplate*>();
}
