#include "net/MessageBudget.h"

#include <algorithm>

#include "net/NetProtocol.h"

namespace {

const double kMessagesPerStep = 4.0;
const double kMostSavedByTime = 2.0 * net::messagesPerSecond;

}  // namespace

void MessageBudget::start(double now, std::uint32_t steps)
{
    last = now;
    stepsThen = steps;
    byTime = net::messagesPerSecond;
    bySteps = 0.0;
}

bool MessageBudget::spend(double now, std::uint32_t steps)
{
    const double elapsed = now > last ? now - last : 0.0;
    byTime = std::min(kMostSavedByTime, byTime + elapsed * net::messagesPerSecond);
    // Steps earn what a peer may send about them (its progress, its hashes) however fast they came: a side that
    // re-simulates a long match reports on it in a burst.
    if (steps > stepsThen)
        bySteps += kMessagesPerStep * static_cast<double>(steps - stepsThen);
    last = now;
    stepsThen = steps;
    if (bySteps >= 1.0) {
        bySteps -= 1.0;
        return true;
    }
    byTime -= 1.0;
    return byTime >= 0.0;
}
