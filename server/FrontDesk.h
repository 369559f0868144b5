#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The match server's front desk: who waits in which room, who waits for a quick match and with which rating, which
// match and seat each seat token was given for, which matches a room's watchers may follow, and the match numbers.
// The server asks it and plays the matches; one desk may serve one server (LocalFrontDesk) or, shared, many.
//
// A waiting player is named by its connection on the server that asks. Tokens are drawn by the server and told here
// when their match opens; they are no longer known once it has closed.
class FrontDesk {
public:
    virtual ~FrontDesk() = default;

    // The player waiting in room, or -1 when none is.
    virtual int waiter(const std::string& room) const = 0;
    // peer waits in room, in the place of whoever waited there.
    virtual void wait(const std::string& room, int peer) = 0;
    // peer waits for a quick match (the room ""), with its rating, since `since` (seconds of the server's clock).
    virtual void waitQuick(int peer, double rating, double since) = 0;
    // Two quick-match waiters that may play now, the one waiting longer first: each waiter is paired with the waiter
    // nearest in rating, when the two are within the window the longer waiter has earned (wider the longer it waits,
    // anyone after a while); false when no two may play yet.
    virtual bool quickPair(double now, int& first, int& second) const = 0;
    // peer waits nowhere any more (paired, or gone); nothing when it was not waiting.
    virtual void stopWaiting(int peer) = 0;

    // A number for a new match, never given before (nor before a restart, when matches were recorded).
    virtual int takeMatchNumber() = 0;
    // The last number taken, or recorded before the first; 0 when none.
    virtual int lastMatchNumber() const = 0;
    // Match `match` runs in room, its red seat given redToken and its blue seat blueToken.
    virtual void opened(int match, const std::string& room, std::uint64_t redToken, std::uint64_t blueToken) = 0;
    // The match is over: its tokens and its room's claim on it end.
    virtual void closed(int match) = 0;
    // The running match and seat (0 red, 1 blue) a token was given for; false for any other token.
    virtual bool seatOf(std::uint64_t token, int& match, int& seat) const = 0;
    // The running matches of room, latest first: a watcher of the room follows the first that still plays.
    virtual std::vector<int> matchesIn(const std::string& room) const = 0;
};
