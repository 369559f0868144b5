#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/NetMessage.h"
#include "net/StepAuthority.h"

// What every host of a match does around its StepAuthority, whoever runs it (the host of a two-machine match, a side
// whose host has left, each match of the match server): closing the steps that fall due on a clock, checking each
// player's command before it is taken, and keeping its own state hash at each checkpoint to compare a player's with.
//
// Invariants: one call never closes more than mostPerCall steps, and clock time beyond that (a stalled process's) is
// dropped, not made up in a burst; a command is taken only when its team may give it, a new match only when the host
// says one may start, and no team has more than net::queuedCommands waiting.
class HostStep {
public:
    // What became of a player's command.
    enum class Taken {
        Queued,
        // A new-match command: the next step closed starts the next match.
        StartsMatch,
        // A new-match command when none may start (one that crossed another on its way): taken and forgotten.
        Spent,
        // Refused: the player may not give it, or its team has too many waiting. refusal() names why.
        NotItsTeam,
        QueueFull,
    };

    // Closing continues after step `closed`; the clock runs pace times as fast as net::stepsPerSecond, and one call
    // closes at most mostPerCall steps.
    HostStep(std::uint32_t seed, std::uint32_t closed, std::uint32_t mostPerCall, int pace);

    StepAuthority& authority() { return steps; }
    const StepAuthority& authority() const { return steps; }
    std::uint32_t closed() const { return steps.closed(); }

    // The clock starts at time `at`, from the last step closed.
    void startClock(double at);
    // The clock waits for the next startClock (a host whose player has just joined).
    void stopClock() { clockRunning = false; }
    bool clockStarted() const { return clockRunning; }
    // The last step due on the clock at now, at most mostPerCall beyond the last closed: time beyond that is dropped
    // and the clock starts again from there.
    std::uint32_t dueOnClock(double now);
    // When step is due on the clock.
    double dueTime(std::uint32_t step) const;
    // The last step this call may close, whatever is due.
    std::uint32_t mostThisCall() const { return steps.closed() + mostPerCall; }

    // A command of team's player (code, with the player's id); a new-match command starts one only when
    // mayStartMatch.
    Taken take(int team, int code, std::uint32_t id, bool mayStartMatch);
    // What a player whose command was refused is told, after its name; "" for a command taken.
    static std::string refusal(Taken taken, int code);
    // The commands of a Command message, oldest first; "" in why when their ids increase and team may give each, else
    // what the player is told, after its name. A command sent again has an id already taken: takeNew skips it.
    static std::vector<NetMessage::TeamCommand> commandsOf(const NetMessage& message, int team, std::string& why);
    // Takes each command with an id beyond lastTaken (raised to it); "" or the refusal as above.
    std::string takeNew(int team, const std::vector<NetMessage::TeamCommand>& commands, std::uint32_t& lastTaken,
                        bool mayStartMatch, std::vector<Taken>& taken);

    // Whether a state hash for step may come from a side that knows the steps up to upTo: a checkpoint (a multiple
    // of net::hashInterval) it has.
    static bool hashFits(std::uint32_t step, std::uint32_t upTo);
    // The host's own hash after checkpoint step, given in order of the steps.
    void checkpoint(std::uint32_t step, std::uint64_t hash);
    // Whether a player's hash for checkpoint step differs from the host's (false while the host has none for it).
    bool differs(std::uint32_t step, std::uint64_t hash) const;

private:
    StepAuthority steps;
    std::uint32_t mostPerCall = 0;
    int pace = 1;
    bool clockRunning = false;
    double clockStart = 0.0;
    std::uint32_t clockStartStep = 0;
    // The host's hash after step (k + 1) * net::hashInterval at index k.
    std::vector<std::uint64_t> checkpoints;
};
