#pragma once

#include <cstdint>
#include <string>

class MatchRecording;
class RulesData;

// Plays a recorded match again without a window: each recorded frame is stepped from its recorded clock and command
// exactly as the game stepped it, with the recorded random values, and the state is checked against every hash.
class MatchReplay {
public:
    struct Outcome {
        // Whether every check held: same setup, same random draws, every hash equal, and the recording complete.
        bool matches = false;
        // Frames replayed.
        int frames = 0;
        std::uint64_t finalHash = 0;
        // The first team to win (1 red, 2 blue), 0 when none did or both fell in the same frame.
        int winner = 0;
        // The first frame at which the replay differed from the recording (1-based), 0 when none did.
        int divergedAt = 0;
        // Why matches is false, in one line.
        std::string problem;
    };

    static Outcome run(const MatchRecording& recording, const RulesData& data);
};
