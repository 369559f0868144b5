#include "net/JoinSession.h"

#include "game/DesignFacts.h"

namespace {

// A joiner holds at most this many steps beyond its last played one: the host's lead plus the progress report's lag.
const std::uint32_t kJoinerWindow = net::realTimeLeadSteps + 2 * net::stepsPerSecond;

}  // namespace

std::unique_ptr<JoinSession> JoinSession::connect(const std::string& address, std::uint16_t port,
                                                  const Settings& settings, std::string& why)
{
    std::unique_ptr<Transport> link = open(address, port, why);
    return link == nullptr ? nullptr : std::make_unique<JoinSession>(std::move(link), settings);
}

JoinSession::JoinSession(std::unique_ptr<Transport> link, const Settings& sessionSettings)
    : StepReceiver(std::move(link), sessionSettings, Facts{"red", kJoinerWindow, false, 0})
{}

int JoinSession::team() const
{
    return design::blueTeam;
}

bool JoinSession::welcomeFits(int welcomeTeam) const
{
    return welcomeTeam == design::blueTeam;
}
