#include "ui/StatusLine.h"

#include <glm/glm.hpp>

#include "base/ScreenSize.h"
#include "ui/Text.h"

namespace {

const float kScale = 0.6f;
// The baseline's distance below the window's top edge, in pixels.
const float kFromTop = 70.0f;
// Amber, apart from both teams' colours and readable on grass and sky.
const glm::vec3 kColour(1.0f, 0.85f, 0.2f);

}  // namespace

StatusLine::StatusLine(Text* font, ScreenSize* size) : text(font), screen(size) {}

void StatusLine::draw()
{
    if (text == nullptr || screen == nullptr || line.empty())
        return;
    const float width = text->lineWidth(line, kScale);
    const float x = (static_cast<float>(screen->width()) - width) * 0.5f;
    const float y = static_cast<float>(screen->height()) - kFromTop;
    text->renderText(line, x, y, kScale, kColour);
}

void StatusLine::setPosition(float, float) {}
