#include "ui/StatusLine.h"

#include <glm/glm.hpp>

#include "base/ScreenSize.h"
#include "ui/Text.h"

namespace {

const float kScale = 0.6f;
// The baseline's distance below the window's top edge, in pixels.
const float kFromTop = 40.0f;
const glm::vec3 kColour(1.0f, 1.0f, 1.0f);

}  // namespace

StatusLine::StatusLine(Text* text, ScreenSize* screenSize) : font(text), screen(screenSize) {}

void StatusLine::draw()
{
    if (font == nullptr || text.empty())
        return;
    const float x = (static_cast<float>(screen->width()) - font->lineWidth(text, kScale)) * 0.5f;
    font->renderText(text, x, static_cast<float>(screen->height()) - kFromTop, kScale, kColour);
}

void StatusLine::setPosition(float, float) {}
