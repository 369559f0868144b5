/*
 * Starts the program: reads the arguments, builds the application, then runs it until it ends.
 * Each stage can stop the program with its own exit code, and the later ones rely on what the
 * earlier ones set up.
 */
#include <cstdio>
#include <memory>

#include "app/Application.h"
#include "app/NetworkOptions.h"
#include "app/ReplayPlayback.h"
#include "base/ScreenSize.h"

int main(int argc, char** argv)
{
    // "--replay FILE" plays a recording in the window; a file that cannot be played ends the program here.
    std::unique_ptr<ReplayPlayback> replay;
    const int refused = ReplayPlayback::takeFromArguments(argc, argv, replay);
    if (refused != 0)
        return refused;
    const NetworkOptions network = NetworkOptions::parse(argc, argv);
    if (network.helpAsked) {
        std::fputs(NetworkOptions::help().c_str(), stdout);
        return 0;
    }
    // Help has already been answered, so it wins over a bad option. A parse error is reported
    // ahead of the replay conflict, and both exit with 2.
    if (!network.error.empty() || (replay != nullptr && network.mode != NetworkOptions::Mode::None)) {
        std::fprintf(stderr, "kelvoshard: %s\n%s",
                     network.error.empty() ? "--replay plays alone, without --host or --join" : network.error.c_str(),
                     NetworkOptions::usage().c_str());
        return 2;
    }
    ScreenSize* screen =
        new ScreenSize(ScreenSize::fromCommandLine(static_cast<int>(network.rest.size()), network.rest.data()));
    Application* application = new Application(screen);
    // The application only borrows the recording; the unique_ptr in main keeps it alive until run
    // has returned.
    application->replay = replay.get();
    application->networkPlanned = network.mode != NetworkOptions::Mode::None;
    if (application->initWindow() == -1)
        return -1;
    application->loadScene();
    if (!application->startNetwork(network))
        return 1;
    application->run();
    return 0;
}
