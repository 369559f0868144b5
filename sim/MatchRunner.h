#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/World.h"

class RulesData;

// Plays whole matches of the real rules without a window, as fast as the processor allows: the match starts with the
// start command, then each frame one team's policy (red in even frames, blue in odd ones: the game too carries out
// one command per frame) chooses the frame's action code, until an ancient falls or the time limit is reached.
class MatchRunner {
public:
    struct Settings {
        std::string red = "random";
        std::string blue = "random";
        // Seconds per frame, and the game time after which a match is a draw.
        double step = 1.0 / 60.0;
        double limit = 600.0;
        // An experiment of the runner, not of the game: red's and blue's hands hold only cards of this card kind,
        // each card of another kind turned into one of it (with its cost) before the side chooses; -1 deals as the
        // game does.
        std::array<int, 2> dealtKind = {-1, -1};
    };

    struct Result {
        int index = 0;
        std::uint64_t seed = 0;
        // 1 red, 2 blue, 0 none (the time limit, or both ancients fallen in one frame).
        int winner = 0;
        // Game seconds from the start command to the last frame.
        double seconds = 0.0;
        int frames = 0;
        // By team (0 red, 1 blue) and card kind.
        std::array<std::array<int, World::cardKinds>, 2> cardsPlayed = {};
        std::array<std::array<int, World::cardKinds>, 2> aliveAtEnd = {};
        // Events counted over the match.
        int strikes = 0;
        int shots = 0;
        int heals = 0;
        int deaths = 0;
    };

    // Called now and then from the thread that called playMany with the number of matches finished so far.
    using Progress = std::function<void(int finished)>;

    // The policies must be registered (PolicyRegistry) and data must let a match start.
    MatchRunner(const RulesData& data, Settings settings);

    // One match; the same seed always plays the same match. Rules, red and blue draw from separate streams of it.
    Result play(int index, std::uint64_t seed) const;
    // count matches with seeds firstSeed + index on jobs threads; the results, in index order, do not depend on jobs.
    std::vector<Result> playMany(int count, std::uint64_t firstSeed, int jobs, const Progress& progress) const;

private:
    const RulesData* data = nullptr;
    Settings settings;
};
