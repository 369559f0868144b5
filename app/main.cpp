#include <cstdio>

#include "app/Application.h"
#include "app/NetworkOptions.h"
#include "base/ScreenSize.h"

int main(int argc, char** argv)
{
    const NetworkOptions network = NetworkOptions::parse(argc, argv);
    if (!network.error.empty()) {
        std::fprintf(stderr, "kelvoshard: %s\n%s", network.error.c_str(), NetworkOptions::usage());
        return 2;
    }
    ScreenSize* screen =
        new ScreenSize(ScreenSize::fromCommandLine(static_cast<int>(network.rest.size()), network.rest.data()));
    Application* application = new Application(screen);
    application->networkPlanned = network.mode != NetworkOptions::Mode::None;
    if (application->initWindow() == -1)
        return -1;
    application->loadScene();
    if (!application->startNetwork(network))
        return 1;
    application->run();
    return 0;
}
