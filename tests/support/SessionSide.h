#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/LockstepSession.h"
#include "net/NetMessage.h"

// The data files both sides of a test session name in their handshake (the unit file's hash given).
inline std::vector<NetMessage::File> testMatchFiles(std::uint64_t unitFileHash = 11)
{
    return {{"unitconfig.txt", unitFileHash}, {"assetconfig.txt", 22}, {"heightmap.png", 33}};
}

// The settings of a test session: program "test", the files above and seed 5.
inline LockstepSession::Settings testSessionSettings(bool realTime, std::uint64_t unitFileHash = 11)
{
    LockstepSession::Settings settings;
    settings.program = "test";
    settings.files = testMatchFiles(unitFileHash);
    settings.realTime = realTime;
    settings.seed = 5;
    return settings;
}

// One side of a network match under test: its session, the steps it has played (each reported with the same made-up
// state hash on every side, so that only a changed one parts them) and the lines it has told.
struct SessionSide {
    std::unique_ptr<LockstepSession> session;
    std::vector<std::pair<std::uint32_t, NetMessage::Step>> steps;
    std::vector<std::string> news;
    // A stopped side is neither pumped nor plays; a stalled player is pumped but plays nothing.
    bool pumped = true;
    bool plays = true;
    // What each pump may wait for the network: a millisecond on loopback, nothing in memory.
    int waitMilliseconds = 0;

    static std::uint64_t madeUpHash(std::uint32_t step) { return 0x9e3779b97f4a7c15ull * step; }

    void pump(double now)
    {
        if (!pumped)
            return;
        session->pump(now, waitMilliseconds);
        for (const std::string& line : session->takeNews())
            news.push_back(line);
    }
    // Plays every step that is ready.
    void play(double now)
    {
        std::uint32_t number = 0;
        NetMessage::Step step;
        while (pumped && plays && session->nextStep(number, step)) {
            steps.emplace_back(number, step);
            session->played(number, madeUpHash(number), now);
        }
    }
};
