#pragma once

#include <string>
#include <vector>

#include "base/ScreenSize.h"
#include "net/PlayerToken.h"

struct GLFWwindow;
class World;
class Renderer;
class BaseInterface;
class BattleSound;
class MatchRecorder;
class StepSounds;
class Shaderprogram;
class LockstepSession;
class NetworkOptions;
class NetworkSteps;
class ReplayPlayback;
class StatusLine;
class StepSource;

// The outermost object: owns the window, the World and the Renderer, and runs the main loop.
class Application {
public:
    GLFWwindow* window = nullptr;
    World* world = nullptr;
    Renderer* renderer = nullptr;
    ScreenSize* screen = nullptr;
    // Null until scene setup has run; silent where the machine has no sound output.
    BattleSound* sound = nullptr;
    // The picture program built by the last loadInterfaceLayout; also handed to the World once it exists.
    Shaderprogram* interfaceShader = nullptr;
    // Set when KELVOSHARD_RECORD names a file to record the match into.
    MatchRecorder* recorder = nullptr;
    // The battle's sounds as an observer of the world's steps; null until scene setup has run.
    StepSounds* heard = nullptr;

    // Set before loadScene when a network match will follow, which records the match its own way.
    bool networkPlanned = false;
    // Set by startNetwork for a network match; null in a match on this one machine.
    LockstepSession* session = nullptr;
    NetworkSteps* networkSteps = nullptr;
    StatusLine* networkStatus = nullptr;
    // Set before loadScene to play a recording in the window instead of a match; not owned.
    ReplayPlayback* replay = nullptr;
    // Where the frames' steps come from: the replay, or else the keys with the computer players and the pause.
    StepSource* steps = nullptr;
    // Steps the source is asked for per drawn frame.
    int stepsPerFrame = 1;
    // "paused", or the replay's speed and time, low in the middle of the window.
    StatusLine* statusLine = nullptr;

    explicit Application(ScreenSize* screen);

    // Opens the window with a 3.3 core context; -1 when the window cannot be created.
    int initWindow();
    // Builds the whole scene; afterwards world and renderer are set.
    void loadScene();
    // Runs frames until Escape or the close box, then ends the recording if there is one.
    void run();
    // One frame's game work between the clear and the swap: the World's update, then the Renderer's frame.
    void frame();
    // Hosts or joins a network match (after loadScene): its steps then drive the world. False, with one line on
    // standard error, when the port cannot be opened or the address read.
    bool startNetwork(const NetworkOptions& options);

    // Starts importing the model files and then decoding the picture files that the world and loadScene will load
    // from directory: the scene's own, the layout file's and the asset file's (those two files are read here once,
    // without a word on the console; a missing or broken file adds none).
    static void startPrefetches(const std::string& directory);

    // Reads the screen layout file; returns its pictures in file order.
    std::vector<BaseInterface*> loadInterfaceLayout(std::string path);
    // Reads the asset configuration file and hands its tables to the World.
    void loadAssetConfig(std::string baseDirectory, std::string relativePath);

private:
    // A network match's frame: the clock, the camera and the keys, the network, the steps that are ready, the status.
    void networkFrame();

    // The window's clock at the last network frame, and how many matches had started by then.
    double lastDrawTime = 0.0;
    int matchesSeen = 0;
    // A match server's player: where its token is kept, and whether this run's token is written there.
    PlayerToken playerToken;
    bool tokenSaved = false;
};
