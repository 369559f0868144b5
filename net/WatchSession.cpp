/*
 * Sets up a step receiver for a side that only watches, on a newly opened transport or one handed
 * in.
 */
#include "net/WatchSession.h"

std::unique_ptr<WatchSession> WatchSession::connect(const std::string& address, std::uint16_t port,
                                                    const Settings& settings, std::string& why)
{
    // On null, why already holds open's reason, so the null is just passed on.
    std::unique_ptr<Transport> link = open(address, port, why);
    return link == nullptr ? nullptr : std::make_unique<WatchSession>(std::move(link), settings);
}

WatchSession::WatchSession(std::unique_ptr<Transport> link, const Settings& sessionSettings)
    : StepReceiver(std::move(link), sessionSettings, Facts{"the server", serverWindow, true, NetMessage::watches})
{}

std::string WatchSession::welcomeLine() const
{
    return "watching the match at " + transport->address(peer);
}
