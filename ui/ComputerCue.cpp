/*
 * Works out the cue's left edge once, at construction, from widths the font measures, so drawing
 * only renders the label at that stored spot; with a null font both steps do nothing.
 */
#include "ui/ComputerCue.h"

#include <string>

#include <glm/glm.hpp>

#include "game/DesignFacts.h"
#include "ui/TeamColours.h"
#include "ui/Text.h"

namespace {

const float kCueScale = 0.5f;
// Room between the cue and the mana figure.
const float kGap = 12.0f;

}  // namespace

ComputerCue::ComputerCue(Text* font, int cueTeam, const std::string& widestFigure)
    : text(font), team(cueTeam), baseline(Text::manaBaseline)
{
    if (text == nullptr)
        return;
    // Text runs rightwards from left, so only blue subtracts the label's width.
    if (team == design::redTeam)
        left = Text::redManaX + text->lineWidth(widestFigure, Text::manaScale) + kGap;
    else
        left = Text::blueManaX - kGap - text->lineWidth(label, kCueScale);
}

void ComputerCue::draw()
{
    if (text == nullptr)
        return;
    text->renderText(label, left, baseline, kCueScale, teamColour(team));
}

void ComputerCue::setPosition(float, float) {}
