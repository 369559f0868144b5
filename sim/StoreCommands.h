#pragma once

#include "sim/SimArguments.h"

// kelvoshard-sim's questions to a match server's store: ratings (the leaderboard), history (the latest matches) and
// fetch (a match's recording, written whole or not at all). Each prints its answer on standard output, or one line
// naming why there is none on standard error, and returns the exit status.
class StoreCommands {
public:
    static int ratings(const SimArguments& arguments);
    static int history(const SimArguments& arguments);
    static int fetch(const SimArguments& arguments);
};
