// Start-up cost: the time from process start to the first frame shown, step by step.
// The tool starts the game's own window and scene setup with a listener on their loading steps, timing each, then
// draws and shows the first frame. With --whole it times loadScene in one piece instead, without listening, to check
// that the steps add up to the real thing.
// Run from the data folder under a display: bench_startup [--whole]
// Prints "step<TAB>name<TAB>category<TAB>milliseconds<TAB>resident megabytes after the step" lines, then the total and
// the process's peak resident memory.

#include <chrono>
#include <cstdio>
#include <cstring>

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include "app/Application.h"
#include "base/LoadingSteps.h"
#include "base/ScreenSize.h"
#include "bench/ProcessFigures.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StepTimer {
    Clock::time_point last = Clock::now();

    // Prints the time since the previous mark as one step of the given category.
    void mark(const char* step, const char* category)
    {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - last).count();
        std::printf("step\t%s\t%s\t%.2f\t%.1f\n", step, category, ms, ProcessFigures::residentMegabytes());
        last = now;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const double beforeMain = ProcessFigures::millisecondsSinceProcessStart();
    const bool whole = argc > 1 && std::strcmp(argv[1], "--whole") == 0;
    StepTimer timer;
    std::printf("step\tprocess start to main\tprocess\t%.2f\t%.1f\n", beforeMain, ProcessFigures::residentMegabytes());

    ScreenSize* screen = new ScreenSize(1280, 720);
    Application app(screen);
    timer.mark("windowing library", "window");
    if (!whole)
        LoadingSteps::listen([&timer](const char* step, const char* kind) { timer.mark(step, kind); });
    if (app.initWindow() == -1)
        return 1;
    if (whole)
        timer.mark("window, context, GLEW, DevIL", "window");

    app.loadScene();
    if (whole)
        timer.mark("loadScene", "whole");
    LoadingSteps::listen(nullptr);

    // The first frame exactly as the main loop draws it, until it is on screen.
    glfwSetInputMode(app.window, GLFW_STICKY_KEYS, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    app.frame();
    glfwSwapBuffers(app.window);
    glFinish();
    timer.mark("first frame: update, draw, swap", "first frame");
    glfwPollEvents();

    std::printf("total\t%.2f\n", ProcessFigures::millisecondsSinceProcessStart());
    std::printf("peak_resident_mb\t%.1f\n", ProcessFigures::peakResidentMegabytes());
    return 0;
}
