#pragma once

struct GLFWwindow;

// Opens a hidden window with a 3.3 core context and makes it current, with GLEW and DevIL initialised, for programs
// that draw off screen (tests, tools, benchmarks). Tries up to `attempts` times, a little longer apart each time,
// because a busy X server now and then refuses a connection or a context. Null when no context could be had.
GLFWwindow* openHiddenContext(int width, int height, const char* title, int attempts = 1);
