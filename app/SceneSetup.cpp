#include "app/Application.h"

// Scene setup and the per-frame hand-over to the World and the Renderer.
// Until those exist the main loop only clears and swaps.

void Application::loadScene()
{
}

void Application::frame()
{
}
