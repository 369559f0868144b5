/*
 * Turns the command line into one SimArguments and writes the usage and help texts from the same
 * definitions. define builds the whole tree of subcommands, with options bound by reference to the
 * fields of the object it is given. parse runs that tree on the real arguments and then settles
 * help, errors, the command and the defaults that differ between subcommands. usage and help build
 * the tree again on a throwaway object, only to read its names and descriptions. An option added
 * in define thus appears in parsing and in the help together.
 */
#include "sim/SimArguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/CommandLine.h"
#include "game/PolicyRegistry.h"
#include "net/NetOptions.h"

namespace {

// Starts the usage lines and names the application, so both show the same program name.
const char* const kProgram = "kelvoshard-sim";
// Matches per pair of kinds when matrix is not told, and matches of a host's session.
const int kMatrixMatches = 400;
// Like the matrix count, this is shown in the help by define and stored by parse when --matches is
// absent.
const int kHostMatches = 1;
// The bounds of the whole-number options.
const long long kMostMatches = 100000000;
const long long kMostJobs = 1024;
const long long kMostClients = 2000;
// The longest frame time and the longest match, in seconds.
const double kLongestStep = 1.0;
const double kLongestLimit = 1e6;

// What each subcommand's help says before its options and after them.
struct Prose {
    // Compared with the help topic, and must also be the name of a subcommand in define, because
    // help looks that subcommand up by it.
    const char* name;
    // Printed between the usage and the option lines. It ends in its own line break, and help adds
    // a blank line after it.
    const char* before;
    // Printed last, after the options and any list of policies. It may be empty, as for connect
    // and watch.
    const char* after;
};

// A subcommand without an entry here is not an error: asking help for it gives its usage followed
// by the general help.
const Prose kProse[] = {
    {"play",
     "Plays matches of the real rules: the start command, then in each frame one team's policy (red in even frames,\n"
     "blue in odd ones) chooses the frame's command, until an ancient falls or the limit.\n",
     "A progress bar shows on a terminal. Exit status 0, or 1 when the data lets no match start.\n"},
    {"replay",
     "Replays a recording (KELVOSHARD_RECORD=FILE kelvoshard) with the data in DIR (the working directory) and\n"
     "prints the winner (red, blue or none), the frames and the final state hash.\n",
     "Exit status 0 when every recorded hash matches; 1 naming the first frame where the replay diverged, or saying\n"
     "why the file cannot be replayed.\n"},
    {"check",
     "Reads every data file the game reads from DIR (the working directory): the asset, unit and layout files, the\n"
     "height maps, and every picture, model, shader and font they or the game name. Every model is imported and\n"
     "every shader program the game builds is compiled and linked, as the game does. Prints every problem as file,\n"
     "line and what was expected, then every warning (a line the game reads as something other than what is\n"
     "written: \"warning: \", file, line, how it is read), then a summary line.\n",
     "Exit status 0 when there is no problem, 1 otherwise (or when there is a warning, with --strict).\n"},
    {"matrix",
     "The balance of the card kinds: for every pair of kinds, N matches in which each side plays only cards of its\n"
     "own kind (the policies only:KIND, each hand dealt only cards of its side's kind so that neither side runs out\n"
     "of cards to play), half of them with either kind as red, both halves from seed S. Prints the share of matches\n"
     "the row's kind won against the column's kind, the share of draws, the cards each kind played per match, and\n"
     "names every kind that wins, or loses, more than 75 % against every other.\n",
     "A progress bar shows on a terminal. Exit status 0, or 1 when the data lets no match start.\n"},
    {"host",
     "A network match in lockstep over UDP (docs/network.md): the host plays red and decides what each step\n"
     "carries, the joiner plays blue; both run the same rules on the same steps as fast as the slower side allows.\n"
     "Each side prints one line per match (its winner and state hash), then \"final hash HASH\".\n"
     "KELVOSHARD_RECORD=FILE records this side's view of the session.\n",
     "Exit status 0 when the session ends; 1 when the join is refused, the peer cannot be reached or the two sides'\n"
     "states part (desync).\n"},
    {"join",
     "A network match in lockstep over UDP (docs/network.md): the host plays red and decides what each step\n"
     "carries, the joiner plays blue; both run the same rules on the same steps as fast as the slower side allows.\n"
     "Each side prints one line per match (its winner and state hash), then \"final hash HASH\".\n"
     "KELVOSHARD_RECORD=FILE records this side's view of the session.\n",
     "Exit status 0 when the session ends; 1 when the join is refused, the peer cannot be reached or the two sides'\n"
     "states part (desync).\n"},
    {"connect",
     "Plays matches on kelvoshard-server (docs/server.md). A bot plays as fast as the match allows and ends its\n"
     "session when its first match is decided; it prints the same lines as join. It keeps its token in the state\n"
     "folder and, started again with the same command line, takes its seat back.\n",
     ""},
    {"watch",
     "Follows a match on kelvoshard-server (docs/server.md): the watcher re-simulates the match to the present,\n"
     "follows it 2 s behind and prints its result.\n",
     ""},
    {"ratings",
     "The leaderboard of kelvoshard-server's store (docs/server.md): one line per player, highest rating first:\n"
     "the rank, name#fingerprint, the Glicko-2 rating (\"?\" after it while provisional), rated games and wins.\n",
     "Exit status 0 with the answer; 1 when the server refuses or cannot be reached.\n"},
    {"history",
     "The latest matches kept by kelvoshard-server (docs/server.md), newest first: the number, rated or friendly,\n"
     "both players with their ratings before and after, the winner, the length in steps and the recording.\n",
     "Exit status 0 with the answer; 1 when the server refuses or cannot be reached.\n"},
    {"fetch",
     "Fetches the recording of match MATCH (the N of the server's match-N.rec) from kelvoshard-server and writes it\n"
     "to FILE whole or not at all; kelvoshard --replay FILE plays it in the window, kelvoshard-sim replay FILE\n"
     "checks it. Only a finished recording is sent.\n",
     "Exit status 0 when FILE is written; 1 when the server refuses, cannot be reached, or FILE cannot be written.\n"},
};

// Seconds as a decimal number or a fraction such as 1/60; finite and above 0.
bool readSeconds(const std::string& text, double& value)
{
    // Without a slash, find returns npos and substr takes the whole text, so plain numbers and
    // fractions share the code below. "1/60" is split into "1" and "60".
    const std::size_t slash = text.find('/');
    const std::string top = text.substr(0, slash);
    if (top.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno when a number is out of range but never clears it, so an old value would
    // make a good number look bad.
    errno = 0;
    double read = std::strtod(top.c_str(), &end);
    // The end pointer must reach the end of the text, so "0.02s" is refused rather than read as
    // 0.02.
    if (errno != 0 || end != top.c_str() + top.size())
        return false;
    if (slash != std::string::npos) {
        const std::string bottom = text.substr(slash + 1);
        if (bottom.empty())
            return false;
        const double divisor = std::strtod(bottom.c_str(), &end);
        // "1/2/3" fails here: the lower part is "2/3", and strtod stops at its slash. Writing the
        // test as !(divisor > 0.0) refuses NaN along with zero and negative numbers, before the
        // division.
        if (errno != 0 || end != bottom.c_str() + bottom.size() || !(divisor > 0.0))
            return false;
        read /= divisor;
    }
    // Checks the quotient as well as plain numbers: strtod accepts "inf" and "nan", and "1/inf"
    // would come out as 0. The target is written only after this, so a refused text leaves it
    // unchanged.
    if (!std::isfinite(read) || !(read > 0.0))
        return false;
    value = read;
    return true;
}

std::string policyNames()
{
    // The separator goes before each name except the first, giving "a, b, c" with no trailing
    // comma.
    std::string names;
    for (const PolicyRegistry::Listing& listing : PolicyRegistry::all())
        names += (names.empty() ? "" : ", ") + listing.name;
    return names;
}


// The options several subcommands share, each defined once.
CLI::Option* addPolicy(CLI::App& app, const std::string& name, std::string& target, const std::string& what)
{
    // The callback runs during parsing, after this function has returned. It keeps a reference to
    // target, so the SimArguments behind it must live as long as the app.
    CLI::Option* option = app.add_option_function<std::string>(
        name,
        [&target](const std::string& policy) {
            // The policy is created only to learn whether the name is known; the object is dropped
            // at once and just the name is stored. A mistyped name is thus refused while parsing,
            // with the list of valid ones.
            if (!PolicyRegistry::create(policy, 0))
                throw CommandLine::Refusal("no policy \"" + policy + "\" (there are: " + policyNames() + ")");
            target = policy;
        },
        what);
    option->type_name("POLICY");
    return option;
}

// Adds a time option that takes a decimal number or a fraction. The limit is checked after the
// division, so with a longest time of 1, "3/2" is refused and "60/60" is accepted.
CLI::Option* addSeconds(CLI::App& app, const std::string& name, double& target, double longest,
                        const std::string& what, const std::string& defaultText)
{
    char most[32] = "";
    // Ten significant digits keep the largest limit readable: 1e6 is written as 1000000, where
    // plain %g would give 1e+06.
    std::snprintf(most, sizeof most, "%.10g", longest);
    CLI::Option* option = app.add_option_function<std::string>(
        name,
        [name, &target, longest, most = std::string(most)](const std::string& text) {
            double seconds = 0.0;
            if (!readSeconds(text, seconds) || seconds > longest)
                throw CommandLine::Refusal(name + " needs seconds above 0 and at most " + most +
                                           " (such as 0.02 or 1/60), got \"" + text + "\"");
            target = seconds;
        },
        what + " (above 0, at most " + most + "; default " + defaultText + ")");
    option->type_name("SECONDS");
    return option;
}

// matchesDefault is used here only as text for the help. The subcommands share one matches field,
// so a default that differs from the field's own must also be put in by parse, as for matrix and
// host.
void addMatchOptions(CLI::App& app, SimArguments& arguments, const std::string& matches, int matchesDefault,
                     const std::string& seed, const std::string& seedDefault)
{
    CommandLine::addNumber(app, "--matches", "N", arguments.matches, 1, kMostMatches, matches,
                           std::to_string(matchesDefault));
    CommandLine::addNumber(app, "--seed", "S", arguments.seed, 0, CommandLine::unbounded, seed, seedDefault);
}

void addRunnerOptions(CLI::App& app, SimArguments& arguments)
{
    // A default-constructed Settings supplies the match limit shown in the help, so that text
    // follows the setting when it changes. The "1/60" given for --step is written out by hand and
    // does not.
    const MatchRunner::Settings defaults;
    CommandLine::addNumber(app, "--jobs", "J", arguments.jobs, 1, kMostJobs,
                           "threads; the results do not depend on J", "one per processor");
    addSeconds(app, "--step", arguments.settings.step, kLongestStep,
               "the frame time, a number or a fraction such as 1/60", "1/60");
    addSeconds(app, "--limit", arguments.settings.limit, kLongestLimit, "game time after which a match is a draw",
               std::to_string(static_cast<int>(defaults.limit)));
}

void addData(CLI::App& app, SimArguments& arguments, const std::string& what)
{
    app.add_option("--data", arguments.dataDirectory, what + " (default the working directory)")->type_name("DIR");
}

void addRealTime(CLI::App& app, SimArguments& arguments, const std::string& what)
{
    app.add_flag("--real-time", arguments.realTime, what);
}

// Builds the command tree. The options write straight into arguments, so it must stay in place and
// outlive the returned app. Several subcommands bind the same field, such as address, port or
// dataDirectory, so a changed type or default reaches all of them.
std::unique_ptr<CLI::App> define(SimArguments& arguments)
{
    // Settings and SimArguments are built afresh here to quote their defaults in the help,
    // whatever the object passed in already holds.
    const MatchRunner::Settings defaults;
    const SimArguments unset;
    std::unique_ptr<CLI::App> app(
        new CLI::App("The rules of KELVOSHARD without a window, as fast as the processor allows.", kProgram));
    CommandLine::prepare(*app);

    CLI::App* play = app->add_subcommand("play", "plays matches between two policies and prints a table of the results");
    addPolicy(*play, "--red", arguments.settings.red, "red's player")->required();
    addPolicy(*play, "--blue", arguments.settings.blue, "blue's player")->required();
    addMatchOptions(*play, arguments, "matches to play", unset.matches,
                    "match i plays with seed S + i; the same seed plays the same match", std::to_string(unset.seed));
    addRunnerOptions(*play, arguments);
    play->add_option("--csv", arguments.csvPath,
                     "one row per match: match,seed,winner,seconds,frames,red_cards,blue_cards,red_alive,blue_alive "
                     "(winner red, blue or none; default none)")
        ->type_name("FILE");
    addData(*play, arguments, "the data tree");

    CLI::App* replay = app->add_subcommand(
        "replay", "replays a match the game recorded with KELVOSHARD_RECORD=FILE and checks it bit for bit");
    replay->add_option("file", arguments.recordingPath, "the recording")
        ->type_name("FILE")
        ->required()
        ->option_text("the FILE of a recording");
    addData(*replay, arguments, "the data tree");

    CLI::App* check = app->add_subcommand("check", "reads every data file the game reads and reports every problem");
    check->add_flag("--strict", arguments.strict, "warnings fail the check too");
    check->add_option("dir", arguments.dataDirectory, "the data tree to check (default the working directory)")
        ->type_name("DIR");

    CLI::App* matrix =
        app->add_subcommand("matrix", "plays every card kind against every other, each side playing only its own kind");
    // The count shown is 400, not the field's own default that play shows. parse stores it when
    // the option is missing.
    addMatchOptions(*matrix, arguments, "matches per pair of kinds", kMatrixMatches,
                    "the first seed of each half; the same seed plays the same matches", std::to_string(unset.seed));
    addRunnerOptions(*matrix, arguments);
    addData(*matrix, arguments, "the data tree");

    // The policy and real-time texts are shared by host and join, so the two sides describe these
    // options alike.
    const std::string policy = "the player of this side's team (default " + unset.policy + "; see POLICY below)";
    const std::string realTime = "play 60 steps per second of the clock, as the game does, rather than as fast as "
                                 "the slower side allows (both sides should agree)";
    CLI::App* host =
        app->add_subcommand("host", "waits for one player on the network and plays red against it, in lockstep");
    NetOptions::addPort(*host, arguments.port, "the UDP port to listen on");
    addPolicy(*host, "--policy", arguments.policy, policy);
    // No fixed seed can be named as the default, so the help says so in words. seedGiven, set in
    // parse, tells a missing seed from one the user typed.
    addMatchOptions(*host, arguments, "matches in the session", kHostMatches, "the seed of the matches' seeds",
                    "a fresh one each run");
    addSeconds(*host, "--limit", arguments.settings.limit, kLongestLimit, "game time after which a match is a draw",
               std::to_string(static_cast<int>(defaults.limit)));
    addRealTime(*host, arguments, realTime);
    addData(*host, arguments, "the data tree; both sides' must agree");

    // join has no options for matches, seed or limit; in a network session those are given on the
    // host's side only.
    CLI::App* join = app->add_subcommand("join", "joins a host on the network and plays blue");
    NetOptions::addAddress(*join, "address", arguments.address, arguments.port, "the host to join")
        ->required()
        ->option_text("the ADDRESS[:PORT] of a host");
    addPolicy(*join, "--policy", arguments.policy, policy);
    addRealTime(*join, arguments, realTime);
    addData(*join, arguments, "the data tree; both sides' must agree");

    CLI::App* connect =
        app->add_subcommand("connect", "plays matches on a match server (kelvoshard-server), one or many bot clients");
    NetOptions::addAddress(*connect, "address", arguments.address, arguments.port, "the match server")
        ->required()
        ->option_text("the ADDRESS[:PORT] of a match server");
    addPolicy(*connect, "--policy", arguments.policy, "the bot's player (default " + unset.policy + "; see POLICY below)");
    NetOptions::addRoom(*connect, arguments.room, "the room to play in; without it, a quick match with the next player");
    CommandLine::addNumber(*connect, "--clients", "N", arguments.clients, 1, kMostClients,
                           "bot clients in this process, for load; their lines start \"client K: \"",
                           std::to_string(unset.clients));
    addRealTime(*connect, arguments, "play at 60 steps a second of the clock, as a person does");
    connect->add_flag("--progress", arguments.progress, "print \"played step N\" every 60 steps");
    connect->add_flag("--blind", arguments.blind,
                      "for load runs: bots that play no world of their own; each gives a random card of its team "
                      "about every 2 s, a new match after a win, and reports its steps but no state hash; it leaves "
                      "after an hour of steps");
    addData(*connect, arguments, "the data tree; it must agree with the server's");

    CLI::App* watch = app->add_subcommand("watch", "follows a match on a match server and prints its result");
    NetOptions::addAddress(*watch, "address", arguments.address, arguments.port, "the match server")
        ->required()
        ->option_text("the ADDRESS[:PORT] of a match server");
    NetOptions::addRoom(*watch, arguments.room, "the room whose match to watch")
        ->required()
        ->option_text("the --room NAME of the match");
    addRealTime(*watch, arguments, "follow at 60 steps a second of the clock");
    addData(*watch, arguments, "the data tree; it must agree with the server's");

    // The row limit in the help comes from the same constant that bounds --top and --last, so the
    // text and the check cannot drift apart.
    const std::string rows = "at most " + std::to_string(net::maximumAnswerRows);
    CLI::App* ratings = app->add_subcommand("ratings", "shows the leaderboard of a match server's rated players");
    NetOptions::addAddress(*ratings, "address", arguments.address, arguments.port, "the match server")
        ->required()
        ->option_text("the ADDRESS[:PORT] of a match server");
    CommandLine::addNumber(*ratings, "--top", "N", arguments.top, 1, net::maximumAnswerRows,
                           "the players to show, " + rows, std::to_string(unset.top));

    CLI::App* history = app->add_subcommand("history", "shows the latest matches a match server kept");
    NetOptions::addAddress(*history, "address", arguments.address, arguments.port, "the match server")
        ->required()
        ->option_text("the ADDRESS[:PORT] of a match server");
    history
        ->add_option_function<std::string>(
            "--player",
            [&arguments](const std::string& name) {
                // The length is counted in bytes, not characters, so a name with non-ASCII letters
                // reaches the limit sooner. Only emptiness and length are checked here; whether
                // the text has a fingerprint or is a hex key is not.
                if (name.empty() || name.size() > net::maximumPlayerBytes)
                    throw CommandLine::Refusal("--player needs a NAME#FP of at most " +
                                               std::to_string(net::maximumPlayerBytes) + " bytes");
                arguments.player = name;
            },
            "only the matches of this player, as name#fingerprint (or its key in hex)")
        ->type_name("NAME#FP");
    CommandLine::addNumber(*history, "--last", "N", arguments.last, 1, net::maximumAnswerRows,
                           "the matches to show, " + rows, std::to_string(unset.last));

    CLI::App* fetch = app->add_subcommand("fetch", "fetches a match's recording from a match server");
    NetOptions::addAddress(*fetch, "address", arguments.address, arguments.port, "the match server")
        ->required()
        ->option_text("the ADDRESS[:PORT] of a match server");
    // The upper bound is the largest signed 32-bit integer. There is no default number to quote,
    // and the option is required.
    CommandLine::addNumber(*fetch, "match", "MATCH", arguments.matchNumber, 1, 2147483647LL,
                           "the match number N of the server's match-N.rec", "none")
        ->required();
    fetch->add_option("-o,--output", arguments.outputPath, "the FILE to write the recording to")
        ->type_name("FILE")
        ->required();

    // "kelvoshard-sim help [SUBCOMMAND]" is "kelvoshard-sim [SUBCOMMAND] --help".
    CLI::App* help = app->add_subcommand("help", "");
    // The topic is stored as typed, without checking that it names a subcommand. help answers an
    // unknown one with the general text.
    help->add_option("topic", arguments.topic, "")->type_name("SUBCOMMAND");
    return app;
}

// Every subcommand a user runs (help is none of them).
std::vector<const CLI::App*> commands(const CLI::App& app)
{
    std::vector<const CLI::App*> listed;
    // Calling get_subcommands with a filter searches the defined subcommands. Without one it would
    // return only those parsed, which is none in usage and help, since they never parse.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App* sub) { return sub->get_name() != "help"; }))
        listed.push_back(command);
    return listed;
}

// The names and summaries come from the registry that addPolicy checks against, so a newly
// registered policy is listed without a change here.
std::string policyLines()
{
    std::string lines = "POLICY is one of:\n";
    for (const PolicyRegistry::Listing& listing : PolicyRegistry::all())
        lines += "  " + listing.name + ": " + listing.summary + "\n";
    return lines;
}

}  // namespace

SimArguments SimArguments::parse(int argc, const char* const* argv)
{
    // Declared before the app, whose callbacks refer to it, and so destroyed after it.
    SimArguments arguments;
    const std::unique_ptr<CLI::App> app = define(arguments);
    const CommandLine::Outcome outcome = CommandLine::parse(*app, argc, argv, CommandLine::Wording::Quoted, true);
    const CLI::App* given = outcome.subcommand;
    const std::string name = given != nullptr ? given->get_name() : "";
    // Help is settled before any error is looked at, so "play --help" works although --red and
    // --blue are missing.
    if (outcome.help || name == "help") {
        arguments.command = Command::Help;
        // With --help the topic is the subcommand it was given to, and empty for the program
        // itself or for "help --help". With "help matrix" the option has already stored "matrix",
        // which must not be overwritten.
        if (outcome.help)
            arguments.topic = name == "help" ? "" : name;
        return arguments;
    }
    // Asks for the words the top level itself could not place, leaving out those of subcommands.
    // This comes before the test for a missing subcommand, so a mistyped "plya" is named instead
    // of being reported as no subcommand at all.
    const std::vector<std::string> before = app->remaining(false);
    if (!before.empty()) {
        arguments.error = "unknown subcommand \"" + before.front() + "\"";
        return arguments;
    }
    if (given == nullptr) {
        arguments.error = outcome.error.empty() ? "no subcommand given" : outcome.error;
        return arguments;
    }
    // Set before the errors are looked at, so a faulty command line still carries the subcommand
    // it was meant for.
    arguments.topic = name;
    arguments.error = outcome.error;
    // Leftover words are reported only when parsing found no other error, and only the first of
    // them is named.
    if (arguments.error.empty() && !outcome.left.empty())
        arguments.error = CommandLine::leftError(*given, outcome.left.front(), CommandLine::Wording::Quoted);
    // The two arrays are paired by position: names[3] is "matrix" and named[3] is Command::Matrix.
    // A new subcommand needs an entry at the same place in both, because the loop takes its length
    // from names alone.
    const Command named[] = {Command::Play,  Command::Replay,  Command::Check,   Command::Matrix,
                             Command::Host,  Command::Join,    Command::Connect, Command::Watch,
                             Command::Ratings, Command::History, Command::Fetch};
    const char* const names[] = {"play", "replay", "check", "matrix", "host", "join",
                                 "connect", "watch", "ratings", "history", "fetch"};
    for (std::size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (name == names[i])
            arguments.command = named[i];
    // get_option_no_throw gives null where the subcommand has no such option, as with replay, so
    // the pointer is tested before the count. The count tells an option typed with its default
    // value from one left out.
    const bool matchesGiven = given->get_option_no_throw("--matches") != nullptr &&
        given->get_option_no_throw("--matches")->count() > 0;
    // A count typed by the user is kept. For play the field's own default already holds, so only
    // matrix and host need a replacement.
    if (!matchesGiven && arguments.command == Command::Matrix)
        arguments.matches = kMatrixMatches;
    if (!matchesGiven && arguments.command == Command::Host)
        arguments.matches = kHostMatches;
    arguments.seedGiven = given->get_option_no_throw("--seed") != nullptr && given->get_option_no_throw("--seed")->count() > 0;
    return arguments;
}

// Gives the usage of one subcommand, or of all of them when topic is empty or unknown. The tree is
// built on a throwaway object because only its definitions are read.
std::string SimArguments::usage(const std::string& topic)
{
    SimArguments unused;
    const std::unique_ptr<CLI::App> app = define(unused);
    std::string all;
    for (const CLI::App* command : commands(*app)) {
        if (command->get_name() == topic)
            return CommandLine::usage(*command, std::string(kProgram) + " " + topic);
        // One "usage:" for all of them, the later lines aligned under the first.
        all += CommandLine::usage(*command, std::string(kProgram) + " " + command->get_name(),
                                  all.empty() ? "usage: " : "       ");
    }
    // The seven spaces are as wide as "usage: ", so this line sits under the others.
    return all + "       " + kProgram + " [SUBCOMMAND] --help\n";
}

std::string SimArguments::help(const std::string& topic)
{
    SimArguments unused;
    const std::unique_ptr<CLI::App> app = define(unused);
    // usage applies the same rule to the topic, so an unknown one begins with the full list and
    // ends in the general text below.
    std::string text = usage(topic) + "\n";
    for (const Prose& prose : kProse) {
        if (topic != prose.name)
            continue;
        // get_subcommand throws for an unknown name. It is reached only with a name from kProse,
        // which is why those names must match the ones in define.
        const CLI::App* command = app->get_subcommand(topic);
        text += std::string(prose.before) + "\n" + CommandLine::optionLines(*command);
        // The list of policies follows only where a policy can be chosen: play has --red, while
        // host, join and connect have --policy.
        if (command->get_option_no_throw("--policy") != nullptr || command->get_option_no_throw("--red") != nullptr)
            text += policyLines();
        return text + prose.after;
    }
    text += app->get_description() + "\n";
    // Each name is padded to eight characters after two spaces, so descriptions start at column
    // 10, the same indent wrap is given: "play" gets four spaces, "history" one. A name longer
    // than eight would make the unsigned subtraction wrap to a huge count, so the width must grow
    // with it.
    for (const CLI::App* command : commands(*app))
        text += "  " + command->get_name() + std::string(8 - command->get_name().size(), ' ') +
            CommandLine::wrap(command->get_description(), 10, 10) + "\n";
    return text + "Wrong arguments give the usage and exit status 2.\n";
}
