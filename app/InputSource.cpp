#include "app/InputSource.h"

#include <GLFW/glfw3.h>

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
