#pragma once

#include <string>

#include <glm/glm.hpp>

#include "ui/InterfaceInterface.h"

class ScreenSize;
class Text;

// One short line of state centred in the window, low ("paused", a replay's speed and time) or high (the network's
// "waiting for blue"); draws nothing while its text is empty.
class StatusLine : public InterfaceInterface {
public:
    enum class Place { Low, High };

    std::string text;

    // The text's font draws it; null draws nothing.
    StatusLine(Text* font, ScreenSize* screen, Place place = Place::Low);

    void draw() override;
    // The line stays where it is.
    void setPosition(float x, float y) override;

private:
    Text* font = nullptr;
    ScreenSize* screen = nullptr;
    Place place = Place::Low;
};
