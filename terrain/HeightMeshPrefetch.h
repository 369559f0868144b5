#pragma once

#include <functional>
#include <string>
#include <vector>

#include "terrain/HeightMapTerrain.h"

// Reads heightmap pictures and builds their meshes on a worker thread ahead of their loading step, so that this work
// (which needs no GL) overlaps the creation of the window and its context; HeightMapTerrain::build still uploads the
// mesh and prints its lines in its own order. Only PNG and BMP pictures whose header gives a size that is read
// without a line are prepared here; every other file, and any picture the worker cannot read, is left to the
// loading step, which reads it and says what it says then. DevIL keeps one state for the process, so the worker
// starts it and is the only user of it until finish.
class HeightMeshPrefetch {
public:
    // Starts preparing the files in order (paths as HeightMapTerrain::build gets them; a path may repeat), after the
    // worker has run waitFirst when one is given. A prefetch still running is stopped and forgotten first.
    static void start(const std::vector<std::string>& paths, const std::function<void()>& waitFirst = nullptr);
    // Waits until the worker is done with DevIL and every mesh; nothing else may use DevIL while a prefetch runs.
    static void finish();
    // For a queued file the worker read and that is unchanged since: waits for the worker to finish, gives its
    // heights and mesh and true. False, with nothing changed, otherwise (not queued, already taken as often as
    // queued, not read there, or changed since); the caller then prepares the file itself.
    static bool take(const std::string& path, HeightMapTerrain::Prepared& prepared);
    // Stops the worker after the picture in hand and forgets every prepared mesh.
    static void stop();
};
