#pragma once

#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

struct GLFWwindow;

// A hidden GLFW window with a 3.3 core context (llvmpipe under Xvfb), GLEW and DevIL initialised.
// Created once per test process and kept; tests derive their fixtures from GlTest.
class GlContext {
public:
    // The shared context, created on first use; null (with a message) when no display is available.
    static GLFWwindow* get(int width = 64, int height = 64);
};

// An offscreen RGBA8 colour target with a depth buffer, for reading back what a draw produced.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    void bind() const;
    // RGBA bytes of one pixel; y counts from the bottom row as GL does.
    std::vector<unsigned char> pixel(int x, int y) const;
    std::vector<unsigned char> readAll() const;
    int width = 0;
    int height = 0;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
};

// Base fixture for tests that need a current GL context; skips the test when there is no display.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    GLFWwindow* window = nullptr;
};

// Base fixture for drawing the screen interface off screen: a black target of the given size, bound, with the
// interface pass's state (no depth test, no culling, alpha blending); deleted after the test.
class InterfaceTargetTest : public GlTest {
protected:
    InterfaceTargetTest(int width, int height) : targetWidth(width), targetHeight(height) {}
    void SetUp() override;
    void TearDown() override;
    int targetWidth = 0;
    int targetHeight = 0;
    OffscreenTarget* target = nullptr;
};

// Path of a file in the source tree, for tests that read the shipped data.
std::string sourcePath(const std::string& relative);
