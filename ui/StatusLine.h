#pragma once

#include <string>

#include "ui/InterfaceInterface.h"

class ScreenSize;
class Text;

// One line of text centred near the top of the window, such as the network's "waiting for blue"; nothing at all
// while its text is empty.
class StatusLine : public InterfaceInterface {
public:
    // text draws it in the overlay's font; null draws nothing.
    StatusLine(Text* text, ScreenSize* screen);

    std::string line;

    void draw() override;
    // The line stays centred at the top.
    void setPosition(float x, float y) override;

private:
    Text* text = nullptr;
    ScreenSize* screen = nullptr;
};
