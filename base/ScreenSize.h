#pragma once

// Window size in pixels, fixed after start-up and shared by pointer with everything that lays out the screen.
class ScreenSize {
public:
    ScreenSize(int width, int height) : widthPixels(width), heightPixels(height) {}

    // Exactly two arguments after the program name give width and height (read like atoi); anything else gives 1280 by 720.
    static ScreenSize fromCommandLine(int argc, const char* const* argv);

    int width() const { return widthPixels; }
    int height() const { return heightPixels; }

private:
    int widthPixels = 1280;
    int heightPixels = 720;
};
