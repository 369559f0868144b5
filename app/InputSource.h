#pragma once

struct GLFWwindow;

// The few window reads the camera controller makes each frame, behind a seam so tests can script them.
class InputSource {
public:
    virtual ~InputSource() = default;
    // GLFW_PRESS or GLFW_RELEASE for a GLFW key code; with sticky keys a released tap reads PRESS once.
    virtual int key(int glfwKey) = 0;
    virtual void cursor(double& x, double& y) = 0;
    virtual void setCursor(double x, double y) = 0;
    // The windowing library's clock, in seconds.
    virtual double time() = 0;
    // Whether the key was tapped: with sticky keys a released key reads PRESS once more, and read at once again it
    // reads RELEASE.
    bool tapped(int glfwKey);
};

// The real window.
class GlfwInput : public InputSource {
public:
    explicit GlfwInput(GLFWwindow* window) : window(window) {}
    int key(int glfwKey) override;
    void cursor(double& x, double& y) override;
    void setCursor(double x, double y) override;
    double time() override;

private:
    GLFWwindow* window = nullptr;
};
