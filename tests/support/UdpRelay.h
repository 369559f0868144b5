#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

// A bad link between one client and a UDP port on 127.0.0.1, for tests of network play: it listens on 127.0.0.1 (a
// free port unless one is given) and forwards each datagram between the first client that writes to it and the
// target, late by a seeded random delay, some lost, some sent twice, so that datagrams also pass one another. What it
// holds is bounded (a full queue drops what comes), and run() stops by itself after the time given.
class UdpRelay {
public:
    struct Settings {
        std::uint16_t targetPort = 0;
        std::uint16_t listenPort = 0;
        // Each datagram is held delayMilliseconds plus or minus up to jitterMilliseconds (uniformly).
        int delayMilliseconds = 80;
        int jitterMilliseconds = 40;
        // Chances, from 0 to 1, that a datagram is lost, or is sent twice (the copy with a delay of its own).
        double loss = 0.1;
        double duplicate = 0.05;
        std::uint32_t seed = 1;
        std::size_t queueLimit = 4096;
    };

    struct Counts {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
        std::uint64_t lost = 0;
        std::uint64_t duplicated = 0;
        std::uint64_t overflowed = 0;
    };

    explicit UdpRelay(const Settings& settings);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // Binds the listening socket and the one towards the target; false with why set when it cannot.
    bool open(std::string& why);
    // The port clients write to.
    std::uint16_t port() const { return boundPort; }
    // Forwards for at most seconds of the steady clock, or until `stop` becomes true (checked between waits, which
    // last at most 10 ms), then returns.
    void run(double seconds, const std::atomic<bool>* stop = nullptr);
    const Counts& counts() const { return totals; }

private:
    struct Held {
        bool towardsTarget = true;
        std::vector<std::uint8_t> bytes;
    };

    void receive(int socket, bool towardsTarget, double now);
    void hold(double now, bool towardsTarget, const std::vector<std::uint8_t>& bytes);
    void sendDue(double now);
    double delaySeconds();

    Settings settings;
    int listenSocket = -1;
    int targetSocket = -1;
    std::uint16_t boundPort = 0;
    bool haveClient = false;
    std::uint32_t clientAddress = 0;
    std::uint16_t clientPort = 0;
    // Datagrams by the steady-clock second they are due.
    std::multimap<double, Held> held;
    std::mt19937 random;
    Counts totals;
};
