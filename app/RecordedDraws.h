#pragma once

#include <cstddef>
#include <vector>

#include "game/RandomSource.h"

// Gives back the values a recorded frame drew in the game, in order, and notes when a replay asks for other draws.
class RecordedDraws : public RandomSource {
public:
    // The values of the frame about to be played; not owned, kept alive until the next frame starts.
    void startFrame(const std::vector<int>& values);
    // The frame's next recorded value, 0 once they are used up.
    int next() override;
    // Whether the frame asked for exactly as many values as the game drew.
    bool drewAll() const { return draws != nullptr && asked == draws->size(); }
    std::size_t drawn() const { return asked; }

private:
    const std::vector<int>* draws = nullptr;
    std::size_t asked = 0;
};
