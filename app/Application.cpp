#include "app/Application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>

#include "base/DataPath.h"
#include "base/LoadingSteps.h"
#include "audio/BattleSound.h"
#include "app/World.h"
#include "app/CameraController.h"
#include "app/MatchRecorder.h"
#include "app/MatchRecording.h"
#include "app/NetworkOptions.h"
#include "app/NetworkSteps.h"
#include "game/ActionCode.h"
#include "net/HostSession.h"
#include "net/JoinSession.h"
#include "net/ServerSession.h"
#include "net/WatchSession.h"
#include "net/MatchFiles.h"
#include "net/PlayerToken.h"
#include "ui/StatusLine.h"
#include "render/PicturePrefetch.h"
#include "terrain/HeightMeshPrefetch.h"
#include "assets/AssetConfig.h"
#include "base/DataText.h"
#include "render/ProgramBuilder.h"
#include "render/QuadMesh.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"
#include "ui/BaseInterface.h"
#include "ui/InterfaceLayout.h"

namespace {

// How long a closing network side waits for its goodbye to be delivered.
const int kGoodbyeMilliseconds = 300;

}  // namespace

Application::Application(ScreenSize* screenSize) : screen(screenSize)
{
    // A failed initialisation shows up as a failed window creation.
    glfwInit();
}

int Application::initWindow()
{
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);

    // Importing the models, decoding the pictures and building the heightmap mesh need no context, so they run on
    // workers while the window and context are made, one after the other, so that the window's own thread keeps a
    // processor of its own.
    startPrefetches(workingDirectory());

    window = nullptr;
    // GLFW refuses sizes of 0 or less with an error of its own; we keep the game's one message.
    if (screen->width() > 0 && screen->height() > 0)
        window = glfwCreateWindow(screen->width(), screen->height(), "KELVOSHARD", nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr,
                     "Failed to open GLFW window. If you have an Intel GPU, they are not 3.3 compatible. Try the 2.1 "
                     "version of the tutorials.\n");
        glfwTerminate();
        return -1;
    }
    LoadingSteps::done("window and 3.3 context", "window");
    glfwMakeContextCurrent(window);

    glewExperimental = true;
    if (glewInit() != GLEW_OK)
        std::fprintf(stderr, "Failed to initialize GLEW\n");
    // GLEW's loader can leave a harmless GL_INVALID_ENUM behind on core contexts.
    glGetError();
    LoadingSteps::done("GLEW", "window");

    // The picture and heightmap workers started DevIL and are its only users until they are done.
    PicturePrefetch::finish();
    HeightMeshPrefetch::finish();
    ilInit();
    LoadingSteps::done("DevIL", "window");
    return 0;
}

void Application::run()
{
    // Taps are detected as pressed-then-released reads, which only sticky keys make possible.
    glfwSetInputMode(window, GLFW_STICKY_KEYS, GL_TRUE);
    do {
        glClear(GL_COLOR_BUFFER_BIT);
        frame();
        glfwSwapBuffers(window);
        glfwPollEvents();
    } while (glfwGetKey(window, GLFW_KEY_ESCAPE) != GLFW_PRESS && glfwWindowShouldClose(window) == 0);
    // The other side hears at once that this one left, rather than after its silence runs out.
    if (session != nullptr)
        session->close(kGoodbyeMilliseconds);
    // The sound device is closed so that it stops at once and a recording backend finishes its file.
    if (sound != nullptr)
        sound->close();
    if (recorder != nullptr && world != nullptr)
        recorder->finish(*world);
}

namespace {

// The picture program of every screen picture: fragment stage loaded first; its stages stay alive for the whole run.
Shaderprogram* buildPictureProgram(const std::string& directory, const std::string& fragmentPath,
                                   const std::string& vertexPath)
{
    return makeProgram<Shaderprogram>(
        {{directory + fragmentPath, GL_FRAGMENT_SHADER}, {directory + vertexPath, GL_VERTEX_SHADER}},
        StageObjects::Kept);
}

}  // namespace

std::vector<BaseInterface*> Application::loadInterfaceLayout(std::string path)
{
    std::vector<BaseInterface*> elements;
    const int width = screen->width();
    const int height = screen->height();
    const std::string directory = workingDirectory();

    std::string text;
    if (!readDataFile(path, text)) {
        std::fputs("Couldn't load Interface file", stdout);
        // Cards and the win picture draw with this program, so they still get one.
        interfaceShader = buildPictureProgram(directory, InterfaceLayout::defaultFragmentShader,
                                              InterfaceLayout::defaultVertexShader);
        return elements;
    }
    InterfaceLayout layout = InterfaceLayout::parse(fileNameOf(path), text, width, height);
    for (const DataProblem& problem : layout.problems)
        std::printf("%s\n", problem.message().c_str());

    Shaderprogram* program = buildPictureProgram(directory, layout.fragmentShaderPath, layout.vertexShaderPath);

    // Every picture gets its own quad, even when two share a size.
    for (const InterfaceLayout::Block& block : layout.blocks) {
        QuadMesh* quad = QuadMesh::rectangle(static_cast<float>(block.width), static_cast<float>(block.height));
        Texture* picture = new Texture();
        picture->load(directory + block.picturePath);
        elements.push_back(new BaseInterface(quad, block.x, block.y, program, picture, glm::mat4(1.0f), screen));
    }

    interfaceShader = program;
    return elements;
}

void Application::loadAssetConfig(std::string baseDirectory, std::string relativePath)
{
    AssetConfig config;
    std::string text;
    // A missing file is silent: the tables stay empty.
    if (readDataFile(baseDirectory + relativePath, text))
        config = AssetConfig::parse(fileNameOf(relativePath), text);
    for (const DataProblem& problem : config.problems)
        std::printf("%s\n", problem.message().c_str());
    std::fflush(stdout);
    LoadingSteps::done("asset file: read", "configuration files");

    if (world == nullptr)
        return;
    AssetConfig::Tables tables = config.load(baseDirectory);
    world->setAssetTables(tables.textures, tables.speculars, tables.models, tables.shaders, tables.cards);
    LoadingSteps::done("asset file: tables", "other");
}

namespace {

// Steps one network frame may play at most: a side that fell behind catches up at up to this many steps a frame.
const int kMostStepsPerFrame = 240;

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Codes that only change this side's view or sound, never the match: carried out here, at once.
bool staysLocal(int code)
{
    return code == OverlayCode || code == WireframeCode || code == SamplingCode || code == MipmapCode ||
        code == CullingCode || code == SoundCode;
}

}  // namespace

bool Application::startNetwork(const NetworkOptions& options)
{
    if (options.mode == NetworkOptions::Mode::None || world == nullptr)
        return true;
    LockstepSession::Settings settings;
    settings.program = net::programVersion();
    settings.files = net::matchFiles(workingDirectory());
    settings.realTime = true;
    settings.seed = std::random_device()();
    settings.room = options.room;
    // A player of a match server comes back to its seat with the token it was given, kept between runs.
    if (options.mode == NetworkOptions::Mode::Connect) {
        playerToken = PlayerToken::claim(options.address, options.port, options.room);
        settings.token = playerToken.token();
    }
    std::string why;
    std::unique_ptr<LockstepSession> made;
    switch (options.mode) {
    case NetworkOptions::Mode::Host:
        made = HostSession::listen("0.0.0.0", options.port, settings, why);
        break;
    case NetworkOptions::Mode::Join:
        made = JoinSession::connect(options.address, options.port, settings, why);
        break;
    case NetworkOptions::Mode::Connect:
        made = ServerSession::connect(options.address, options.port, settings, why);
        break;
    case NetworkOptions::Mode::Watch:
        made = WatchSession::connect(options.address, options.port, settings, why);
        break;
    case NetworkOptions::Mode::None:
        break;
    }
    if (made == nullptr) {
        std::fprintf(stderr, "kelvoshard: %s\n", why.c_str());
        return false;
    }
    session = made.release();
    if (options.mode == NetworkOptions::Mode::Host) {
        std::printf("listening on port %u\n", static_cast<unsigned>(session->port()));
        std::fflush(stdout);
    }
    // The network's steps take the world's draws first; a recording asked for then records them.
    networkSteps = new NetworkSteps(*session, *world);
    const char* recordPath = std::getenv("KELVOSHARD_RECORD");
    if (recordPath != nullptr && recordPath[0] != '\0')
        recorder = MatchRecorder::attach(*world, recordPath, MatchRecording::twoCommandVersion).release();
    networkStatus = new StatusLine(world->overlay, screen, StatusLine::Place::High);
    world->notices.push_back(networkStatus);
    lastDrawTime = glfwGetTime();
    return true;
}

void Application::networkFrame()
{
    const double t = glfwGetTime();
    const float dt = static_cast<float>(t - lastDrawTime);
    lastDrawTime = t;
    world->showFrameTime(dt);
    int code = world->cameraController->handleInput(dt, world->camera, window);
    if (staysLocal(code)) {
        world->carryOut(code);
        code = NoCode;
    }
    const double now = steadySeconds();
    networkSteps->frame(now, code);
    world->playFrom(*networkSteps, kMostStepsPerFrame);
    // Every match starts at the overview, on both sides.
    if (networkSteps->matches() > matchesSeen) {
        matchesSeen = networkSteps->matches();
        world->cameraController->showOverview();
    }
    networkStatus->text = session->status(now);
    if (!tokenSaved && session->token() != 0) {
        playerToken.keep(session->token());
        tokenSaved = true;
    }
}
