/*
 * Queues each team's commands in order of arrival and turns them into numbered steps: submit() and
 * startMatch() only record what is wanted, and close() alone uses it up.
 */
#include "net/StepAuthority.h"

#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "net/NetProtocol.h"

StepAuthority::StepAuthority(std::uint32_t seed) : seeds(seed) {}

StepAuthority::StepAuthority(std::uint32_t seed, std::uint32_t closed) : closedSteps(closed), seeds(seed) {}

bool StepAuthority::submit(int team, const NetMessage::TeamCommand& command)
{
    if (team != design::redTeam && team != design::blueTeam)
        return false;
    std::deque<NetMessage::TeamCommand>& queue = waiting[team == design::redTeam ? 0 : 1];
    if (queue.size() >= net::queuedCommands)
        return false;
    NetMessage::TeamCommand kept = command;
    kept.given = true;
    queue.push_back(kept);
    return true;
}

void StepAuthority::startMatch()
{
    // A flag, not a count: two calls before the next close() start one match.
    startPending = true;
}

NetMessage::Step StepAuthority::close()
{
    NetMessage::Step step;
    ++closedSteps;
    // Returns before touching the queues: a receiver refuses a start that also carries a blue
    // command.
    if (startPending) {
        startPending = false;
        step.startsMatch = true;
        step.red.given = true;
        step.red.code = static_cast<std::int16_t>(matchCount == 0 ? StartCode : NewMatchCode);
        // Drawn only for a start, so ordinary steps never shift the seeds of later matches.
        step.seed = static_cast<std::uint32_t>(seeds.next());
        ++matchCount;
        return step;
    }
    if (!waiting[0].empty()) {
        step.red = waiting[0].front();
        waiting[0].pop_front();
    }
    if (!waiting[1].empty()) {
        step.blue = waiting[1].front();
        waiting[1].pop_front();
    }
    return step;
}
