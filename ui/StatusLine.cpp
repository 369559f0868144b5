#include "ui/StatusLine.h"

#include <glm/glm.hpp>

#include "base/ScreenSize.h"
#include "ui/Text.h"

namespace {

const float kScale = 0.5f;
// The baseline's height above the window's bottom edge, in pixels: above the mana figures, between the hands.
const float kBaseline = 70.0f;
const glm::vec3 kColour(1.0f, 1.0f, 1.0f);

}  // namespace

StatusLine::StatusLine(Text* text, ScreenSize* screenSize) : font(text), screen(screenSize) {}

void StatusLine::draw()
{
    if (font == nullptr || text.empty())
        return;
    const float x = (static_cast<float>(screen->width()) - font->lineWidth(text, kScale)) * 0.5f;
    font->renderText(text, x, kBaseline, kScale, kColour);
}

void StatusLine::setPosition(float, float) {}
