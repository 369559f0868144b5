/*
 * Admits one remote player, keeps it supplied with closed steps and paces the match by its
 * reports. A connection moves from handshaking to peer on a fitting Hello, and from then on its
 * messages go to the base session. Each closed step joins unacknowledged and stays there until
 * takeProgress sees it reported as received, so sendSteps can repeat it over the lossy channel.
 * The front of that queue is step peerKnown + 1, and step numbers are derived from this, so the
 * two must change together. Commands come the other way and are acknowledged through ackedId and
 * ackDue.
 */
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
    // One connection at a time may shake hands, so a second is refused even before the first has
    // proved itself. The state test refuses newcomers outside Waiting even when both ids are -1.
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
        // Cleared before goAlone, so whatever that runs already finds no player to send to, and
        // endTold no longer waits for an End to go out.
        peer = -1;
        goAlone(peerName() + " left", now);
    }
}

void HostSession::received(const Transport::Event& event, double now)
{
    // Messages from a connection that is neither shaking hands nor the player, such as one just
    // refused, match neither test and are ignored.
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
    // The first message decides the handshake either way, so the slot is freed here once for every
    // exit below. A connection turned away then does not block the next one.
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
    // Checked only when program and files fit, so a watcher with other differences is told of
    // those first.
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

    // The peer and the state are set before the Welcome, since the sending below addresses peer.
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
    // The next startClock counts from the steps closed by then, so time spent waiting for a player
    // makes no steps due.
    host->stopClock();
}

void HostSession::checkTimers(double now)
{
    // Without this limit a silent connection would hold the only handshake slot, and connected
    // would refuse everyone else.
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
    case NetMessage::Type::Command:
        // When a command made the host let the player go, the progress in the same message is no
        // longer looked at. The message still counts as handled.
        if (takeCommands(message, now))
            takeProgress(message, now);
        return true;
    case NetMessage::Type::Played:
        takeProgress(message, now);
        return true;
    default:
        return false;
    }
}

void HostSession::takeProgress(const NetMessage& message, double now)
{
    const std::string from = peerName();
    if (message.step > lastKnown) {
        letGo(from + " reported step " + std::to_string(message.step) + ", outside the window " +
                  std::to_string(peerPlayed) + " to " + std::to_string(lastKnown),
              now);
        return;
    }
    // The player must have received at least what it has played and cannot have more than the host
    // closed: with step 40 and lastKnown 50, only 40 to 50 passes.
    if (message.known > lastKnown || message.known < message.step) {
        letGo(from + " reported step " + std::to_string(message.known) + " received, outside the window " +
                  std::to_string(message.step) + " to " + std::to_string(lastKnown),
              now);
        return;
    }
    // Lossy reports may come twice or late: only news counts.
    peerPlayed = std::max(peerPlayed, message.step);
    // With peerKnown 10 and steps 11 to 15 queued, a report of 13 removes three entries and leaves
    // 14 in front. A late report of 9 removes nothing.
    while (peerKnown < message.known && !unacknowledged.empty()) {
        unacknowledged.pop_front();
        ++peerKnown;
    }
}

bool HostSession::takeCommands(const NetMessage& message, double now)
{
    std::string why;
    const std::vector<NetMessage::TeamCommand> commands = HostStep::commandsOf(message, peerTeam(), why);
    // A new match pressed after a win starts one when none has started since; one that crossed another is spent.
    std::vector<HostStep::Taken> taken;
    // Runs only when the whole message passed its checks. ackedId is raised through the reference
    // for each command taken, and that is the value the next acknowledgement carries.
    if (why.empty())
        why = host->takeNew(peerTeam(), commands, ackedId, mayStartNextMatch(), taken);
    if (!why.empty()) {
        letGo(peerName() + " " + why, now);
        return false;
    }
    // Acknowledged again when it came again: the last acknowledgement may have been lost.
    ackDue = true;
    return true;
}

bool HostSession::mustWait() const
{
    // With the player at step 100 and a lead of 10, steps up to 110 may close, and then the host
    // waits for progress.
    return sessionState == State::Playing && host->closed() >= peerPlayed + settings.lead;
}

void HostSession::stepsClosed(const std::vector<NetMessage::Step>& steps, std::uint32_t first, double now)
{
    (void)first;
    if (sessionState == State::Playing && peer >= 0) {
        // The steps must directly follow those already queued, because sendSteps numbers them by
        // their place in the queue alone.
        unacknowledged.insert(unacknowledged.end(), steps.begin(), steps.end());
        // New steps go at once; unacknowledged ones again once a step, until the player says it has them.
        if (!steps.empty() || ackDue || (!unacknowledged.empty() && now - stepsSentAt >= net::resendSeconds))
            sendSteps(now);
    }
    // Comes after the steps are sent, so the step that ends the match has gone out at least once
    // before the End. endSent keeps the End from being sent again.
    if (endKnown && !endSent && lastKnown >= endStep && sessionState == State::Playing && peer >= 0) {
        NetMessage end;
        end.type = NetMessage::Type::End;
        end.step = endStep;
        send(peer, end);
        endSent = true;
    }
}

void HostSession::sendSteps(double now)
{
    stepsSentAt = now;
    lastSent = now;
    // Kept in a local because the flag is cleared at once, while the branch for a player far
    // behind still has to know whether an acknowledgement is owed.
    const bool mustAck = ackDue;
    ackDue = false;
    NetMessage message;
    message.type = NetMessage::Type::Steps;
    message.acked = ackedId;
    // Commands are acknowledged by the next Steps, or by a Played when no step goes.
    NetMessage ack;
    ack.type = NetMessage::Type::Played;
    ack.step = lastPlayed;
    ack.known = lastKnown;
    ack.acked = ackedId;
    if (unacknowledged.empty()) {
        sendLossy(peer, ack);
        return;
    }
    if (unacknowledged.size() <= static_cast<std::size_t>(net::maximumStepsPerMessage)) {
        reliableUpTo = 0;
        // With peerKnown 20 and three steps queued, the message covers 21 to 23. The whole queue
        // goes each time, so a lost message is made good by the next one.
        message.first = peerKnown + 1;
        message.steps.assign(unacknowledged.begin(), unacknowledged.end());
        sendLossy(peer, message);
        return;
    }
    // Too far behind for one message: the steps follow on the reliable channel, in order from the last acknowledged,
    // each once, until the player is near enough again.
    if (reliableUpTo < peerKnown)
        reliableUpTo = peerKnown;
    // With no step left to send, no Steps message would carry the acknowledgement, so it goes by
    // itself.
    if (reliableUpTo >= lastKnown && mustAck)
        sendLossy(peer, ack);
    while (reliableUpTo < lastKnown) {
        // Skips what was already sent reliably: with peerKnown 100 and reliableUpTo 130 the copy
        // starts at index 30, which is step 131. The loop relies on the queue ending at lastKnown,
        // so that each pass has at least one step to send.
        const std::size_t from = reliableUpTo - peerKnown;
        const std::size_t count = std::min<std::size_t>(unacknowledged.size() - from, net::maximumStepsPerMessage);
        message.first = reliableUpTo + 1;
        message.steps.assign(unacknowledged.begin() + static_cast<std::ptrdiff_t>(from),
                             unacknowledged.begin() + static_cast<std::ptrdiff_t>(from + count));
        send(peer, message);
        reliableUpTo += static_cast<std::uint32_t>(count);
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
