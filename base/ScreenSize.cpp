/*
 * Takes the window size from the command line, where argc counts the program name.
 */
#include "base/ScreenSize.h"

#include <cstdlib>

ScreenSize ScreenSize::fromCommandLine(int argc, const char* const* argv)
{
    if (argc == 3)
        return ScreenSize(std::atoi(argv[1]), std::atoi(argv[2]));
    return ScreenSize(defaultWidth, defaultHeight);
}
