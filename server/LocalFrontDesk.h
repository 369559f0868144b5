#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/FrontDesk.h"

// The front desk of one server process, held in its memory. Match numbers go on after the highest recording
// ("match-N.rec", or one never finished) in the record folder, so that a restarted server overwrites none.
class LocalFrontDesk : public FrontDesk {
public:
    // recordFolder "" when matches are not recorded: numbers start at 1.
    explicit LocalFrontDesk(const std::string& recordFolder);

    // A quick-match waiter plays anyone within this many rating points at once, this many more for every second it
    // waits, and anyone at all after quickAnyoneSeconds.
    static constexpr double quickWindowPoints = 100.0;
    static constexpr double quickWideningPoints = 50.0;
    static constexpr double quickAnyoneSeconds = 20.0;

    // The rating points a waiter who waited `waited` seconds accepts.
    static double quickWindow(double waited);

    int waiter(const std::string& room) const override;
    void waitQuick(int peer, double rating, double since) override;
    bool quickPair(double now, int& first, int& second) const override;
    void wait(const std::string& room, int peer) override;
    void stopWaiting(int peer) override;

    int takeMatchNumber() override;
    int lastMatchNumber() const override { return lastNumber; }
    void opened(int match, const std::string& room, std::uint64_t redToken, std::uint64_t blueToken) override;
    void closed(int match) override;
    bool seatOf(std::uint64_t token, int& match, int& seat) const override;
    std::vector<int> matchesIn(const std::string& room) const override;

private:
    struct Running {
        std::string room;
        std::uint64_t tokens[2] = {0, 0};
    };

    // The player waiting in each room, and the room each waiting player is in.
    std::map<std::string, int> waiting;
    std::map<int, std::string> roomOf;
    // The quick-match waiters: each one's rating and since when it waits, and the waiters by rating.
    struct Quick {
        double rating = 0.0;
        double since = 0.0;
    };
    std::map<int, Quick> quick;
    std::multimap<double, int> byRating;
    std::map<int, Running> running;
    // The match and seat of every running match's tokens.
    std::map<std::uint64_t, std::pair<int, int>> seats;
    int lastNumber = 0;
};
