#pragma once

// Window size in pixels, fixed after start-up and shared by pointer with everything that lays out the screen.
class ScreenSize {
public:
    // The window the game opens when its command line names no size.
    static constexpr int defaultWidth = 1280;
    static constexpr int defaultHeight = 720;

    ScreenSize(int width, int height) : widthPixels(width), heightPixels(height) {}

    // Exactly two arguments after the program name give width and height (read like atoi); anything else gives the
    // default size.
    static ScreenSize fromCommandLine(int argc, const char* const* argv);

    int width() const { return widthPixels; }
    int height() const { return heightPixels; }

private:
    int widthPixels = defaultWidth;
    int heightPixels = defaultHeight;
};
