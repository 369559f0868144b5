#pragma once

#include <functional>

// Start-up reports each loading step as it finishes, so the start-up benchmark can time the game's own loading.
// Nothing listens in the game itself, where a report costs one check.
class LoadingSteps {
public:
    // Receives the step's name and its kind ("pictures", "models", "shaders", ...).
    using Listener = std::function<void(const char* step, const char* kind)>;

    static void listen(Listener listener);
    static void done(const char* step, const char* kind);
};
