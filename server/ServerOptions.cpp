/*
 * Turns the server's command line into a ServerOptions value and builds the usage and help texts
 * from the same option definitions. A shared builder ties each option to a field of the
 * ServerOptions it is given, with its limits and description. Parsing fills those fields, copies
 * the outcome's help flag and error, then derives the connection count from the match count. The
 * text functions use a throwaway ServerOptions and parse nothing.
 */
#include "server/ServerOptions.h"

#include <memory>

#include <enet/enet.h>

#include "base/CommandLine.h"
#include "net/NetOptions.h"

// mostMatches is computed from mostPeers, so an ENet with another peer limit stops the build here
// instead of skewing the range of --max-matches.
static_assert(ServerOptions::mostPeers == ENET_PROTOCOL_MAXIMUM_PEER_ID, "the connection cap is ENet's");

namespace {

const char* const kProgram = "kelvoshard-server";
// The longest period of the figures line: a day.
const long long kLongestFigures = 86400;
// Real-time matches run at most this many times as fast as the clock.
const long long kFastestPace = 32;

// The returned app refers to fields of options, so options must outlive every use of it.
std::unique_ptr<CLI::App> define(ServerOptions& options)
{
    const MatchServer::Settings defaults;
    MatchServer::Settings& settings = options.settings;
    std::unique_ptr<CLI::App> app(new CLI::App("", kProgram));
    CommandLine::prepare(*app);
    NetOptions::addPort(*app, settings.port, "the UDP port to listen on");
    app->add_option("--record", settings.recordFolder,
                    "record every match as DIR/match-N.rec, numbered on from the highest recording already there "
                    "(default none)")
        ->type_name("DIR");
    // No default path is set here: main looks for an empty string after parsing and fills in the
    // state folder's server.db.
    app->add_option("--db", settings.database,
                    "keep players, ratings and matches in the SQLite store FILE, made when missing (default "
                    "server.db in the state folder, $XDG_STATE_HOME/kelvoshard)")
        ->type_name("FILE");
    // The upper limit is (4095 - 512) / 2 = 1791, rounded down; parse then makes maxPeers 1791 * 2
    // + 512 = 4094, one under ENet's cap.
    CommandLine::addNumber(*app, "--max-matches", "N", settings.maxMatches, 1, ServerOptions::mostMatches,
                           "matches running at once; a pair beyond them is refused with \"the server is full\"; at "
                           "most as many as fit in ENet's " +
                               std::to_string(ServerOptions::mostPeers) + " connections with two seats each and " +
                               std::to_string(ServerOptions::sparePeers) + " more for watchers and handshakes",
                           std::to_string(defaults.maxMatches));
    CommandLine::addNumber(*app, "--per-address", "N", settings.perAddress, 1, ServerOptions::mostPeers,
                           "connections from one address at once; raise it for load runs from one machine",
                           std::to_string(defaults.perAddress));
    CommandLine::addNumber(*app, "--pace", "N", settings.pace, 1, kFastestPace,
                           "real-time matches run N times as fast as the clock, for tests and load runs",
                           std::to_string(defaults.pace));
    app->add_option("--data", options.dataDirectory, "the game data to play with (default the working directory)")
        ->type_name("DIR");
    // The range starts at 1, so 0, which main takes as no figures line, stands for the option left
    // out.
    CommandLine::addNumber(*app, "--figures", "SECONDS", options.figuresEvery, 1, kLongestFigures,
                           "a \"figures:\" line every SECONDS: matches, watchers, processor, memory, commands held "
                           "and rounds",
                           "none");
    return app;
}

}  // namespace

ServerOptions ServerOptions::parse(int argc, const char* const* argv)
{
    ServerOptions options;
    const std::unique_ptr<CLI::App> app = define(options);
    // This writes maxMatches through the app, so maxPeers must be computed after it; earlier it
    // would come from the default.
    const CommandLine::Outcome outcome = CommandLine::parse(*app, argc, argv, CommandLine::Wording::Plain);
    options.helpAsked = outcome.help;
    options.error = outcome.error;
    // Two seats per match, and room for watchers and players shaking hands.
    options.settings.maxPeers = options.settings.maxMatches * 2 + sparePeers;
    return options;
}

std::string ServerOptions::usage()
{
    ServerOptions unused;
    return CommandLine::usage(*define(unused), kProgram);
}

// The text states main's exit statuses and its "listening on port" line, so a change there needs
// one here.
std::string ServerOptions::help()
{
    ServerOptions unused;
    const std::unique_ptr<CLI::App> app = define(unused);
    return CommandLine::usage(*app, kProgram) +
        "\nThe KELVOSHARD match server: pairs players by room (or the next two waiting), runs every match on its own\n"
        "copy of the rules, lets others watch a room's match and brings players back by their tokens. It prints one\n"
        "line per event on standard output (docs/server.md, \"The log\"): the line \"listening on port P\" follows any\n"
        "problems found in the data, then connections, matches and their ends. It stops on SIGTERM or SIGINT with\n"
        "status 0.\n\n" +
        CommandLine::optionLines(*app) +
        "Wrong options give the usage and exit status 2; data that cannot start a match or a port it cannot take, 1.\n";
}
