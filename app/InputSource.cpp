/*
 * Forwards key, cursor and clock reads to GLFW; the tap test makes two key reads in a row, and the
 * first uses up the stored press.
 */
#include "app/InputSource.h"

#include <GLFW/glfw3.h>

bool InputSource::tapped(int glfwKey)
{
    return key(glfwKey) == GLFW_PRESS && key(glfwKey) == GLFW_RELEASE;
}

int GlfwInput::key(int glfwKey)
{
    return glfwGetKey(window, glfwKey);
}

void GlfwInput::cursor(double& x, double& y)
{
    glfwGetCursorPos(window, &x, &y);
}

void GlfwInput::setCursor(double x, double y)
{
    glfwSetCursorPos(window, x, y);
}

double GlfwInput::time()
{
    return glfwGetTime();
}
