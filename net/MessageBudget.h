#pragma once

#include <cstdint>

// How many messages a peer may send: a budget that grows by net::messagesPerSecond a second (holding at most two
// seconds' worth) and by a few for every step of the match, however fast the steps come (a fast headless peer, or one
// re-simulating a match, reports on them as quickly as it plays), and that each message spends. A peer that
// overspends is flooding; what it can send stays bounded by the clock and the match's length.
class MessageBudget {
public:
    // Starts full for one second, at time now with `steps` steps known.
    void start(double now, std::uint32_t steps);
    // One message at time now with `steps` steps known; false when the budget is spent.
    bool spend(double now, std::uint32_t steps);

private:
    double last = 0.0;
    std::uint32_t stepsThen = 0;
    double byTime = 0.0;
    double bySteps = 0.0;
};
