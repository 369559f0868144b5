#pragma once

class RulesData;
class SimArguments;

// kelvoshard-sim host and join: one side of a network match session without a window. This side's team is played
// by a runner policy; the steps come from the network (app/NetworkSteps); each match's result is printed as
//   match N: WINNER won at step S, hash HASH      (WINNER red or blue; "match N: draw at step S, ..." at the limit)
// and the session's end as "final hash HASH" after "steps S", the same lines on both sides.
class NetworkMatch {
public:
    // Plays the session; the exit status: 0 when it ended, 1 when refused, unreachable or desynced.
    static int run(const SimArguments& arguments, const RulesData& data);
};
