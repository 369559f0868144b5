#include "server/ServerMatch.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include "app/MatchRecorder.h"
#include "app/MatchRecording.h"
#include "app/RecordingFile.h"
#include "app/NetworkSteps.h"
#include "app/PlayerView.h"
#include "app/StateHash.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "game/MatchEvent.h"
#include "game/PolicyRegistry.h"
#include "net/NetProtocol.h"
#include "net/TeamCommands.h"
#include "app/RulesData.h"
#include "server/ServerFigures.h"

namespace {

// Watchers follow this many steps behind the match.
const std::uint32_t kWatcherDelaySteps = 2 * net::stepsPerSecond;
// Watchers are 2 s behind: their steps go out in a few messages ten times a second, not in one per step.
const double kWatcherFeedSeconds = 0.1;
// The most steps a seat is sent beyond the last it said it played: 20 s, twice what a player catching up plays between
// two reports, so that catching up never waits on a report.
const std::uint32_t kMostStepsAhead = 20 * net::stepsPerSecond;
// A seat away this long has left for good.
const double kLeftSeconds = 60.0;
// The most steps one call closes: a second's worth, so that one match never holds up the others.
const std::uint32_t kMostStepsPerCall = net::stepsPerSecond;
// The fractional part of the golden ratio: successive multiples of it spread evenly over [0, 1).
const double kGoldenFraction = 0.6180339887498949;
// The policy that plays a silent seat's team.
const char* const kComputerPolicy = "computer";

int teamOf(int index)
{
    return index == 0 ? design::redTeam : design::blueTeam;
}

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

ServerMatch::ServerMatch(int number, const std::string& room, const RulesData& data, std::uint32_t seed,
                         const std::string& recordPath, int matchPace, Send send, Log log)
    : matchNumber(number), roomName(room), pace(matchPace < 1 ? 1 : matchPace), sendTo(std::move(send)), sendLossy(sendTo), logLine(std::move(log)), host(seed, 0, kMostStepsPerCall * static_cast<std::uint32_t>(pace), pace)
{
    world = std::make_unique<World>(World::NoLoading{});
    data.prepare(*world);
    world->announcesWins = false;
    world->posesUnits = false;
    world->random = &seeds;
    if (!recordPath.empty()) {
        // A failure is told once, when it happens; the match plays on unrecorded.
        recordFile = std::make_unique<RecordingFile>(recordPath, [this, recordPath](const std::string& why) {
            logLine("match " + std::to_string(matchNumber) + ": cannot write the recording " + recordPath + ": " + why);
        });
        if (!recordFile->failed()) {
            recorder = std::make_unique<MatchRecorder>(recordFile->stream(), *world->random, *world,
                                                       MatchRecording::twoCommandVersion);
            world->random = recorder.get();
            world->observers.push_back(recorder.get());
        }
    }
}

ServerMatch::~ServerMatch()
{
    finishRecording();
    world->releaseAll();
}

void ServerMatch::finishRecording()
{
    if (recorder == nullptr)
        return;
    recorder->finish(*world);
    recordFile->finish();
}

const char* ServerMatch::teamName(int index) const
{
    return index == 0 ? "red" : "blue";
}

void ServerMatch::notice(const std::string& line)
{
    NetMessage message;
    message.type = NetMessage::Type::Notice;
    message.reason = line;
    for (const Seat& seated : seats) {
        if (seated.peer >= 0)
            sendTo(seated.peer, message);
    }
    logLine("match " + std::to_string(matchNumber) + ": " + line);
}

void ServerMatch::start(double now)
{
    started = true;
    host.authority().startMatch();
    // Each match's steps fall due at its own point of the 1/60 s (spread by the golden ratio over the match numbers),
    // so that matches paired together do not all close their steps in one round of the server.
    const double phase = std::fmod(static_cast<double>(matchNumber) * kGoldenFraction, 1.0);
    host.startClock(now + phase / static_cast<double>(net::stepsPerSecond * pace));
    for (Seat& seated : seats) {
        seated.lastHeard = now;
        seated.budget.start(now, 0);
    }
}

void ServerMatch::checkSilence(double now)
{
    for (int index = 0; index < 2; ++index) {
        Seat& seated = seats[index];
        if (seated.left)
            continue;
        const double silent = now - seated.lastHeard;
        if (seated.answering && silent > net::notAnsweringSeconds) {
            seated.answering = false;
            seated.computer = PolicyRegistry::create(kComputerPolicy, static_cast<std::uint32_t>(index));
            notice(std::string(teamName(index)) + " is not answering: the computer plays " + teamName(index));
        }
        if (silent > kLeftSeconds) {
            seated.left = true;
            seated.token = 0;
            notice(std::string(teamName(index)) + " left");
            if (!outcomeFixed) {
                outcomeFixed = true;
                outcome.winner = 1 - index;
                outcome.step = host.closed();
            }
        }
    }
}

void ServerMatch::closeOne(double dueAt)
{
    // The computer plays a silent seat's team from the server's own world, which is at the last step closed.
    for (int index = 0; index < 2; ++index) {
        Seat& seated = seats[index];
        if (seated.answering || seated.computer == nullptr || !world->matchRunning || world->winner != 0)
            continue;
        const int code = seated.computer->choose(PlayerView(*world, teamOf(index)));
        if (code != NoCode && code != NewMatchCode && net::teamMayGive(teamOf(index), code)) {
            NetMessage::TeamCommand command;
            command.given = true;
            command.code = static_cast<std::int16_t>(code);
            if (host.authority().submit(teamOf(index), command))
                arrivals[index].push_back(-1.0);
        }
    }

    const NetMessage::Step step = host.authority().close();
    const std::uint32_t number = host.closed();
    if (step.startsMatch || step.red.given || step.blue.given)
        carried.emplace_back(number, step);
    // A step that starts a match carries no player's command; otherwise each team's oldest waiting one.
    if (!step.startsMatch) {
        const bool given[2] = {step.red.given, step.blue.given};
        for (int index = 0; index < 2; ++index) {
            if (!given[index] || arrivals[index].empty())
                continue;
            const double arrived = arrivals[index].front();
            arrivals[index].pop_front();
            if (figures != nullptr && arrived >= 0.0)
                figures->carried(arrived > dueAt ? arrived : dueAt);
        }
    }
    if (step.startsMatch) {
        seeds.reseed(step.seed);
        decided = false;
    }
    const double before = processorSeconds();
    world->play(NetworkSteps::ruleStep(number, step));
    simulated += processorSeconds() - before;
    if (number % net::hashInterval == 0)
        host.checkpoint(number, StateHash::ofRules(*world));
    if (!decided && decidedIn(world->events)) {
        decided = true;
        const int winner = winnerIn(world->events);
        if (!outcomeFixed) {
            outcomeFixed = true;
            outcome.winner = winner == design::redTeam ? 0 : 1;
            outcome.step = number;
        }
        logLine("match " + std::to_string(matchNumber) + ": " + (winner == design::redTeam ? "red" : "blue") +
                " won at step " + std::to_string(number));
        if (seats[0].oneMatch && seats[1].oneMatch) {
            ended = true;
            endStep = number;
            logLine("match " + std::to_string(matchNumber) + ": ended after step " + std::to_string(number) +
                    ", hash " + StateHash::text(StateHash::ofRules(*world)));
            finishRecording();
        }
    }
}

NetMessage ServerMatch::stepsFrom(std::uint32_t first, std::uint32_t upTo) const
{
    NetMessage message;
    message.type = NetMessage::Type::Steps;
    message.first = first;
    const std::uint32_t count = std::min<std::uint32_t>(upTo - first + 1, net::maximumStepsPerMessage);
    message.steps.assign(count, NetMessage::Step());
    // The first kept step from `first`; the kept steps are in order, so the rest follow from it.
    auto next = std::lower_bound(carried.begin(), carried.end(), first,
                                 [](const std::pair<std::uint32_t, NetMessage::Step>& kept, std::uint32_t number) {
                                     return kept.first < number;
                                 });
    for (; next != carried.end() && next->first < first + count; ++next)
        message.steps[next->first - first] = next->second;
    return message;
}

void ServerMatch::sendSteps(int peer, std::uint32_t& sent, std::uint32_t upTo)
{
    while (sent < upTo) {
        const NetMessage message = stepsFrom(sent + 1, upTo);
        sendTo(peer, message);
        sent += static_cast<std::uint32_t>(message.steps.size());
    }
}

void ServerMatch::sendSeatSteps(Seat& seated, std::uint32_t upTo, double now)
{
    const bool fresh = upTo > seated.sent;
    const bool resend = seated.known < seated.sent && now - seated.stepsSentAt >= net::resendSeconds;
    if (!fresh && !resend && !seated.ackDue)
        return;
    const bool mustAck = seated.ackDue;
    seated.ackDue = false;
    seated.stepsSentAt = now;
    // Commands are acknowledged by the next Steps, or by a Played when no step goes.
    NetMessage ack;
    ack.type = NetMessage::Type::Played;
    ack.known = seated.sent;
    ack.acked = seated.taken;
    if (upTo <= seated.known) {
        if (mustAck)
            sendLossy(seated.peer, ack);
        return;
    }
    if (upTo - seated.known <= static_cast<std::uint32_t>(net::maximumStepsPerMessage)) {
        seated.reliableUpTo = 0;
        NetMessage message = stepsFrom(seated.known + 1, upTo);
        message.acked = seated.taken;
        sendLossy(seated.peer, message);
        seated.sent = std::max(seated.sent, upTo);
        return;
    }
    // Too far behind for one message (coming back, a stall): in order on the reliable channel from the last step
    // acknowledged, each once, until it is near enough again.
    if (seated.reliableUpTo < seated.known)
        seated.reliableUpTo = seated.known;
    if (seated.reliableUpTo >= upTo && mustAck)
        sendLossy(seated.peer, ack);
    while (seated.reliableUpTo < upTo) {
        NetMessage message = stepsFrom(seated.reliableUpTo + 1, upTo);
        message.acked = seated.taken;
        sendTo(seated.peer, message);
        seated.reliableUpTo += static_cast<std::uint32_t>(message.steps.size());
    }
    seated.sent = std::max(seated.sent, upTo);
}

int ServerMatch::advance(double now)
{
    int closedNow = 0;
    if (started && !ended) {
        checkSilence(now);
        const bool fast = playsFast();
        std::uint32_t due = 0;
        if (fast) {
            due = std::min(seats[0].played, seats[1].played) + net::headlessLeadSteps;
            // When the match falls back to real time, its clock starts from here.
            host.startClock(now);
        } else {
            due = host.dueOnClock(now);
        }
        const std::uint32_t most = host.mostThisCall();
        while (host.closed() < due && host.closed() < most && !ended) {
            // Fast matches close steps as soon as both players are ready: a step is due when it is closed.
            closeOne(fast ? now : host.dueTime(host.closed() + 1));
            ++closedNow;
        }
    }

    const std::uint32_t closed = host.closed();
    for (int index = 0; index < 2; ++index) {
        Seat& seated = seats[index];
        if (seated.peer < 0)
            continue;
        // A seat that plays slower than the steps come gets no more than kMostStepsAhead beyond what it has played, so
        // a slow reader's backlog waits here, a few bytes per command, not in its connection's queues.
        const std::uint32_t upTo = std::min(ended ? endStep : closed, seated.played + kMostStepsAhead);
        sendSeatSteps(seated, upTo, now);
        if (ended && !endSent[index] && seated.sent >= endStep) {
            NetMessage end;
            end.type = NetMessage::Type::End;
            end.step = endStep;
            sendTo(seated.peer, end);
            endSent[index] = true;
        }
    }
    return closedNow;
}

bool ServerMatch::feedWatchers(double now, bool atOnce)
{
    if (watching.empty() || (!atOnce && !ended && now < lastFed + kWatcherFeedSeconds))
        return false;
    lastFed = now;
    const std::uint32_t closed = host.closed();
    for (Watcher& watcher : watching) {
        const std::uint32_t upTo = ended ? endStep : (closed > kWatcherDelaySteps ? closed - kWatcherDelaySteps : 0);
        const bool hadEverything = watcher.sent >= endStep && ended;
        sendSteps(watcher.peer, watcher.sent, upTo);
        if (ended && !hadEverything && watcher.sent >= endStep) {
            NetMessage end;
            end.type = NetMessage::Type::End;
            end.step = endStep;
            sendTo(watcher.peer, end);
        }
    }
    return true;
}

bool ServerMatch::fromSeat(int index, const NetMessage& message, double now, std::string& why)
{
    Seat& seated = seats[index];
    seated.lastHeard = now;
    if (!seated.budget.spend(now, seated.sent)) {
        why = "sent too many messages";
        return false;
    }
    if (!seated.answering && !seated.left) {
        seated.answering = true;
        seated.computer.reset();
        notice(std::string(teamName(index)) + " is back");
    }
    const int team = teamOf(index);
    switch (message.type) {
    case NetMessage::Type::Command: {
        const std::vector<NetMessage::TeamCommand> commands = HostStep::commandsOf(message, team, why);
        if (!why.empty())
            return false;
        // A new match only after a win; one that crossed another new match on its way is spent.
        std::vector<HostStep::Taken> taken;
        why = host.takeNew(team, commands, seated.taken, world->winner != 0 && !ended, taken);
        if (!why.empty())
            return false;
        for (const HostStep::Taken result : taken) {
            if (result == HostStep::Taken::Queued)
                arrivals[index].push_back(now);
        }
        // Acknowledged again when it came again: the last acknowledgement may have been lost.
        seated.ackDue = true;
        return takeProgress(seated, message, why);
    }
    case NetMessage::Type::Played:
        return takeProgress(seated, message, why);
    case NetMessage::Type::Hash: {
        if (seated.restarting)
            return true;
        if (!HostStep::hashFits(message.step, seated.sent)) {
            why = "sent a hash for step " + std::to_string(message.step) + ", outside the steps sent to it";
            return false;
        }
        if (host.differs(message.step, message.hash)) {
            notice("desync at step " + std::to_string(message.step) + ": " + teamName(index) +
                   " differs from the server");
            // Brought back in step as a player coming back is: a fresh state and every step again.
            NetMessage resync;
            resync.type = NetMessage::Type::Resync;
            resync.step = message.step;
            sendTo(seated.peer, resync);
            seated.sent = 0;
            seated.played = 0;
            seated.known = 0;
            seated.reliableUpTo = 0;
            seated.restarting = true;
            endSent[index] = false;
        }
        return true;
    }
    case NetMessage::Type::Desync:
        return true;
    case NetMessage::Type::Refuse:
        why = "stopped: " + message.reason;
        return false;
    default:
        break;
    }
    why = std::string("sent a ") + NetMessage::typeName(message.type) + " message, which a player may not send";
    return false;
}

bool ServerMatch::takeProgress(Seat& seated, const NetMessage& message, std::string& why)
{
    if (seated.restarting) {
        seated.restarting = message.step != 0;
        return true;
    }
    if (message.step > seated.sent || message.known > seated.sent || message.known < message.step) {
        why = "reported step " + std::to_string(message.step) + " played and " + std::to_string(message.known) +
            " received, beyond the " + std::to_string(seated.sent) + " sent to it";
        return false;
    }
    // Lossy reports may come twice or late: only news counts.
    seated.played = std::max(seated.played, message.step);
    seated.known = std::max(seated.known, message.known);
    return true;
}

void ServerMatch::seatGone(int index, double now)
{
    (void)now;
    seats[index].peer = -1;
}

void ServerMatch::seatBack(int index, int peer, const std::string& address, double now)
{
    Seat& seated = seats[index];
    seated.peer = peer;
    seated.address = address;
    seated.sent = 0;
    seated.played = 0;
    seated.known = 0;
    seated.reliableUpTo = 0;
    seated.taken = 0;
    seated.ackDue = false;
    seated.restarting = false;
    seated.lastHeard = now;
    seated.budget.start(now, 0);
    endSent[index] = false;
    if (!seated.answering) {
        seated.answering = true;
        seated.computer.reset();
    }
    notice(std::string(teamName(index)) + " is back");
}

void ServerMatch::addWatcher(int peer, double now)
{
    Watcher watcher;
    watcher.peer = peer;
    watcher.lastHeard = now;
    watcher.budget.start(now, host.closed());
    watching.push_back(std::move(watcher));
}

void ServerMatch::watcherGone(int peer)
{
    for (std::size_t i = 0; i < watching.size(); ++i) {
        if (watching[i].peer == peer) {
            watching.erase(watching.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

bool ServerMatch::playsFast() const
{
    return seats[0].fast && seats[1].fast && seats[0].answering && seats[1].answering && seats[0].peer >= 0 &&
        seats[1].peer >= 0;
}

double ServerMatch::nextDueAt() const
{
    if (!started || ended || playsFast())
        return std::numeric_limits<double>::max();
    return host.dueTime(host.closed() + 1);
}

bool ServerMatch::finished() const
{
    if (seats[0].left && seats[1].left)
        return true;
    if (!ended)
        return false;
    for (int index = 0; index < 2; ++index) {
        if (seats[index].peer >= 0 && !endSent[index])
            return false;
    }
    return true;
}

bool ServerMatch::takeOutcome(Outcome& taken)
{
    if (!outcomeFixed || outcomeTaken)
        return false;
    outcomeTaken = true;
    taken = outcome;
    return true;
}

std::uint64_t ServerMatch::stateHash() const
{
    return StateHash::ofRules(*world);
}
