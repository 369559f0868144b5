#include <memory>

#include "app/Application.h"
#include "app/ReplayPlayback.h"
#include "base/ScreenSize.h"

int main(int argc, char** argv)
{
    // "--replay FILE" plays a recording in the window; a file that cannot be played ends the program here.
    std::unique_ptr<ReplayPlayback> replay;
    const int refused = ReplayPlayback::takeFromArguments(argc, argv, replay);
    if (refused != 0)
        return refused;
    ScreenSize* screen = new ScreenSize(ScreenSize::fromCommandLine(argc, argv));
    Application* application = new Application(screen);
    application->replay = replay.get();
    if (application->initWindow() == -1)
        return -1;
    application->loadScene();
    application->run();
    return 0;
}
