/*
 * Gives the drawing tests one hidden OpenGL context per process and framebuffers whose pixels they
 * can read back. GlTest::SetUp fetches the shared window and makes it current, and
 * InterfaceTargetTest::SetUp builds its target only after that, since creating, using and deleting
 * a target all need a current context. GL state outlives a test because the context does, so each
 * fixture sets what it relies on.
 */
#include "tests/support/GlContext.h"

#include <cstdio>
#include <cstdlib>

#include <GLFW/glfw3.h>

#include "render/HiddenContext.h"

GLFWwindow* GlContext::get(int width, int height)
{
    static GLFWwindow* window = nullptr;
    static bool tried = false;
    // The attempt is remembered apart from its result, so a failed one is not repeated for every
    // test; after the first call, width and height have no effect.
    if (tried)
        return window;
    tried = true;
    glfwSetErrorCallback([](int code, const char* description) {
        std::fprintf(stderr, "GlContext: GLFW error %d: %s\n", code, description);
    });
    window = openHiddenContext(width, height, "kelvo-test", 5);
    if (window == nullptr)
        std::fprintf(stderr, "GlContext: no 3.3 core context available (no display?)\n");
    return window;
}

OffscreenTarget::OffscreenTarget(int w, int h) : width(w), height(h)
{
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has a single level, while GL's default minifying filter expects mipmaps and
    // would leave it incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glBindTexture(GL_TEXTURE_2D, 0);
    glViewport(0, 0, w, h);
}

OffscreenTarget::~OffscreenTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &colour);
    glDeleteRenderbuffers(1, &depth);
}

void OffscreenTarget::bind() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

std::vector<unsigned char> OffscreenTarget::pixel(int x, int y) const
{
    std::vector<unsigned char> rgba(4, 0);
    // Only the read binding moves; draws still go to the framebuffer bound for drawing.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::vector<unsigned char> OffscreenTarget::readAll() const
{
    // Rows come bottom first without padding, so pixel (x, y) starts at (y * width + x) * 4: with
    // width 64, pixel (2, 1) starts at byte 264.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

void GlTest::SetUp()
{
    window = GlContext::get();
    // Under the test command a display is always there, so a missing context is a failure, not a reason to skip.
    if (window == nullptr && std::getenv("KELVO_UNDER_XVFB") != nullptr)
        FAIL() << "no OpenGL 3.3 context although the test command started a display";
    if (window == nullptr)
        GTEST_SKIP() << "no OpenGL 3.3 context (run under Xvfb)";
    glfwMakeContextCurrent(window);
}

void InterfaceTargetTest::SetUp()
{
    GlTest::SetUp();
    // A skip or fatal failure returns only from GlTest::SetUp, so it has to be asked for here
    // before any GL call.
    if (IsSkipped() || HasFatalFailure())
        return;
    target = new OffscreenTarget(targetWidth, targetHeight);
    target->bind();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // White at alpha 0.5 over the black clear colour gives 0.5 in each colour channel.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void InterfaceTargetTest::TearDown()
{
    glDisable(GL_BLEND);
    // GoogleTest calls TearDown after a skipped SetUp too; target is then still null and delete
    // does nothing.
    delete target;
    target = nullptr;
}

std::string sourcePath(const std::string& relative)
{
    return std::string(KELVO_SOURCE_DIR) + "/" + relative;
}
