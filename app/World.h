#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/DesignFacts.h"
#include "game/MatchEvent.h"
#include "game/Policy.h"
#include "game/RandomSource.h"
#include "game/UnitGrid.h"
#include "game/UnitIndex.h"
#include "terrain/HeightGrid.h"

struct GLFWwindow;
class BaseGameObject;
class BaseInterface;
class BaseShaderprogram;
class Camera;
class CameraController;
class ComputerCue;
class GameObject;
class InputSource;
class InterfaceInterface;
class StepObserver;
class StepSource;
struct Step;
class Model;
class QuadMesh;
class ScreenSize;
class Shaderprogram;
class Text;
class Texture;
class UnitTemplate;
class projectile;
class unit;
struct Card;

// The whole game state: hands, mana, units, projectiles, asset tables, overlay and the switches it shows.
class World {
public:
    // Fixed numbers of the card hands and the match.
    static constexpr float redCardX = -90.0f;
    // Blue's column starts this far left of the right window edge.
    static constexpr int blueCardInset = 155;
    static constexpr int cardRowsPerScreen = 6;
    static constexpr int handSize = 4;
    static constexpr int cardKinds = design::cardKinds;
    // Template index of the unit each team defends; templates below it are the card kinds.
    static constexpr int ancientKind = design::ancientKind;
    static constexpr int maxMana = 100;
    static constexpr float manaInterval = 2.0f;
    static constexpr float cardWidth = 250.0f;
    static constexpr float cardHeight = 150.0f;
    static constexpr float winScreenScale = 5.5f;

    // Chooses the constructor that loads nothing, for rules that must run without a window.
    struct NoLoading {};

    bool godMode = false;
    float gridScale = 2.0f;
    Camera* camera = nullptr;
    GLFWwindow* window = nullptr;
    std::vector<Card*> redHand;
    std::vector<Card*> blueHand;
    int cardSpacing = 0;
    std::vector<Texture*> cardTextures;
    std::vector<int> cardCosts;
    Texture* blueWinsTexture = nullptr;
    Texture* redWinsTexture = nullptr;
    BaseInterface* winScreen = nullptr;
    float manaTimer = 0.0f;
    int redMana = 0;
    int blueMana = 0;
    std::vector<Texture*> textures;
    std::vector<Texture*> speculars;
    std::vector<Model*> models;
    std::vector<BaseShaderprogram*> shaders;
    int drawnCount = 0;
    int culledCount = 0;
    bool frustumCulling = false;
    // Null in a world built with NoLoading; every use checks.
    Text* overlay = nullptr;
    bool showOverlay = true;
    // Null in a world built for the rules alone; only where cards and the win are drawn reads it.
    ScreenSize* screen = nullptr;
    CameraController* cameraController = nullptr;
    std::vector<UnitTemplate*>* unitTemplates = nullptr;
    std::vector<unit*> units;
    std::vector<projectile*> projectiles;
    HeightGrid::Table heightGrid;
    float lastFrameTime = 0.0f;
    int textureFilterMode = 0;
    int mipmapMode = 0;
    Shaderprogram* interfaceShader = nullptr;
    QuadMesh* cardQuad = nullptr;
    GameObject* spinningObject = nullptr;
    float spinPhase = 0.0f;
    bool matchRunning = false;
    // Whether the battle is heard; M switches it and says so on standard output.
    bool soundOn = true;

    // What happened in the current frame, in order; emptied when a frame starts (scriptedFrame and update).
    MatchEvents events;
    // Every random number of the rules (card kinds, spawn places) is drawn here.
    RandomSource* random = &RandomSource::cLibrary();
    // Told of every step the world plays, in this order (the recorder, the sounds, a runner's counters); not owned.
    std::vector<StepObserver*> observers;
    // The team that won the current match (1 red, 2 blue), 0 while none has; kept exactly as long as the win picture.
    int winner = 0;
    // Whether a win ("red won") and a new match ("new match") are written to standard output; front ends playing
    // many matches leave them out.
    bool announcesWins = true;
    // Whether units' hand parts are posed after they move; only drawing reads the poses (and the heading), so front
    // ends that draw nothing may skip them.
    bool posesUnits = true;

    // Index of a team in the per-team arrays below: computer players, their switches and cues.
    static constexpr int redIndex = 0;
    static constexpr int blueIndex = 1;
    // The computer's players of the teams (index 0 red, switched by F10; 1 blue, by F7); null while a team's switch
    // is off. Each is the runner's "computer" policy, made afresh when switched on.
    std::unique_ptr<Policy> computers[2];
    // The team index whose computer is asked first when both play; it alternates from frame to frame.
    int computerFirst = 0;
    // The marks beside the mana figures while a computer plays; null in a world without the overlay's font.
    ComputerCue* computerCues[2] = {nullptr, nullptr};
    // Screen notes a front end adds (the network's status line), drawn last, over the win picture too; not owned.
    std::vector<InterfaceInterface*> notices;

    // Units that left `units` but may still be some live unit's target; freed once no live unit points at them.
    std::vector<unit*> graveyard;
    // The reason a match cannot start is told once per run, not on every X.
    bool matchRefusalReported = false;
    // Target selection, hits and crowding measure every unit against the whole list instead of asking the spatial
    // indexes below; both ways give the same choices and sums. Kept for comparison.
    bool plainScan = false;
    // Smaller armies are scanned whole all the same: for them the indexes cost as much as they save.
    int indexedFrom = 128;

    // Loads the height grid, the win pictures and the text program and creates the overlay.
    explicit World(ScreenSize* screen);
    // Same fields and camera controller, but nothing is loaded: no GL, no files, overlay null.
    World(ScreenSize* screen, NoLoading);
    // The rules alone, for front ends without a window: nothing is loaded, and with no screen the cards and the win
    // get no pictures (the hands keep their cards' kinds, costs and slots).
    explicit World(NoLoading);

    // One frame: clock, overlay lines, camera and keys, then the game itself.
    void update();
    // The same frame with keys, cursor and clock read from a scripted source.
    void update(InputSource& input);
    // The frame without the camera: the clock reads t and the key command is already known.
    void scriptedFrame(float t, int code);
    // Plays one step: the observers hear it start, its command is carried out, the battle advances to its time (from
    // the last step's), and the observers hear it end. Every way of driving the rules comes through here.
    void play(const Step& step);
    // Plays steps from the source, at most `most` of them, until it has none for now; returns how many were played.
    int playFrom(StepSource& source, int most);
    // The command a frame carries out: a person's key command as it is (F7 and F10 also switch a computer on or off),
    // otherwise, when no key gave one, a card of a team the computer plays, or NoCode.
    int frameCommand(int keyCode);

    // Frame time since the last frame, written with the culling counts into the overlay.
    float measureFrame(float t);
    // The action of one key command code.
    void carryOut(int code);
    // Combat, win check, removals, movement, spin and mana for a frame of dt seconds.
    void advance(float dt);

    // Rendering switches; they act on the current GL context.
    void toggleWireframe();
    void switchTextureSampling();
    void stepMipmaps();

    // Per-frame lists for the renderer.
    std::vector<BaseGameObject*> sceneObjects();
    std::vector<BaseGameObject*> projectileObjects();
    // Also writes both teams' mana into the overlay while no team has won.
    std::vector<InterfaceInterface*> interfaceElements();

    void startMatch();
    // A new match from any state: the win picture, units, projectiles and hands go, both manas are 0, and the match
    // starts as X starts the first one.
    void newMatch();
    // Back to the rules' state just after loading (StateHash::ofRules equal to a fresh world's), for a replay that
    // starts again or a network side that re-simulates from the first step: no match, no pieces, both manas and the
    // clocks at 0, god mode off.
    void restart();
    void dealRedCard();
    void dealBlueCard();
    void playRedCard(int index);
    void playBlueCard(int index);

    void loadHeightGrid(const std::string& path);
    void setAssetTables(std::vector<Texture*> textures, std::vector<Texture*> speculars, std::vector<Model*> models,
                        std::vector<BaseShaderprogram*> shaders, std::vector<Texture*> cardTextures);
    void loadUnitConfig(const std::string& directory);

    // Number of unit kinds read so far (0 before the unit configuration).
    int templateCount() const;
    // Why X cannot start a match (too few unit kinds or card pictures), or "" when it can.
    std::string matchRefusal() const;

    // Frees every card, unit, projectile, the win picture and the camera controller, for front ends that make a world
    // per match; the world is not used afterwards. The game itself keeps its one world to the end.
    void releaseAll();

    // F7 or F10: a team's computer on or off, told on standard output.
    void switchComputer(int teamIndex);
    // The card a team's computer plays now, as that team's key command, or NoCode.
    int computerCommand(int teamIndex);
    // Writes a frame's length (dt seconds) into the overlay, with the culling counts.
    void showFrameTime(float dt);

private:
    void initialiseRules();
    Card* makeCard(int kind, int slot, int team);
    // Puts the card's picture at its slot of its team's column, making it first; nothing without a screen.
    void placeCard(Card& card, int team);
    void dealCard(std::vector<Card*>& hand, int team);
    void playCard(std::vector<Card*>& hand, int& mana, int team, int index);
    void spawnKind(int kind, int team);
    // A new unit of template kind for team, told its kind; not yet in any list.
    unit* deploy(int kind, int team);
    bool matchCanStart();
    void clearHand(std::vector<Card*>& hand);
    // Both hands, every unit (the fallen too), every shot and the win picture, freed and emptied.
    void clearMatchPieces();
    void clearBattlefield();
    void declareWinner(int fallenTeam);
    void removeFallen();
    void reclaimGraveyard();
    void completeFrame(const Step& step, float dt);
    // One slice of the battle: targets and attacks, shots, the win check, removals, crowding and movement.
    void stepUnits(float step);
    // Whether this step asks the indexes rather than scanning the whole list.
    bool usesIndexes() const;
    // The units at these list indices, in the order given, in a list reused by every call.
    const std::vector<unit*>& unitsAt(const std::vector<int>& indices);

    // This frame's units by position, and lists reused from frame to frame so that the frame allocates nothing.
    UnitIndex targetIndex;
    UnitGrid neighbourGrid;
    std::vector<unit*> shortlist;
    std::vector<int> nearIndices;
};
