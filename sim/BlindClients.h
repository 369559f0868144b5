#pragma once

class SimArguments;

// kelvoshard-sim connect --blind: bot clients for load runs that play no world of their own, so that one processor
// can hold the players of hundreds of matches while the server plays every one of them. Each takes a seat as any
// player does, gives a random card of its team about every 2 s of match time (the server's rules pass over one its
// team cannot pay for), asks for a new match every 10 s (carried out only after a win, so the matches go on as a
// person's do), tells the server which step it has received, and sends no state hash. A bot leaves after an hour of
// steps; each prints
//   client K: steps S          (or "steps S" for a single client) when its session ends
// and "cannot join: ..." when the server does not answer within 10 s.
class BlindClients {
public:
    // Plays the sessions; the exit status: 0 when all ended, 1 when one was refused or could not join.
    static int run(const SimArguments& arguments);
};
