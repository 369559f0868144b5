/*
 * Retries GLFW start-up and window creation until a window exists, then makes its context current
 * before GLEW loads its functions from it.
 */
#include "render/HiddenContext.h"

#include <chrono>
#include <thread>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>

GLFWwindow* openHiddenContext(int width, int height, const char* title, int attempts)
{
    GLFWwindow* window = nullptr;
    for (int attempt = 0; attempt < attempts && window == nullptr; ++attempt) {
        if (attempt > 0) {
            glfwTerminate();
            // Four attempts wait 300, 600 and 900 ms before the second, third and fourth.
            std::this_thread::sleep_for(std::chrono::milliseconds(300 * attempt));
        }
        if (!glfwInit())
            continue;
        // Set on every attempt, because starting GLFW again resets the hints to their defaults.
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    }
    if (window == nullptr)
        return nullptr;
    glfwMakeContextCurrent(window);
    // Lets GLEW load entry points that a core context does not report the old way.
    glewExperimental = true;
    glewInit();
    // GLEW's probing of a core context leaves an error behind; callers start from a clean state.
    glGetError();
    ilInit();
    return window;
}
