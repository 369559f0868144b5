#include "ui/StatusLine.h"

#include "base/ScreenSize.h"
#include "ui/Text.h"

namespace {

const float kScale = 0.5f;
// The low line's baseline above the window's bottom edge: above the mana figures, between the hands.
const float kLowBaseline = 70.0f;
// The high line's baseline below the window's top edge: under the title banner.
const float kHighFromTop = 110.0f;
const glm::vec3 kLowColour(1.0f, 1.0f, 1.0f);
// Amber: news about the other side, apart from both teams' colours.
const glm::vec3 kHighColour(1.0f, 0.85f, 0.2f);

}  // namespace

StatusLine::StatusLine(Text* text, ScreenSize* screenSize, Place where) : font(text), screen(screenSize), place(where) {}

void StatusLine::draw()
{
    if (font == nullptr || screen == nullptr || text.empty())
        return;
    const float x = (static_cast<float>(screen->width()) - font->lineWidth(text, kScale)) * 0.5f;
    const float y = place == Place::Low ? kLowBaseline : static_cast<float>(screen->height()) - kHighFromTop;
    font->renderText(text, x, y, kScale, place == Place::Low ? kLowColour : kHighColour);
}

void StatusLine::setPosition(float, float) {}
