#pragma once

#include <map>
#include <string>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "ui/Character.h"
#include "ui/InterfaceInterface.h"

class Shaderprogram;
class ScreenSize;

// Screen text from a TrueType font; its draw is the debug overlay.
class Text : public InterfaceInterface {
public:
    std::string godModeText = "off";
    std::string frameTimeText = "0";
    std::string wireframeText = "off";
    std::string textureSamplingText = "NN";
    std::string mipmapText = "off";
    std::string frustumCullingText = "off";
    std::string transparencyText = "on";
    std::string redManaText;
    std::string blueManaText;
    std::map<char, Character> characters;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    Shaderprogram* shader = nullptr;
    glm::mat4 projection = glm::mat4(1.0f);

    // Rasterises codes 0..127 of "base\fonts\arial.ttf" at 48 pixels; needs a current GL context.
    Text(Shaderprogram* shader, ScreenSize* screen);
    // Draws text on one baseline from (x, y), in window pixels.
    void renderText(std::string text, float x, float y, float scale, glm::vec3 colour);
    // The debug overlay.
    void draw() override;
    void setPosition(float x, float y) override;
};
