#include "net/StepReceiver.h"

#include <algorithm>

#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "net/NetEndpoint.h"
#include "net/TeamCommands.h"

namespace {

// Seconds a server's notice stays on the screen.
const double kNoticeSeconds = 6.0;

// Whether a step received carries only what its authority may close: the start of a match alone, or each team's own
// commands.
bool stepFits(const NetMessage::Step& step)
{
    if (step.startsMatch)
        return step.red.given && (step.red.code == StartCode || step.red.code == NewMatchCode) && !step.blue.given;
    return (!step.red.given || (net::teamMayGive(design::redTeam, step.red.code) && step.red.code != NewMatchCode)) &&
        (!step.blue.given || (net::teamMayGive(design::blueTeam, step.blue.code) && step.blue.code != NewMatchCode));
}

}  // namespace

StepReceiver::StepReceiver(std::unique_ptr<Transport> link, const Settings& sessionSettings, const Facts& roleFacts)
    : LockstepSession(std::move(link), sessionSettings), facts(roleFacts)
{}

std::unique_ptr<Transport> StepReceiver::open(const std::string& address, std::uint16_t port, std::string& why)
{
    return NetEndpoint::connect(address, port, why);
}

std::string StepReceiver::peerName() const
{
    return facts.authorityName;
}

void StepReceiver::connected(int from, double now)
{
    peer = from;
    lastHeard = now;
    NetMessage hello;
    hello.type = NetMessage::Type::Hello;
    hello.protocol = net::protocolVersion;
    hello.program = settings.program;
    hello.files = settings.files;
    hello.flags = static_cast<std::uint8_t>(facts.helloFlags | (settings.realTime ? 0 : NetMessage::playsFast) |
                                            (settings.oneMatch ? NetMessage::playsOneMatch : 0));
    hello.room = settings.room;
    hello.token = settings.token;
    send(peer, hello);
}

void StepReceiver::disconnected(int from, double now)
{
    (void)from;
    const bool wasPlaying = sessionState == State::Playing;
    peer = -1;
    if (wasPlaying) {
        goAlone(peerName() + " left", now);
    } else if (sessionState == State::Waiting) {
        sessionState = State::Refused;
        refusal = "the host did not answer";
        news("cannot join: the host did not answer");
    }
}

std::string StepReceiver::welcomeLine() const
{
    return "joined " + transport->address(peer) + ": playing " + ownName();
}

void StepReceiver::fromPeer(const NetMessage& message, double now)
{
    using Type = NetMessage::Type;
    if (sessionState != State::Waiting) {
        inPlay(message, now);
        return;
    }
    if (message.type == Type::Welcome && welcomeFits(message.team)) {
        welcomed(message);
        sessionState = State::Playing;
        lastStepArrived = now;
        lastSent = now;
        budget.start(now, lastKnown);
        news(welcomeLine());
    } else if (message.type == Type::Steps || message.type == Type::Played) {
        // Lossy, they may overtake the Welcome: they come again.
    } else if (message.type == Type::Refuse) {
        sessionState = State::Refused;
        refusal = message.reason;
        news("refused by the host: " + message.reason);
        transport->disconnect(peer);
    } else {
        letGo(peerName() + " sent a " + std::string(NetMessage::typeName(message.type)) + " message before its Welcome",
              now);
    }
}

bool StepReceiver::roleMessage(const NetMessage& message, double now)
{
    using Type = NetMessage::Type;
    const std::string from = peerName();
    switch (message.type) {
    case Type::Steps:
        takeSteps(message, now);
        return true;
    case Type::Played:
        // The authority's heartbeat, which acknowledges commands too.
        takeAck(message.acked, now);
        return true;
    case Type::End:
        // Reliable, it may overtake the last lossy steps; none may follow it.
        if (message.step < lastKnown || message.step - lastPlayed > facts.window || endKnown) {
            letGo(from + " ended the session at step " + std::to_string(message.step) + ", not its last", now);
            return true;
        }
        endKnown = true;
        endStep = message.step;
        if (lastPlayed == endStep)
            sessionState = State::Ended;
        return true;
    case Type::Notice:
        if (!facts.takesNotices)
            return false;
        news(message.reason);
        notice = message.reason;
        noticeSince = now;
        return true;
    default:
        return false;
    }
}

void StepReceiver::takeSteps(const NetMessage& message, double now)
{
    const std::string from = peerName();
    if (!takeAck(message.acked, now))
        return;
    // Steps come again until acknowledged, lossy, perhaps doubled or overtaken: those known already are skipped, and
    // a message beyond a gap waits for a later one that fills it.
    if (message.first == 0 || message.first > lastKnown + 1)
        return;
    const std::uint32_t last = message.first - 1 + static_cast<std::uint32_t>(message.steps.size());
    if (last <= lastKnown)
        return;
    if (last - lastPlayed > facts.window) {
        letGo(from + " sent step " + std::to_string(last) + ", outside the window up to " +
                  std::to_string(lastPlayed + facts.window),
              now);
        return;
    }
    if (endKnown && last > endStep) {
        letGo(from + " sent steps after the end", now);
        return;
    }
    const std::size_t skipped = lastKnown + 1 - message.first;
    for (std::size_t i = skipped; i < message.steps.size(); ++i) {
        if (!stepFits(message.steps[i])) {
            letGo(from + " sent a step with a command its team may not give", now);
            return;
        }
    }
    for (std::size_t i = skipped; i < message.steps.size(); ++i)
        ready.emplace_back(++lastKnown, message.steps[i]);
    lastStepArrived = now;
}

bool StepReceiver::takeAck(std::uint32_t acked, double now)
{
    if (acked > lastCommandId) {
        letGo(peerName() + " acknowledged command " + std::to_string(acked) + ", never sent", now);
        return false;
    }
    while (!unacknowledged.empty() && unacknowledged.front().id <= acked)
        unacknowledged.erase(unacknowledged.begin());
    return true;
}

void StepReceiver::forgetSteps()
{
    ready.clear();
    lastKnown = 0;
    lastPlayed = 0;
    lastReported = 0;
    progressSentAt = 0.0;
    ownHashes.clear();
    peerHashes.clear();
    endKnown = false;
}

bool StepReceiver::forward(int code, std::uint32_t id, double now)
{
    // Ids increase, so that the authority takes each once; a side holds a bounded number unacknowledged.
    if (peer < 0 || id <= lastCommandId || unacknowledged.size() >= net::unacknowledgedCommands)
        return false;
    NetMessage::TeamCommand command;
    command.given = true;
    command.code = static_cast<std::int16_t>(code);
    command.id = id;
    unacknowledged.push_back(command);
    lastCommandId = id;
    sendCommands(now);
    transport->flush();
    return true;
}

void StepReceiver::sendCommands(double now)
{
    NetMessage message;
    message.type = NetMessage::Type::Command;
    message.code = unacknowledged.back().code;
    message.id = unacknowledged.back().id;
    message.earlier.assign(unacknowledged.begin(), unacknowledged.end() - 1);
    message.step = lastPlayed;
    message.known = lastKnown;
    sendLossy(peer, message);
    commandsSentAt = now;
    lastReported = lastPlayed;
    progressSentAt = now;
    lastSent = now;
}

void StepReceiver::sendProgress(double now)
{
    // While commands wait for their acknowledgement, every message carries them.
    if (!unacknowledged.empty()) {
        sendCommands(now);
        return;
    }
    NetMessage progress;
    progress.type = NetMessage::Type::Played;
    progress.step = lastPlayed;
    progress.known = lastKnown;
    sendLossy(peer, progress);
    lastReported = lastPlayed;
    progressSentAt = now;
    lastSent = now;
}

void StepReceiver::checkTimers(double now)
{
    LockstepSession::checkTimers(now);
    if (peer < 0 || sessionState != State::Playing)
        return;
    // Lossy, so sent again: the commands once a step until acknowledged, with the progress (the steps'
    // acknowledgement), or the progress alone every two steps.
    if (!unacknowledged.empty() && now - commandsSentAt >= net::resendSeconds)
        sendCommands(now);
    else if (now - progressSentAt >= net::progressSeconds)
        sendProgress(now);
}

void StepReceiver::reportProgress(std::uint32_t number, bool atEnd, double now)
{
    // The authority runs on with this side's progress; reported at once every quarter of the lead and at the end
    // (besides once a step), and only now and then while this side catches up on many steps at once.
    const std::uint32_t every = catchingUp() ? 10 * net::stepsPerSecond : std::max<std::uint32_t>(1, settings.lead / 4);
    if (number - lastReported < every && !atEnd)
        return;
    sendProgress(now);
}

std::uint32_t StepReceiver::peerMayKnow() const
{
    return std::max(lastKnown, lastPlayed + facts.window);
}

std::string StepReceiver::waitingStatus() const
{
    return "joining";
}

std::string StepReceiver::playingStatus(double now) const
{
    if (!notice.empty() && now - noticeSince < kNoticeSeconds)
        return notice;
    if (settings.realTime && ready.empty() && !endKnown && now - lastStepArrived > net::waitingShownSeconds)
        return "waiting for " + peerName();
    return std::string();
}
