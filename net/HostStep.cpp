/*
 * Works out which steps a host owes by the clock, which player commands it takes, and whether a
 * player's state hash matches its own. The clock is a start time paired with a start step, and due
 * steps are counted from that pair. Commands pass commandsOf, which checks a message as a whole,
 * then takeNew, which skips known ids and hands the rest to take.
 */
#include "net/HostStep.h"

#include <algorithm>
#include <cmath>

#include "game/ActionCode.h"
#include "net/NetProtocol.h"
#include "net/TeamCommands.h"

HostStep::HostStep(std::uint32_t seed, std::uint32_t closed, std::uint32_t most, int clockPace)
    : steps(seed, closed), mostPerCall(most), pace(clockPace < 1 ? 1 : clockPace)
{}

void HostStep::startClock(double at)
{
    clockRunning = true;
    clockStart = at;
    clockStartStep = steps.closed();
}

std::uint32_t HostStep::dueOnClock(double now)
{
    const std::uint32_t closedNow = steps.closed();
    const double elapsed = now > clockStart ? now - clockStart : 0.0;
    // Rounded down, so a step is due only once its full time has passed. With a start at step 100,
    // 103 closed and 5 per call, at most 8 may be counted, giving 108. Just after such a restart
    // the start step lies ahead of closed, and the unsigned sum below wraps back to the right
    // value: 103 - 108 + 5 is 0.
    const double onClock = std::floor(elapsed * net::stepsPerSecond * pace);
    // Beyond what one call may close, the clock starts again from there: the time a stall lost is not made up.
    if (onClock > static_cast<double>(closedNow - clockStartStep + mostPerCall)) {
        clockStart = now;
        clockStartStep = closedNow + mostPerCall;
        return clockStartStep;
    }
    return clockStartStep + static_cast<std::uint32_t>(onClock);
}

double HostStep::dueTime(std::uint32_t step) const
{
    // Converted before subtracting, so a step before the start step gives an earlier time instead
    // of wrapping round.
    return clockStart +
        (static_cast<double>(step) - static_cast<double>(clockStartStep)) /
        static_cast<double>(net::stepsPerSecond * pace);
}

HostStep::Taken HostStep::take(int team, int code, std::uint32_t id, bool mayStartMatch)
{
    if (!net::teamMayGive(team, code))
        return Taken::NotItsTeam;
    if (code == NewMatchCode) {
        if (!mayStartMatch)
            return Taken::Spent;
        steps.startMatch();
        return Taken::StartsMatch;
    }
    NetMessage::TeamCommand command;
    command.given = true;
    command.code = static_cast<std::int16_t>(code);
    command.id = id;
    return steps.submit(team, command) ? Taken::Queued : Taken::QueueFull;
}

std::string HostStep::refusal(Taken taken, int code)
{
    if (taken == Taken::NotItsTeam)
        return "sent a command its team may not give (code " + std::to_string(code) + ")";
    if (taken == Taken::QueueFull)
        return "sent more commands than a team may have waiting";
    return std::string();
}

std::vector<NetMessage::TeamCommand> HostStep::commandsOf(const NetMessage& message, int team, std::string& why)
{
    std::vector<NetMessage::TeamCommand> commands = message.earlier;
    NetMessage::TeamCommand newest;
    newest.given = true;
    newest.code = message.code;
    newest.id = message.id;
    commands.push_back(newest);
    why.clear();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!net::teamMayGive(team, commands[i].code)) {
            why = refusal(Taken::NotItsTeam, commands[i].code);
            return {};
        }
        // Equal ids are refused as well: takeNew compares ids with the last one taken, so it needs
        // them strictly rising.
        if (i > 0 && commands[i].id <= commands[i - 1].id) {
            why = "sent command " + std::to_string(commands[i].id) + " after " + std::to_string(commands[i - 1].id);
            return {};
        }
    }
    return commands;
}

std::string HostStep::takeNew(int team, const std::vector<NetMessage::TeamCommand>& commands, std::uint32_t& lastTaken,
                              bool mayStartMatch, std::vector<Taken>& taken)
{
    taken.clear();
    for (const NetMessage::TeamCommand& command : commands) {
        // Sent again until acknowledged: each id is taken once.
        if (command.id <= lastTaken)
            continue;
        const Taken result = take(team, command.code, command.id, mayStartMatch);
        const std::string why = refusal(result, command.code);
        if (!why.empty())
            return why;
        // A new match started takes no other after it in the same message.
        if (result == Taken::StartsMatch)
            mayStartMatch = false;
        // Raised only after the command was accepted. A refusal returns earlier and leaves the id
        // of the last good command, while commands taken before it stay taken.
        lastTaken = command.id;
        taken.push_back(result);
    }
    return std::string();
}

bool HostStep::hashFits(std::uint32_t step, std::uint32_t upTo)
{
    return step != 0 && step % net::hashInterval == 0 && step <= upTo;
}

void HostStep::checkpoint(std::uint32_t step, std::uint64_t hash)
{
    // Only the next checkpoint in order is stored: with two held, the hash for the third interval
    // is added, and repeats or later ones are ignored. That keeps each index tied to its step.
    if (step % net::hashInterval == 0 && step / net::hashInterval == checkpoints.size() + 1)
        checkpoints.push_back(hash);
}

bool HostStep::differs(std::uint32_t step, std::uint64_t hash) const
{
    // Step 0 has to leave here, since the index below subtracts one from the interval count.
    if (step == 0 || step % net::hashInterval != 0)
        return false;
    const std::size_t index = step / net::hashInterval - 1;
    return index < checkpoints.size() && checkpoints[index] != hash;
}
