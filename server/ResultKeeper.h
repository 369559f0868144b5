#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "server/ServerMatch.h"
#include "store/PlayerStore.h"

// Keeps the server's players and decided matches in its store. A write the store refuses (a full or lost disk) is
// logged in one line naming the file and why, and waits in memory, in order, to be tried again at the next write or
// every retrySeconds; at most mostWaiting writes wait, beyond which the newest is dropped with a line. Never throws.
class ResultKeeper {
public:
    // Writes that may wait for a store that fails: a day of a busy server's matches.
    static constexpr std::size_t mostWaiting = 4096;
    // Seconds between two tries of writes that wait.
    static constexpr double retrySeconds = 5.0;

    using Log = std::function<void(const std::string& line)>;

    // A decided match as the server saw it: both seats' identities ("" for none) and shown names (name#fingerprint),
    // and whether it rates them.
    struct Result {
        PlayerStore::MatchReport report;
        std::string identities[2];
        std::string shownNames[2];
        bool rated = false;
    };

    ResultKeeper(PlayerStore& store, Log log);

    // The result of a decided match: the winner the outcome names, both seats' identities and names; rated when it is
    // a quick match (the room "") between two different identities, friendly in a room. Times in seconds since 1970.
    static Result resultOf(ServerMatch& match, const ServerMatch::Outcome& outcome, std::int64_t startTime,
                           std::int64_t endTime, const std::string& recording);
    // Whether a match between these seats can be kept (both have identities, different ones).
    static bool keepable(const std::string& first, const std::string& second);
    // A seated player with an identity: added to the store, or given its present name.
    void seated(const std::string& identity, const std::string& shownName, double now);
    // A decided match: kept, rated when result.rated.
    void decided(const Result& result, double now);
    // Tries the writes that wait, when retrySeconds have passed since the last try.
    void retry(double now);
    std::size_t waiting() const { return queue.size(); }
    PlayerStore& store() { return *kept; }

private:
    struct Write {
        // A player (key, name) when match is false; else a match.
        bool match = false;
        PlayerStore::Key key = {};
        std::string name;
        Result result;
    };

    void add(Write write);
    // Writes what waits, in order, until one fails.
    void flush(double now);
    bool write(const Write& write, std::string& why);

    PlayerStore* kept = nullptr;
    Log logLine;
    std::deque<Write> queue;
    double lastTry = 0.0;
};
