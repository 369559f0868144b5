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
        // The authority's heartbeat: heard, nothing more.
        return true;
    case Type::End:
        if (message.step != lastKnown || endKnown) {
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
    if (message.first != lastKnown + 1) {
        letGo(from + " sent steps from " + std::to_string(message.first) + ", expected " +
                  std::to_string(lastKnown + 1),
              now);
        return;
    }
    const std::uint32_t last = lastKnown + static_cast<std::uint32_t>(message.steps.size());
    if (last - lastPlayed > facts.window) {
        letGo(from + " sent step " + std::to_string(last) + ", outside the window up to " +
                  std::to_string(lastPlayed + facts.window),
              now);
        return;
    }
    if (endKnown) {
        letGo(from + " sent steps after the end", now);
        return;
    }
    for (const NetMessage::Step& step : message.steps) {
        if (!stepFits(step)) {
            letGo(from + " sent a step with a command its team may not give", now);
            return;
        }
    }
    for (const NetMessage::Step& step : message.steps)
        ready.emplace_back(++lastKnown, step);
    lastStepArrived = now;
}

void StepReceiver::forgetSteps()
{
    ready.clear();
    lastKnown = 0;
    lastPlayed = 0;
    lastReported = 0;
    ownHashes.clear();
    peerHashes.clear();
    endKnown = false;
}

bool StepReceiver::forward(int code, std::uint32_t id, double now)
{
    if (peer < 0)
        return false;
    NetMessage message;
    message.type = NetMessage::Type::Command;
    message.code = static_cast<std::int16_t>(code);
    message.id = id;
    send(peer, message);
    lastSent = now;
    transport->flush();
    return true;
}

void StepReceiver::reportProgress(std::uint32_t number, bool atEnd, double now)
{
    // The authority runs on with this side's progress; reported every quarter of the lead and at the end, and only
    // now and then while this side catches up on many steps at once.
    const std::uint32_t every = catchingUp() ? 10 * net::stepsPerSecond : std::max<std::uint32_t>(1, settings.lead / 4);
    if (number - lastReported < every && !atEnd)
        return;
    NetMessage progress;
    progress.type = NetMessage::Type::Played;
    progress.step = number;
    send(peer, progress);
    lastReported = number;
    lastSent = now;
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
