#include "net/HostSession.h"

#include <algorithm>

#include "game/DesignFacts.h"
#include "net/MatchFiles.h"
#include "net/NetEndpoint.h"

std::unique_ptr<HostSession> HostSession::listen(const std::string& address, std::uint16_t port,
                                                 const Settings& settings, std::string& why)
{
    std::unique_ptr<NetEndpoint> link = NetEndpoint::listen(address, port, peers, peers, why);
    if (link == nullptr)
        return nullptr;
    return std::make_unique<HostSession>(std::move(link), settings);
}

HostSession::HostSession(std::unique_ptr<Transport> link, const Settings& sessionSettings)
    : LockstepSession(std::move(link), sessionSettings)
{
    host = std::make_unique<HostStep>(settings.seed, 0, mostPerCall(), 1);
}

int HostSession::team() const
{
    return design::redTeam;
}

void HostSession::connected(int from, double now)
{
    if (peer >= 0 || handshaking >= 0 || sessionState != State::Waiting) {
        NetMessage refuse;
        refuse.type = NetMessage::Type::Refuse;
        refuse.reason = "this match already has two players";
        send(from, refuse);
        transport->disconnect(from);
        news("refused a player from " + transport->address(from) + ": the match already has two players");
        return;
    }
    handshaking = from;
    handshakeSince = now;
}

void HostSession::disconnected(int from, double now)
{
    if (from == handshaking)
        handshaking = -1;
    if (from == peer) {
        peer = -1;
        goAlone(peerName() + " left", now);
    }
}

void HostSession::received(const Transport::Event& event, double now)
{
    if (event.peer == handshaking) {
        handshake(event, now);
        return;
    }
    if (event.peer == peer)
        LockstepSession::received(event, now);
}

void HostSession::handshake(const Transport::Event& event, double now)
{
    const int from = event.peer;
    handshaking = -1;
    NetMessage message;
    std::string why;
    if (!NetMessage::decode(event.bytes.data(), event.bytes.size(), message, why)) {
        news("a player from " + transport->address(from) + " sent " + why + ": let go");
        transport->drop(from);
        return;
    }
    lastHeard = now;
    if (message.type != NetMessage::Type::Hello) {
        news("a player from " + transport->address(from) + " sent a " + NetMessage::typeName(message.type) +
             " message before its Hello: let go");
        transport->drop(from);
        return;
    }
    std::string differs = net::handshakeDifferences(message, settings.program, settings.files);
    if (differs.empty() && (message.flags & NetMessage::watches) != 0)
        differs = "a two-player host takes no watchers (a match server does)";
    if (!differs.empty()) {
        NetMessage refuse;
        refuse.type = NetMessage::Type::Refuse;
        refuse.reason = differs;
        send(from, refuse);
        transport->disconnect(from);
        news("refused the join of " + transport->address(from) + ": " + refuse.reason);
        return;
    }

    peer = from;
    sessionState = State::Playing;
    NetMessage welcome;
    welcome.type = NetMessage::Type::Welcome;
    welcome.team = static_cast<std::uint8_t>(peerTeam());
    send(peer, welcome);
    news(peerName() + " joined from " + transport->address(peer));
    lastHeard = now;
    lastSent = now;
    budget.start(now, lastKnown);
    host->authority().startMatch();
    host->stopClock();
}

void HostSession::checkTimers(double now)
{
    if (handshaking >= 0 && now - handshakeSince > net::handshakeSeconds) {
        news("a player from " + transport->address(handshaking) + " did not finish its handshake in time");
        transport->drop(handshaking);
        handshaking = -1;
    }
    LockstepSession::checkTimers(now);
}

bool HostSession::roleMessage(const NetMessage& message, double now)
{
    const std::string from = peerName();
    switch (message.type) {
    case NetMessage::Type::Command: {
        // A new match pressed after a win starts one when none has started since; one that crossed another is spent.
        const HostStep::Taken taken = host->take(peerTeam(), message.code, message.id, mayStartNextMatch());
        const std::string why = HostStep::refusal(taken, message.code);
        if (!why.empty())
            letGo(from + " " + why, now);
        return true;
    }
    case NetMessage::Type::Played:
        if (message.step < peerPlayed || message.step > lastKnown) {
            letGo(from + " reported step " + std::to_string(message.step) + ", outside the window " +
                      std::to_string(peerPlayed) + " to " + std::to_string(lastKnown),
                  now);
            return true;
        }
        peerPlayed = message.step;
        return true;
    default:
        return false;
    }
}

bool HostSession::mustWait() const
{
    return sessionState == State::Playing && host->closed() >= peerPlayed + settings.lead;
}

void HostSession::stepsClosed(const std::vector<NetMessage::Step>& steps, std::uint32_t first, double now)
{
    (void)now;
    if (sessionState == State::Playing)
        sendSteps(steps, first);
    if (endKnown && !endSent && lastKnown >= endStep && sessionState == State::Playing && peer >= 0) {
        NetMessage end;
        end.type = NetMessage::Type::End;
        end.step = endStep;
        send(peer, end);
        endSent = true;
    }
}

void HostSession::sendSteps(const std::vector<NetMessage::Step>& steps, std::uint32_t first)
{
    if (peer < 0)
        return;
    // Every step closed goes to the player once, in messages of at most net::maximumStepsPerMessage steps.
    for (std::size_t from = 0; from < steps.size(); from += net::maximumStepsPerMessage) {
        const std::size_t count = std::min<std::size_t>(steps.size() - from, net::maximumStepsPerMessage);
        NetMessage message;
        message.type = NetMessage::Type::Steps;
        message.first = first + static_cast<std::uint32_t>(from);
        message.steps.assign(steps.begin() + static_cast<std::ptrdiff_t>(from),
                             steps.begin() + static_cast<std::ptrdiff_t>(from + count));
        send(peer, message);
    }
}

std::string HostSession::waitingStatus() const
{
    return "waiting for a player on port " + std::to_string(transport->port());
}

std::string HostSession::playingStatus(double now) const
{
    (void)now;
    return blocked ? "waiting for " + peerName() : std::string();
}
