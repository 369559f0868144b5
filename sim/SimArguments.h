#pragma once

#include <cstdint>
#include <string>

#include "net/NetProtocol.h"
#include "sim/MatchRunner.h"

// The command line of kelvoshard-sim: a subcommand (play, replay, check, matrix, host, join, connect, watch, ratings,
// history, fetch) and its
// options, or a request for help.
class SimArguments {
public:
    enum class Command { Help, Play, Replay, Check, Matrix, Host, Join, Connect, Watch, Ratings, History, Fetch };

    Command command = Command::Help;
    // For Help: "" for the whole program, or the subcommand asked about.
    std::string topic;
    // Set when the arguments are wrong: one line saying why (the caller adds the usage and exits with 2).
    std::string error;

    // play and matrix (whose matches are per pair of kinds, 400 unless given)
    MatchRunner::Settings settings;
    int matches = 100;
    std::uint64_t seed = 1;
    // 0: one per processor.
    int jobs = 0;
    std::string csvPath;
    // play and replay: the data tree (the working directory by default); check: the tree to check.
    std::string dataDirectory = ".";
    // replay
    std::string recordingPath;
    // host and join: the address joined (join), the port listened on (host; 0 for any free one) or joined, the
    // policy that plays this side's team, and whether --seed was given (host; otherwise every run draws its own).
    std::string address;
    std::uint16_t port = net::defaultPort;
    std::string policy = "computer";
    bool seedGiven = false;
    // connect and watch: the server's room ("" for a quick match) and the bot clients in this process.
    std::string room;
    int clients = 1;
    // host, join and connect: steps at the clock's pace (60 a second), as in the game, rather than as fast as they go.
    bool realTime = false;
    // connect: print "played step N" every 60 steps (for tests that stop a player at a chosen step).
    bool progress = false;
    // connect: bots that play no world (load runs; sim/BlindClients).
    bool blind = false;
    // check: warnings fail the check as problems do.
    bool strict = false;
    // ratings: the leaderboard's rows; history: the matches and whose ("" for everyone's); fetch: the match whose
    // recording to fetch and the file to write.
    int top = 10;
    int last = 10;
    std::string player;
    std::uint64_t matchNumber = 0;
    std::string outputPath;

    static SimArguments parse(int argc, const char* const* argv);
    // The usage lines of a subcommand, or of all of them for "".
    static std::string usage(const std::string& topic);
    // The usage and what every option means.
    static std::string help(const std::string& topic);
};
