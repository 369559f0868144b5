#include "app/Application.h"
#include "base/ScreenSize.h"

int main(int argc, char** argv)
{
    ScreenSize* screen = new ScreenSize(ScreenSize::fromCommandLine(argc, argv));
    Application* application = new Application(screen);
    if (application->initWindow() == -1)
        return -1;
    application->loadScene();
    application->run();
    return 0;
}
