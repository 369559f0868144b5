#include "net/ServerSession.h"

std::unique_ptr<ServerSession> ServerSession::connect(const std::string& address, std::uint16_t port,
                                                      const Settings& settings, std::string& why)
{
    std::unique_ptr<Transport> link = open(address, port, why);
    return link == nullptr ? nullptr : std::make_unique<ServerSession>(std::move(link), settings);
}

ServerSession::ServerSession(std::unique_ptr<Transport> link, const Settings& sessionSettings)
    : StepReceiver(std::move(link), sessionSettings, Facts{"the server", serverWindow, true, 0})
{}

bool ServerSession::welcomeFits(int team) const
{
    return team != 0;
}

void ServerSession::welcomed(const NetMessage& welcome)
{
    assignedTeam = welcome.team;
    welcomeToken = welcome.token;
}

bool ServerSession::roleMessage(const NetMessage& message, double now)
{
    if (message.type != NetMessage::Type::Resync)
        return StepReceiver::roleMessage(message, now);
    // Everything from step 1 follows again; the world starts afresh before it plays any of it.
    forgetSteps();
    ++resyncCount;
    if (sessionState == State::Desynced)
        sessionState = State::Playing;
    // Played 0 tells the server that whatever this side says from now on is about the fresh state.
    NetMessage restarted;
    restarted.type = NetMessage::Type::Played;
    restarted.step = 0;
    send(peer, restarted);
    lastSent = now;
    return true;
}
