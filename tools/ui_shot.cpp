// Renders the screen interface (layout pictures, then the debug overlay) over a plain stand-in
// battlefield into a 1280 by 720 PNG, for looking at the interface without playing.
// Run from the data folder: ui_shot [output.png]

#include <cstdio>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>

#include "app/Application.h"
#include "base/DataFiles.h"
#include "base/DataPath.h"
#include "base/ScreenSize.h"
#include "render/HiddenContext.h"
#include "render/ProgramBuilder.h"
#include "render/Shaderprogram.h"
#include "ui/BaseInterface.h"
#include "ui/Text.h"

namespace {

const int kShotWidth = 1280;
const int kShotHeight = 720;

// The overlay's program, built as the world builds it: fragment stage loaded first.
Shaderprogram* textProgram()
{
    return makeProgram<Shaderprogram>({{dataPath(DataFiles::textFragmentShader), GL_FRAGMENT_SHADER},
                                       {dataPath(DataFiles::textVertexShader), GL_VERTEX_SHADER}});
}

// Sky above a green field with darker furrows, so that transparent parts of the pictures show.
void drawBackdrop()
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kShotWidth, kShotHeight);
    glClearColor(0.45f, 0.62f, 0.80f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, kShotWidth, kShotHeight / 2);
    glClearColor(0.30f, 0.48f, 0.22f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.24f, 0.38f, 0.17f, 1.0f);
    for (int row = 20; row < kShotHeight / 2; row += 60) {
        glScissor(0, row, kShotWidth, 14);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string output = argc > 1 ? argv[1] : "ui_shot.png";

    GLFWwindow* window = openHiddenContext(64, 64, "ui_shot");
    if (window == nullptr) {
        std::fprintf(stderr, "ui_shot: no display or no 3.3 core context\n");
        return 1;
    }

    // Draws into a window-sized framebuffer of its own, whatever the hidden window's size.
    GLuint framebuffer = 0;
    GLuint colour = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kShotWidth, kShotHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glViewport(0, 0, kShotWidth, kShotHeight);

    ScreenSize screen(kShotWidth, kShotHeight);
    Application app(&screen);
    Text overlay(textProgram(), &screen);
    std::vector<BaseInterface*> layout = app.loadInterfaceLayout(dataPath(DataFiles::layout));
    overlay.frameTimeText = "16.666667";
    overlay.redManaText = "37";
    overlay.blueManaText = "52";

    drawBackdrop();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (BaseInterface* element : layout)
        element->draw();
    overlay.draw();
    glDisable(GL_BLEND);

    std::vector<unsigned char> pixels(static_cast<size_t>(kShotWidth) * kShotHeight * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kShotWidth, kShotHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // The framebuffer's rows run bottom first, as DevIL's lower-left origin expects.
    ilOriginFunc(IL_ORIGIN_LOWER_LEFT);
    ilEnable(IL_ORIGIN_SET);
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ilTexImage(kShotWidth, kShotHeight, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
    ilEnable(IL_FILE_OVERWRITE);
    const bool saved = ilSave(IL_PNG, output.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    if (!saved) {
        std::fprintf(stderr, "ui_shot: could not write %s\n", output.c_str());
        return 1;
    }
    std::printf("\nwrote %s\n", output.c_str());
    glfwTerminate();
    return 0;
}
