#pragma once

#include <string>

#include "ui/InterfaceInterface.h"

class Text;

// The mark beside a team's mana figure that says the computer plays that team's cards: "CPU" in the team's colour,
// on the mana figure's baseline, right of red's figure and left of blue's, where nothing else is drawn.
class ComputerCue : public InterfaceInterface {
public:
    static constexpr const char* label = "CPU";

    // team 1 is red, 2 blue; the text's font draws it. Red's cue keeps clear of the widest figure red's mana shows.
    ComputerCue(Text* text, int team, const std::string& widestFigure);

    void draw() override;
    // The cue stays beside its mana figure.
    void setPosition(float x, float y) override;

    float x() const { return left; }
    float y() const { return baseline; }

private:
    Text* text = nullptr;
    int team = 1;
    float left = 0.0f;
    float baseline = 0.0f;
};
