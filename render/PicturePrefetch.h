#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/TexturePixels.h"

// Decodes picture files on a worker thread ahead of their loading step, so that the decoding (which needs no GL)
// overlaps the creation of the window and its context; Texture::load still makes the GL texture in its own order.
// Only PNG and BMP pictures whose header gives a size that is read without a line are decoded here; every other
// file, and any picture the worker cannot decode, is left to the loading step, which reads it and says what it says
// then. DevIL keeps one state for the process, so the worker starts it and is the only user of it until finish.
class PicturePrefetch {
public:
    // Starts decoding the files in order (paths as Texture::load gets them; a path may repeat), after the worker
    // has run waitFirst when one is given. A prefetch still running is stopped and forgotten first.
    static void start(const std::vector<std::string>& paths, const std::function<void()>& waitFirst = nullptr);
    // Waits until the worker is done with DevIL; nothing else may use DevIL while a prefetch runs.
    static void finish();
    // For a queued file the worker decoded and that is unchanged since: waits for the worker to finish, gives the
    // pixels and true. False, with nothing changed, otherwise (not queued, already taken as often as queued, not
    // decoded there, or changed since); the caller then decodes the file itself.
    static bool take(const std::string& path, TexturePixels& pixels);
    // Stops the worker after the picture in hand and forgets every decoded picture.
    static void stop();
};
