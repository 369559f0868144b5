#include "sim/SimArguments.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "game/PolicyRegistry.h"

namespace {

const char* const kPlayUsage =
    "usage: kelvoshard-sim play --red POLICY --blue POLICY [--matches N] [--seed S] [--jobs J] [--step SECONDS]\n"
    "                           [--limit SECONDS] [--csv FILE] [--data DIR]\n";
const char* const kReplayUsage = "usage: kelvoshard-sim replay FILE [--data DIR]\n";
const char* const kCheckUsage = "usage: kelvoshard-sim check [--strict] [DIR]\n";
const char* const kMatrixUsage = "usage: kelvoshard-sim matrix [--matches N] [--seed S] [--jobs J] [--step SECONDS] "
                                 "[--limit SECONDS] [--data DIR]\n";
const char* const kHostUsage = "usage: kelvoshard-sim host [--port P] [--policy POLICY] [--matches N] [--seed S]\n"
                               "                           [--limit SECONDS] [--real-time] [--data DIR]\n";
const char* const kJoinUsage =
    "usage: kelvoshard-sim join ADDRESS[:PORT] [--policy POLICY] [--real-time] [--data DIR]\n";
const char* const kConnectUsage = "usage: kelvoshard-sim connect ADDRESS[:PORT] [--policy POLICY] [--room NAME] [--clients N]\n"
                                  "                              [--real-time] [--progress] [--blind] [--data DIR]\n";
const char* const kWatchUsage = "usage: kelvoshard-sim watch ADDRESS[:PORT] --room NAME [--data DIR]\n";
// Matches per pair of kinds when matrix is not told.
const int kMatrixMatches = 400;

bool readCount(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || text.size() > 19)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long read = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || read < low || read > high)
        return false;
    value = read;
    return true;
}

// Seconds as a decimal number or a fraction such as 1/60; finite and above 0.
bool readSeconds(const std::string& text, double& value)
{
    const std::size_t slash = text.find('/');
    const std::string top = text.substr(0, slash);
    if (top.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    double read = std::strtod(top.c_str(), &end);
    if (errno != 0 || end != top.c_str() + top.size())
        return false;
    if (slash != std::string::npos) {
        const std::string bottom = text.substr(slash + 1);
        if (bottom.empty())
            return false;
        const double divisor = std::strtod(bottom.c_str(), &end);
        if (errno != 0 || end != bottom.c_str() + bottom.size() || !(divisor > 0.0))
            return false;
        read /= divisor;
    }
    if (!std::isfinite(read) || !(read > 0.0))
        return false;
    value = read;
    return true;
}

std::string policyNames()
{
    std::string names;
    for (const PolicyRegistry::Listing& listing : PolicyRegistry::all())
        names += (names.empty() ? "" : ", ") + listing.name;
    return names;
}

// The options play and matrix share; false when option is none of them.
bool parseMatchOption(const std::string& option, const std::string& value, SimArguments& arguments)
{
    long long number = 0;
    if (option == "--matches") {
        if (readCount(value, 1, 100000000, number))
            arguments.matches = static_cast<int>(number);
        else
            arguments.error = "--matches needs a whole number from 1, got \"" + value + "\"";
    } else if (option == "--seed") {
        if (readCount(value, 0, LLONG_MAX, number))
            arguments.seed = static_cast<std::uint64_t>(number);
        else
            arguments.error = "--seed needs a whole number from 0, got \"" + value + "\"";
    } else if (option == "--jobs") {
        if (readCount(value, 1, 1024, number))
            arguments.jobs = static_cast<int>(number);
        else
            arguments.error = "--jobs needs a whole number from 1 to 1024, got \"" + value + "\"";
    } else if (option == "--step") {
        if (!readSeconds(value, arguments.settings.step) || arguments.settings.step > 1.0)
            arguments.error =
                "--step needs seconds above 0 and at most 1 (such as 0.02 or 1/60), got \"" + value + "\"";
    } else if (option == "--limit") {
        if (!readSeconds(value, arguments.settings.limit) || arguments.settings.limit > 1e6)
            arguments.error = "--limit needs seconds above 0 and at most 1000000, got \"" + value + "\"";
    } else if (option == "--data") {
        arguments.dataDirectory = value;
    } else {
        return false;
    }
    return true;
}

// Walks the OPTION VALUE pairs of play and matrix: --help anywhere asks for the help and an option without a value is
// an error; every other pair goes to take(option, value), which sets arguments.error when it cannot use it.
template <typename Take>
void parseOptionPairs(const std::vector<std::string>& words, SimArguments& arguments, Take take)
{
    for (std::size_t i = 0; i < words.size() && arguments.error.empty(); ++i) {
        const std::string& option = words[i];
        if (option == "--help" || option == "-h") {
            arguments.command = SimArguments::Command::Help;
            return;
        }
        if (i + 1 >= words.size()) {
            arguments.error = option.rfind("--", 0) == 0 ? option + " needs a value" : "unexpected \"" + option + "\"";
            return;
        }
        take(option, words[++i]);
    }
}

void parsePlay(const std::vector<std::string>& words, SimArguments& arguments)
{
    bool red = false;
    bool blue = false;
    parseOptionPairs(words, arguments, [&](const std::string& option, const std::string& value) {
        if (option == "--red" || option == "--blue") {
            if (!PolicyRegistry::create(value, 0))
                arguments.error = "no policy \"" + value + "\" (there are: " + policyNames() + ")";
            (option == "--red" ? arguments.settings.red : arguments.settings.blue) = value;
            (option == "--red" ? red : blue) = true;
        } else if (option == "--csv") {
            arguments.csvPath = value;
        } else if (!parseMatchOption(option, value, arguments)) {
            arguments.error = "unknown option \"" + option + "\"";
        }
    });
    if (arguments.command != SimArguments::Command::Help && arguments.error.empty() && (!red || !blue))
        arguments.error = std::string("play needs ") + (!red ? "--red POLICY" : "--blue POLICY");
}

void parseMatrix(const std::vector<std::string>& words, SimArguments& arguments)
{
    arguments.matches = kMatrixMatches;
    parseOptionPairs(words, arguments, [&](const std::string& option, const std::string& value) {
        if (!parseMatchOption(option, value, arguments))
            arguments.error = "unknown option \"" + option + "\"";
    });
}

void parseReplay(const std::vector<std::string>& words, SimArguments& arguments)
{
    for (std::size_t i = 0; i < words.size() && arguments.error.empty(); ++i) {
        const std::string& word = words[i];
        if (word == "--help" || word == "-h") {
            arguments.command = SimArguments::Command::Help;
            return;
        }
        if (word == "--data") {
            if (i + 1 >= words.size())
                arguments.error = "--data needs a value";
            else
                arguments.dataDirectory = words[++i];
        } else if (word.rfind("--", 0) == 0) {
            arguments.error = "unknown option \"" + word + "\"";
        } else if (arguments.recordingPath.empty()) {
            arguments.recordingPath = word;
        } else {
            arguments.error = "replay takes one FILE, got \"" + word + "\" as well";
        }
    }
    if (arguments.error.empty() && arguments.recordingPath.empty())
        arguments.error = "replay needs the FILE of a recording";
}

void parseCheck(const std::vector<std::string>& words, SimArguments& arguments)
{
    bool directory = false;
    for (const std::string& word : words) {
        if (word == "--help" || word == "-h") {
            arguments.command = SimArguments::Command::Help;
            return;
        }
        if (word == "--strict") {
            arguments.strict = true;
            continue;
        }
        if (word.rfind("--", 0) == 0) {
            arguments.error = "unknown option \"" + word + "\"";
            return;
        }
        if (directory) {
            arguments.error = "check takes one DIR, got \"" + word + "\" as well";
            return;
        }
        arguments.dataDirectory = word;
        directory = true;
    }
}

// host, join, connect and watch: their options, and the one ADDRESS[:PORT] of those that connect.
void parseNetwork(const std::vector<std::string>& words, SimArguments& arguments)
{
    const bool host = arguments.command == SimArguments::Command::Host;
    const bool server = arguments.command == SimArguments::Command::Connect ||
        arguments.command == SimArguments::Command::Watch;
    const bool watch = arguments.command == SimArguments::Command::Watch;
    arguments.matches = 1;
    for (std::size_t i = 0; i < words.size() && arguments.error.empty(); ++i) {
        const std::string& word = words[i];
        if (word == "--help" || word == "-h") {
            arguments.command = SimArguments::Command::Help;
            return;
        }
        if (server && word == "--blind" && !watch) {
            arguments.blind = true;
            continue;
        }
        if (server && word == "--progress" && !watch) {
            arguments.progress = true;
            continue;
        }
        if (word.rfind("--", 0) != 0) {
            if (host || !arguments.address.empty()) {
                arguments.error = "unexpected \"" + word + "\"";
                return;
            }
            const std::size_t colon = word.rfind(':');
            arguments.address = word.substr(0, colon);
            long long number = 0;
            if (arguments.address.empty()) {
                arguments.error = "an ADDRESS must come before the port, got \"" + word + "\"";
            } else if (colon != std::string::npos) {
                if (readCount(word.substr(colon + 1), 1, 65535, number))
                    arguments.port = static_cast<std::uint16_t>(number);
                else
                    arguments.error = "the port after \":\" must be a whole number from 1 to 65535, got \"" + word + "\"";
            }
            continue;
        }
        if (word == "--real-time") {
            arguments.realTime = true;
            continue;
        }
        if (i + 1 >= words.size()) {
            arguments.error = word + " needs a value";
            return;
        }
        const std::string& value = words[++i];
        long long number = 0;
        if (server && word == "--room") {
            if (value.size() <= 32)
                arguments.room = value;
            else
                arguments.error = "--room needs a name of at most 32 bytes";
        } else if (server && !watch && word == "--clients") {
            if (readCount(value, 1, 2000, number))
                arguments.clients = static_cast<int>(number);
            else
                arguments.error = "--clients needs a whole number from 1 to 2000, got \"" + value + "\"";
        } else if (word == "--policy" && !watch) {
            if (PolicyRegistry::create(value, 0) != nullptr)
                arguments.policy = value;
            else
                arguments.error = "--policy needs one of " + policyNames() + ", got \"" + value + "\"";
        } else if (word == "--data") {
            arguments.dataDirectory = value;
        } else if (host && word == "--port") {
            if (readCount(value, 0, 65535, number))
                arguments.port = static_cast<std::uint16_t>(number);
            else
                arguments.error = "--port needs a whole number from 0 to 65535, got \"" + value + "\"";
        } else if (host && (word == "--matches" || word == "--seed" || word == "--limit")) {
            parseMatchOption(word, value, arguments);
            arguments.seedGiven = arguments.seedGiven || word == "--seed";
        } else {
            arguments.error = "unknown option \"" + word + "\"";
        }
    }
    if (arguments.error.empty() && !host && arguments.address.empty())
        arguments.error = server ? "needs the ADDRESS[:PORT] of a match server" : "join needs the ADDRESS[:PORT] of a host";
    if (arguments.error.empty() && watch && arguments.room.empty())
        arguments.error = "watch needs the --room NAME of the match";
}

}  // namespace

SimArguments SimArguments::parse(int argc, const char* const* argv)
{
    SimArguments arguments;
    std::vector<std::string> words;
    for (int i = 2; i < argc; ++i)
        words.emplace_back(argv[i]);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h" || command == "help") {
        arguments.command = Command::Help;
        if (!words.empty())
            arguments.topic = words[0];
        return arguments;
    }
    arguments.topic = command;
    if (command == "play") {
        arguments.command = Command::Play;
        parsePlay(words, arguments);
    } else if (command == "replay") {
        arguments.command = Command::Replay;
        parseReplay(words, arguments);
    } else if (command == "check") {
        arguments.command = Command::Check;
        parseCheck(words, arguments);
    } else if (command == "matrix") {
        arguments.command = Command::Matrix;
        parseMatrix(words, arguments);
    } else if (command == "host" || command == "join" || command == "connect" || command == "watch") {
        arguments.command = command == "host" ? Command::Host
            : command == "join"               ? Command::Join
            : command == "connect"            ? Command::Connect
                                              : Command::Watch;
        parseNetwork(words, arguments);
    } else {
        arguments.topic.clear();
        arguments.error = command.empty() ? "no subcommand given" : "unknown subcommand \"" + command + "\"";
    }
    return arguments;
}

std::string SimArguments::usage(const std::string& topic)
{
    if (topic == "play")
        return kPlayUsage;
    if (topic == "replay")
        return kReplayUsage;
    if (topic == "check")
        return kCheckUsage;
    if (topic == "matrix")
        return kMatrixUsage;
    if (topic == "host")
        return kHostUsage;
    if (topic == "join")
        return kJoinUsage;
    if (topic == "connect")
        return kConnectUsage;
    if (topic == "watch")
        return kWatchUsage;
    // One "usage:" for all of them, the later lines aligned under the first.
    std::string all = std::string(kPlayUsage) + kReplayUsage + kCheckUsage + kMatrixUsage + kHostUsage + kJoinUsage + kConnectUsage +
        kWatchUsage +
        "usage: kelvoshard-sim [SUBCOMMAND] --help\n";
    for (std::size_t at = all.find("\nusage: "); at != std::string::npos; at = all.find("\nusage: ", at + 1))
        all.replace(at + 1, 6, "      ");
    return all;
}

std::string SimArguments::help(const std::string& topic)
{
    std::string text = usage(topic);
    if (topic.empty()) {
        text += "\nThe rules of KELVOSHARD without a window, as fast as the processor allows.\n"
                "  play    plays matches between two policies and prints a table of the results\n"
                "  replay  replays a match the game recorded with KELVOSHARD_RECORD=FILE and checks it bit for bit\n"
                "  check   reads every data file the game reads and reports every problem\n"
                "  matrix  plays every card kind against every other, each side playing only its own kind\n"
                "  host    waits for one player on the network and plays red against it, in lockstep\n"
                "  join    joins a host on the network and plays blue\n"
                "  connect plays matches on a match server (kelvoshard-server), one or many bot clients\n"
                "  watch   follows a match on a match server and prints its result\n"
                "Wrong arguments give the usage and exit status 2.\n";
    } else if (topic == "play") {
        text += "\nPlays matches of the real rules: the start command, then in each frame one team's policy (red in\n"
                "even frames, blue in odd ones) chooses the frame's command, until an ancient falls or the limit.\n"
                "  --red, --blue POLICY  the players:\n";
        for (const PolicyRegistry::Listing& listing : PolicyRegistry::all())
            text += "                        " + listing.name + ": " + listing.summary + "\n";
        text += "  --matches N           matches to play (100)\n"
                "  --seed S              match i plays with seed S + i (1); the same seed plays the same match\n"
                "  --jobs J              threads (one per processor); results do not depend on J\n"
                "  --step SECONDS        the frame time, a number or a fraction (1/60)\n"
                "  --limit SECONDS       game time after which a match is a draw (600)\n"
                "  --csv FILE            one row per match: match,seed,winner,seconds,frames,red_cards,blue_cards,\n"
                "                        red_alive,blue_alive (winner red, blue or none)\n"
                "  --data DIR            the data tree (the working directory)\n"
                "A progress bar shows on a terminal. Exit status 0, or 1 when the data lets no match start.\n";
    } else if (topic == "replay") {
        text += "\nReplays a recording (KELVOSHARD_RECORD=FILE kelvoshard) with the data in DIR (the working\n"
                "directory) and prints the winner (red, blue or none), the frames and the final state hash.\n"
                "Exit status 0 when every recorded hash matches; 1 naming the first frame where the replay\n"
                "diverged, or saying why the file cannot be replayed.\n";
    } else if (topic == "matrix") {
        text += "\nThe balance of the card kinds: for every pair of kinds, N matches (400) in which each side plays\n"
                "only cards of its own kind (the policies only:KIND, each hand dealt only cards of its side's kind\n"
                "so that neither side runs out of cards to play), half of them with either kind as red, both\n"
                "halves from seed S (1). Prints the share of matches the row's kind won against the column's kind,\n"
                "the share of draws, the cards each kind played per match, and names every kind that wins, or\n"
                "loses, more than 75 % against every other.\n"
                "  --matches N           matches per pair of kinds (400)\n"
                "  --seed S              the first seed of each half; the same seed plays the same matches\n"
                "  --jobs J              threads (one per processor); results do not depend on J\n"
                "  --step SECONDS        the frame time, a number or a fraction (1/60)\n"
                "  --limit SECONDS       game time after which a match is a draw (600)\n"
                "  --data DIR            the data tree (the working directory)\n"
                "A progress bar shows on a terminal. Exit status 0, or 1 when the data lets no match start.\n";
    } else if (topic == "host" || topic == "join") {
        text += "\nA network match in lockstep over UDP (docs/network.md): the host plays red and decides what each\n"
                "step carries, the joiner plays blue; both run the same rules on the same steps as fast as the\n"
                "slower side allows. Each side prints one line per match (its winner and state hash), then\n"
                "\"final hash HASH\". KELVOSHARD_RECORD=FILE records this side's view of the session.\n"
                "  --policy POLICY       the player of this side's team (computer):\n";
        for (const PolicyRegistry::Listing& listing : PolicyRegistry::all())
            text += "                        " + listing.name + ": " + listing.summary + "\n";
        text += "  --port P              host: the UDP port (7750); 0 binds a free one, and the line \"listening on\n"
                "                        port P\" says which\n"
                "  --matches N           host: matches in the session (1)\n"
                "  --seed S              host: the seed of the matches' seeds (a fresh one each run)\n"
                "  --limit SECONDS       host: game time after which a match is a draw (600)\n"
                "  --real-time           play 60 steps per second of the clock, as the game does, rather than as\n"
                "                        fast as the slower side allows (both sides should agree)\n"
                "  --data DIR            the data tree (the working directory); both sides' must agree\n"
                "Exit status 0 when the session ends; 1 when the join is refused, the peer cannot be reached or\n"
                "the two sides' states part (desync).\n";
    } else if (topic == "connect" || topic == "watch") {
        text += "\nPlays (connect) or follows (watch) a match on kelvoshard-server (docs/server.md). A bot plays as\n"
                "fast as the match allows and ends its session when its first match is decided; it prints the same\n"
                "lines as join. It keeps its token in the state folder and, started again with the same command\n"
                "line, takes its seat back. A watcher re-simulates the match to the present, follows it 2 s behind\n"
                "and prints its result.\n"
                "  --policy POLICY       the bot's player (computer)\n"
                "  --room NAME           play or watch in that room (a quick match with the next player without it)\n"
                "  --clients N           bot clients in this process (1), for load; their lines start \"client K: \"\n"
                "  --real-time           play at 60 steps a second of the clock, as a person does\n"
                "  --progress            print \"played step N\" every 60 steps\n"
                "  --blind               for load runs: bots that play no world of their own; each gives a random\n"
                "                        card of its team about every 2 s, a new match after a win, and reports its\n"
                "                        steps but no state hash; it leaves after an hour of steps\n"
                "  --data DIR            the data tree (the working directory); it must agree with the server's\n";
    } else if (topic == "check") {
        text += "\nReads every data file the game reads from DIR (the working directory): the asset, unit and\n"
                "layout files, the height maps, and every picture, model, shader and font they or the game name.\n"
                "Every model is imported and every shader program the game builds is compiled and linked, as the\n"
                "game does. Prints every problem as file, line and what was expected, then every warning (a line\n"
                "the game reads as something other than what is written: \"warning: \", file, line, how it is\n"
                "read), then a summary line.\n"
                "  --strict              warnings fail the check too\n"
                "Exit status 0 when there is no problem, 1 otherwise (or when there is a warning, with --strict).\n";
    }
    return text;
}
