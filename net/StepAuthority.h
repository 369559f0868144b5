#pragma once

#include <cstdint>
#include <deque>

#include "game/SeededRandom.h"
#include "net/NetMessage.h"

// Decides what each step of a network match carries, for whoever runs it: the host of a two-machine match, a side
// whose host has left, a match server. It knows nothing of the network or the rules: players' commands go in, closed
// steps come out, numbered 1, 2, ... in order, each carrying at most one command per team (the oldest waiting one), or
// the start of a match and nothing else.
class StepAuthority {
public:
    // Match seeds are drawn from a stream of seed, so the same seed gives the same matches.
    explicit StepAuthority(std::uint32_t seed);
    // Closing continues after step `closed` (a side that takes over from a host that left).
    StepAuthority(std::uint32_t seed, std::uint32_t closed);

    // A command of team (design::redTeam or design::blueTeam) for the first step closed from now on; false, and
    // nothing kept, when that team already has net::queuedCommands waiting.
    bool submit(int team, const NetMessage::TeamCommand& command);
    // The next step closed starts a match (the first one with the start command, later ones with the new-match
    // command) with a fresh seed; commands waiting stay for the steps after it.
    void startMatch();

    // Closes the next step and gives it.
    NetMessage::Step close();
    // The number of the last step closed (0 before the first).
    std::uint32_t closed() const { return closedSteps; }
    // Matches started so far.
    int matches() const { return matchCount; }

private:
    std::deque<NetMessage::TeamCommand> waiting[2];
    bool startPending = false;
    int matchCount = 0;
    std::uint32_t closedSteps = 0;
    SeededRandom seeds;
};
