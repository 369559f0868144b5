#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "ui/Character.h"
#include "ui/InterfaceInterface.h"

class Shaderprogram;
class ScreenSize;

// Screen text from a TrueType font; its draw is the debug overlay.
class Text : public InterfaceInterface {
public:
    // Where the overlay draws each team's mana figure: the baseline's start in window pixels, and the scale.
    static constexpr float redManaX = 40.0f;
    static constexpr float blueManaX = 1240.0f;
    static constexpr float manaBaseline = 40.0f;
    static constexpr float manaScale = 0.8f;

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
    // How far renderText moves its pen over text at this scale, in window pixels.
    float lineWidth(const std::string& text, float scale) const;
    // The debug overlay.
    void draw() override;
    void setPosition(float x, float y) override;

private:
    // Draws length bytes of text; renderText and the overlay lines both come here.
    void drawLine(const char* text, std::size_t length, float x, float y, float scale, glm::vec3 colour);
    // An overlay line: the label followed directly by its value.
    void drawLabelled(const char* label, const std::string& value, float x, float y, float scale, glm::vec3 colour);

    // Reused from line to line, so that drawing allocates nothing once the longest line has been seen.
    std::string line;
    std::vector<float> lineVertices;
    // Glyph quads the vertex buffer has room for.
    std::size_t bufferGlyphs = 1;
};
