#include "net/MessageBudget.h"

#include <algorithm>

#include "net/NetProtocol.h"

namespace {

const double kMessagesPerStep = 4.0;
const double kMostSaved = 2.0 * net::messagesPerSecond;

}  // namespace

void MessageBudget::start(double now, std::uint32_t steps)
{
    last = now;
    stepsThen = steps;
    saved = net::messagesPerSecond;
}

bool MessageBudget::spend(double now, std::uint32_t steps)
{
    const double elapsed = now > last ? now - last : 0.0;
    const double newSteps = steps > stepsThen ? static_cast<double>(steps - stepsThen) : 0.0;
    saved = std::min(kMostSaved, saved + elapsed * net::messagesPerSecond + kMessagesPerStep * newSteps);
    last = now;
    stepsThen = steps;
    saved -= 1.0;
    return saved >= 0.0;
}
