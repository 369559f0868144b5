// The three programs' command lines as they are read: every form the programs, launchers and scripts use gives the
// same settings as before, wrong ones one line, and the limits agree with what they guard.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/NetworkOptions.h"
#include "net/NetAddress.h"
#include "server/ServerOptions.h"
#include "sim/SimArguments.h"

namespace {

// argv for words (the program name first).
struct Words {
    // The pointers refer to the strings inside this very object, so use a Words where it was
    // built: a copy would carry pointers into the original's strings.
    explicit Words(std::vector<std::string> given) : texts(std::move(given))
    {
        // Runs over the stored texts, not over given, which has been moved from. It starts only
        // once texts is complete, because adding a string later could relocate the others and
        // leave earlier pointers dangling.
        for (const std::string& text : texts)
            pointers.push_back(text.c_str());
    }
    // Counts the program name too, as argc does. Unlike main's argv, the pointer list has no
    // closing null, so a reader must stop at this count.
    int count() const { return static_cast<int>(pointers.size()); }
    const char* const* values() const { return pointers.data(); }

    // Owns the characters that pointers refers to; it must not change after construction.
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

}  // namespace

TEST(NetAddress, ReadsAnAddressWithOrWithoutItsPort)
{
    // For a row with read false, host and port are fillers: the loop compares them only after a
    // successful read.
    struct Case {
        std::string text;
        bool read;
        std::string host;
        std::uint16_t port;
    };
    // The port edges are 65535, which is read, and 65536, which is refused. Zero is refused here
    // as well, although --port 0 is accepted for hosting further down. A sign, an empty port and
    // an empty host are refused too, while leaving out the colon and port altogether gives
    // net::defaultPort.
    const std::vector<Case> cases = {
        {"127.0.0.1", true, "127.0.0.1", net::defaultPort},
        {"127.0.0.1:9", true, "127.0.0.1", 9},
        {"example.org:65535", true, "example.org", 65535},
        {"a:0", false, "", 0},
        {"a:65536", false, "", 0},
        {"a:", false, "", 0},
        {"a:+5", false, "", 0},
        {"a:123456", false, "", 0},
        {":7750", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& entry : cases) {
        // Fresh for each row, so a value left by an earlier row cannot make a later one pass.
        NetAddress address;
        std::string why;
        EXPECT_EQ(entry.read, NetAddress::parse(entry.text, address, why)) << entry.text;
        if (entry.read) {
            EXPECT_EQ(entry.host, address.host) << entry.text;
            EXPECT_EQ(entry.port, address.port) << entry.text;
        } else {
            // The reason must quote the text exactly as given. For the empty text this looks for
            // two quote marks side by side.
            EXPECT_NE(std::string::npos, why.find("\"" + entry.text + "\"")) << why;
        }
    }
}

TEST(GameOptions, NetworkOptionsLeaveTheWindowSizeInOrder)
{
    // rest is what remains once the network options and their values are taken out, with the
    // program name still first and the order kept.
    struct Case {
        std::vector<std::string> words;
        NetworkOptions::Mode mode;
        std::string address;
        std::uint16_t port;
        std::string room;
        std::vector<std::string> rest;
    };
    using Mode = NetworkOptions::Mode;
    const std::vector<Case> cases = {
        {{"kelvoshard"}, Mode::None, "", net::defaultPort, "", {"kelvoshard"}},
        {{"kelvoshard", "640", "480"}, Mode::None, "", net::defaultPort, "", {"kelvoshard", "640", "480"}},
        {{"kelvoshard", "640", "480", "--host", "--port", "0"}, Mode::Host, "", 0, "", {"kelvoshard", "640", "480"}},
        {{"kelvoshard", "--host", "640", "480"}, Mode::Host, "", net::defaultPort, "", {"kelvoshard", "640", "480"}},
        {{"kelvoshard", "640", "--join", "127.0.0.1:9000", "480"}, Mode::Join, "127.0.0.1", 9000, "",
         {"kelvoshard", "640", "480"}},
        {{"kelvoshard", "640", "480", "--connect", "127.0.0.1:9", "--room", "window"}, Mode::Connect, "127.0.0.1", 9,
         "window", {"kelvoshard", "640", "480"}},
        {{"kelvoshard", "--watch", "host", "--room", "r"}, Mode::Watch, "host", net::defaultPort, "r", {"kelvoshard"}},
    };
    for (const Case& entry : cases) {
        const Words words(entry.words);
        const NetworkOptions options = NetworkOptions::parse(words.count(), words.values());
        const std::string named = testing::PrintToString(entry.words);
        EXPECT_EQ("", options.error) << named;
        EXPECT_EQ(entry.mode, options.mode) << named;
        EXPECT_EQ(entry.address, options.address) << named;
        EXPECT_EQ(entry.port, options.port) << named;
        EXPECT_EQ(entry.room, options.room) << named;
        // Turned into strings so that the comparison is by characters, and done while words, which
        // holds the argument texts, is still alive.
        EXPECT_EQ(entry.rest, std::vector<std::string>(options.rest.begin(), options.rest.end())) << named;
    }
}

TEST(GameOptions, WrongOnesAreOneLineAndHelpIsAskedFor)
{
    // Each row pairs the words after the program name with the exact error, and an empty error
    // means the words are accepted. The two long rooms sit on either side of the limit: their
    // lengths come from net::maximumRoomBytes, but the expected message spells out 32, so the two
    // have to agree.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"640", "480", "-x"}, "unknown option \"-x\""},
        {{"--host", "--join", "a"}, "only one of --host, --join, --connect and --watch can be given"},
        {{"--join", "a", "--port", "5"}, "--port goes with --host"},
        {{"--host", "--room", "r"}, "--room goes with --connect or --watch"},
        {{"--watch", "a"}, "--watch needs the --room NAME of the match"},
        {{"--host", "--port", "65536"}, "--port needs a whole number from 0 to 65535, got \"65536\""},
        {{"--connect", "a", "--room", std::string(net::maximumRoomBytes + 1, 'r')},
         "--room needs a NAME of at most 32 bytes"},
        {{"--connect", "a", "--room", std::string(net::maximumRoomBytes, 'r')}, ""},
        {{"--join"}, "--join needs a value"},
    };
    for (const auto& entry : cases) {
        std::vector<std::string> all = {"kelvoshard"};
        all.insert(all.end(), entry.first.begin(), entry.first.end());
        const Words words(all);
        const NetworkOptions options = NetworkOptions::parse(words.count(), words.values());
        EXPECT_EQ(entry.second, options.error) << testing::PrintToString(entry.first);
    }
    const Words help({"kelvoshard", "640", "480", "--help"});
    EXPECT_TRUE(NetworkOptions::parse(help.count(), help.values()).helpAsked);
}

TEST(SimOptions, EachSubcommandKeepsItsDefaultsAndTheLastOfARepeatedOption)
{
    // Here matches and data hold the expected default wherever a row does not set them.
    struct Case {
        std::vector<std::string> words;
        SimArguments::Command command;
        int matches;
        bool seedGiven;
        std::string data;
    };
    using Command = SimArguments::Command;
    // Without --matches the count depends on the subcommand: 100 for play, 400 for matrix, 1 for
    // host. "--seed 0" must still count as given, so zero cannot stand for a missing seed. check
    // takes its data directory as a bare word, and of two --data options the second is kept.
    const std::vector<Case> cases = {
        {{"play", "--red", "idle", "--blue", "random"}, Command::Play, 100, false, "."},
        {{"matrix", "--data", "a", "--data", "b"}, Command::Matrix, 400, false, "b"},
        {{"matrix", "--matches", "3"}, Command::Matrix, 3, false, "."},
        {{"host", "--port", "0", "--seed", "0"}, Command::Host, 1, true, "."},
        {{"host", "--matches", "20", "--data", "/d"}, Command::Host, 20, false, "/d"},
        {{"check", "tree"}, Command::Check, 100, false, "tree"},
        // The launcher appends the installed data after --help.
        {{"play", "--help", "--data", "/usr/share"}, Command::Help, 100, false, "/usr/share"},
    };
    for (const Case& entry : cases) {
        std::vector<std::string> all = {"kelvoshard-sim"};
        all.insert(all.end(), entry.words.begin(), entry.words.end());
        const Words words(all);
        const SimArguments arguments = SimArguments::parse(words.count(), words.values());
        const std::string named = testing::PrintToString(entry.words);
        EXPECT_EQ("", arguments.error) << named;
        EXPECT_EQ(entry.command, arguments.command) << named;
        EXPECT_EQ(entry.matches, arguments.matches) << named;
        EXPECT_EQ(entry.seedGiven, arguments.seedGiven) << named;
        EXPECT_EQ(entry.data, arguments.dataDirectory) << named;
    }
}

TEST(SimOptions, NetworkSubcommandsReadTheirAddressAndOptions)
{
    // --blind, --progress and --real-time stand directly before other options, so the row also
    // shows that they take no value: one that did would swallow the option after it.
    const Words connect({"kelvoshard-sim", "connect", "127.0.0.1:9", "--room", "r", "--clients", "7", "--blind",
                         "--progress", "--real-time", "--policy", "greedy"});
    const SimArguments bots = SimArguments::parse(connect.count(), connect.values());
    EXPECT_EQ("", bots.error);
    EXPECT_EQ(SimArguments::Command::Connect, bots.command);
    EXPECT_EQ("127.0.0.1", bots.address);
    EXPECT_EQ(9, bots.port);
    EXPECT_EQ("r", bots.room);
    EXPECT_EQ(7, bots.clients);
    EXPECT_TRUE(bots.blind && bots.progress && bots.realTime);
    EXPECT_EQ("greedy", bots.policy);

    // Only the address is given, so the port and the policy checked below are the defaults.
    const Words join({"kelvoshard-sim", "join", "host"});
    const SimArguments joiner = SimArguments::parse(join.count(), join.values());
    EXPECT_EQ("host", joiner.address);
    EXPECT_EQ(net::defaultPort, joiner.port);
    EXPECT_EQ("computer", joiner.policy);

    // What watch does not take, it names as unknown, as its help does not list it.
    for (const std::string option : {"--policy", "--clients", "--progress", "--blind"}) {
        // The trailing "1" serves as a value for the options that want one. The expected error
        // names the option, so it has to be reported before that word is looked at.
        const Words watch({"kelvoshard-sim", "watch", "host", "--room", "r", option, "1"});
        EXPECT_EQ("unknown option \"" + option + "\"", SimArguments::parse(watch.count(), watch.values()).error);
        // A plain substring search: the option's text may not appear anywhere in the help for
        // watch, not even within a sentence.
        EXPECT_EQ(std::string::npos, SimArguments::help("watch").find(option));
    }
}

TEST(ServerOptions, TheMatchLimitFitsTheConnectionCap)
{
    // Each match counts for two peers, on top of the spare ones. Together with the next check this
    // pins mostMatches to the largest number that fits. With made-up limits of 100 peers and 10
    // spare, 45 matches need exactly 100 and 46 would need 102, so only 45 would pass both.
    EXPECT_LE(2 * ServerOptions::mostMatches + ServerOptions::sparePeers, ServerOptions::mostPeers);
    EXPECT_GT(2 * (ServerOptions::mostMatches + 1) + ServerOptions::sparePeers, ServerOptions::mostPeers);
    const std::string most = std::to_string(ServerOptions::mostMatches);
    const Words largest({"kelvoshard-server", "--max-matches", most});
    const ServerOptions taken = ServerOptions::parse(largest.count(), largest.values());
    EXPECT_EQ("", taken.error);
    EXPECT_EQ(ServerOptions::mostMatches, taken.settings.maxMatches);
    // Even the largest accepted match count must leave the resulting peer limit within the cap.
    EXPECT_LE(taken.settings.maxPeers, ServerOptions::mostPeers);
    // The first value out of range, built from the constant so that the test follows the limit
    // when it changes.
    const std::string beyond = std::to_string(ServerOptions::mostMatches + 1);
    const Words tooMany({"kelvoshard-server", "--max-matches", beyond});
    EXPECT_EQ("--max-matches needs a whole number in range, got \"" + beyond + "\" (from 1 to " + most + ")",
              ServerOptions::parse(tooMany.count(), tooMany.values()).error);

    // The launcher gives the installed data first; a later --data wins.
    const Words launched({"kelvoshard-server", "--data", "/usr/share", "--port", "0", "--data", "mine"});
    const ServerOptions options = ServerOptions::parse(launched.count(), launched.values());
    EXPECT_EQ("", options.error);
    EXPECT_EQ("mine", options.dataDirectory);
    EXPECT_EQ(0, options.settings.port);

    // The server's message gives the option without quote marks, unlike those of the game and the
    // simulator above.
    const Words bogus({"kelvoshard-server", "--bogus"});
    EXPECT_EQ("unknown option --bogus", ServerOptions::parse(bogus.count(), bogus.values()).error);
    // A bare word is an error for the server, whereas the game passes such words on in rest.
    const Words word({"kelvoshard-server", "stray"});
    EXPECT_EQ("unexpected \"stray\"", ServerOptions::parse(word.count(), word.values()).error);
}
