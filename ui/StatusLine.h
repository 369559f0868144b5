#pragma once

#include <string>

#include "ui/InterfaceInterface.h"

class ScreenSize;
class Text;

// One short line of state low in the middle of the window ("paused", or a replay's speed and time); draws nothing
// while its text is empty.
class StatusLine : public InterfaceInterface {
public:
    std::string text;

    // The text's font draws it; null draws nothing.
    StatusLine(Text* font, ScreenSize* screen);

    void draw() override;
    // The line stays where it is.
    void setPosition(float x, float y) override;

private:
    Text* font = nullptr;
    ScreenSize* screen = nullptr;
};
