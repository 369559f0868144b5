#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "server/DelayHistogram.h"

// What the match server measures of itself for its operator: one "figures:" line per period (docs/server.md). A
// command's time in the server counts from the later of its arrival and the moment its step was due, to the moment
// the step carrying it went out, so the wait for the next step (at most 1/60 s, the same for every lockstep host) is
// not in it; a round is one pass of the server's loop, network events and every match's due steps. Time is passed in;
// the processor and memory figures are read from the system by the caller.
class ServerFigures {
public:
    struct Usage {
        // Processor seconds so far: the whole process's, and the matches' worlds'.
        double processorSeconds = 0.0;
        double worldSeconds = 0.0;
        std::uint64_t residentBytes = 0;
        // Bytes the allocator has given out and not had back.
        std::uint64_t heapBytes = 0;
        std::size_t matches = 0;
        std::size_t watchers = 0;
    };

    // A period begins.
    void start(double now, const Usage& usage);
    // A command carried by a step closed in this round, counting from `since`.
    void carried(double since);
    // The round that began at `began` sent its steps at `now`.
    void roundDone(double began, double now);
    // The line for the period since the last one (or start), and a new period begins.
    std::string line(double now, const Usage& usage);

private:
    double periodStart = 0.0;
    Usage atStart;
    // Commands of the round under way, until its steps go out.
    std::vector<double> pending;
    DelayHistogram held;
    DelayHistogram rounds;
    double longestRound = 0.0;
};
