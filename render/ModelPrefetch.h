#pragma once

#include <string>
#include <vector>

#include "render/ModelLoader.h"

// Imports model files on a worker thread ahead of their loading step, so that the import (which needs no GL) overlaps
// the creation of the window and its context. Only the triangles are prepared; loadModel still makes the GL objects
// in its own order. What a later read takes from here is what reading the file at that moment would give: an entry
// whose file changed size or modification time since the worker read it is dropped and the file is read again.
class ModelPrefetch {
public:
    // Starts importing the files in order (paths as loadModel gets them; a path may repeat). A prefetch still running
    // is stopped and forgotten first.
    static void start(const std::vector<std::string>& paths);
    // For a file of the running prefetch: waits for its import, gives its outcome (as importModelFile returns it) and
    // its triangles, and true. False, with nothing changed, for a file that was not queued, was already taken as often
    // as it was queued, or has changed since.
    static bool take(const std::string& path, bool& readable, ModelTriangles& triangles);
    // Waits until the worker has imported every file (or was stopped). Assimp's importers share some state of the
    // library, so a file is imported elsewhere only once the worker is done.
    static void finish();
    // Stops the worker after the file in hand and forgets every prepared file.
    static void stop();
};
