#pragma once

#include <cstdint>

// How many messages a peer may send: a budget that grows by net::messagesPerSecond a second and by a few for every
// step of the match (a fast headless peer reports its progress as quickly as it plays), holds at most two seconds'
// worth, and that each message spends. A peer that overspends is flooding.
class MessageBudget {
public:
    // Starts full for one second, at time now with `steps` steps known.
    void start(double now, std::uint32_t steps);
    // One message at time now with `steps` steps known; false when the budget is spent.
    bool spend(double now, std::uint32_t steps);

private:
    double last = 0.0;
    std::uint32_t stepsThen = 0;
    double saved = 0.0;
};
