// The match server in one thread with its players on 127.0.0.1: bots that play as fast as the match allows, pumped
// in turn with the server. A match to its result, a watcher that joins late, a player whose state parts from the
// server's, and hostile clients beside a running match.
#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MatchRecording.h"
#include "app/NetworkSteps.h"
#include "app/PlayerView.h"
#include "app/StateHash.h"
#include "app/World.h"
#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "game/Policy.h"
#include "game/PolicyRegistry.h"
#include "game/unit.h"
#include "net/LockstepSession.h"
#include "net/ServerSession.h"
#include "net/WatchSession.h"
#include "net/MatchFiles.h"
#include "net/NetEndpoint.h"
#include "net/NetMessage.h"
#include "server/MatchServer.h"
#include "store/SqliteStore.h"
#include "server/LocalFrontDesk.h"
#include "net/PlayerIdentity.h"
#include "net/StoreQuery.h"
#include "sim/MatchReplay.h"
#include "tests/support/ShippedRules.h"
#include "tests/support/TempDir.h"

namespace {

using State = LockstepSession::State;
// What a bot is to the server.
enum class Role { Client, Watch };

// Rounds any test may pump: far more than a match of fast bots needs.
const int kMostRounds = 400000;

// Runs a real match server on the loopback address, with players, watchers and raw connections in
// the same process. In each round the server is pumped first, then each Bot takes a turn: its
// session receives steps, NetworkSteps feeds them to the bot's own world, and the policy's
// commands go back the same way. Each world computes the match for itself, so agreement is checked
// by comparing its final hash with the one in the server's log. The store test pumps the server in
// a thread instead, because its queries wait for their answers.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Server and clients both describe their files from this folder, so a Hello from a test names the
// same data as the server's.
std::string dataFolder()
{
    return std::string(KELVO_SOURCE_DIR) + "/data";
}

// A headless player or watcher of the server, as kelvoshard-sim connect and watch run it.
class Bot {
public:
    // Connects while being built, so the order in which a test declares its bots is the order in
    // which they ask for seats. The world is prepared before NetworkSteps is given it.
    Bot(Role role, std::uint16_t port, const std::string& room, const std::string& policyName)
        : world(&screen, World::NoLoading{}), policyName(policyName)
    {
        shippedRules().prepare(world);
        world.announcesWins = false;
        world.posesUnits = false;
        LockstepSession::Settings settings;
        settings.program = net::programVersion();
        settings.files = net::matchFiles(dataFolder());
        // Steps are played as they arrive and not at the pace of a clock, which keeps a whole
        // match short.
        settings.realTime = false;
        settings.room = room;
        settings.oneMatch = role == Role::Client;
        std::string why;
        if (role == Role::Watch)
            session = WatchSession::connect("127.0.0.1", port, settings, why);
        else
            session = ServerSession::connect("127.0.0.1", port, settings, why);
        EXPECT_NE(nullptr, session) << why;
        // Built last, since it works on both the session and the world.
        steps = std::make_unique<NetworkSteps>(*session, world);
    }
    // The body runs before the members are destroyed, so the world lets go of its contents while
    // the session and the steps still exist.
    ~Bot() { world.releaseAll(); }

    // Hands the time to the steps, then plays what has arrived one step at a time, so that the
    // test's hook and the policy get their say after each step.
    void turn(double now)
    {
        steps->frame(now, NoCode);
        // Stops when no step is ready, or after 64, so that a bot far behind does not hold up the
        // server and the others: a backlog of 900 steps takes 15 turns.
        for (int i = 0; i < 64 && world.playFrom(*steps, 1) == 1; ++i) {
            // A seated player gets a new policy for each match. A watcher has team 0, keeps a null
            // policy and so never sends a command.
            if (steps->startedMatchNow() && session->team() != 0)
                policy = PolicyRegistry::create(policyName, 7);
            // Comes before the policy chooses, so a change made here is already in the state it
            // sees.
            if (afterStep)
                afterStep(*this);
            // While catching up, the bot plays steps that are already past, and a command chosen
            // from such an old state would come too late.
            if (policy != nullptr && world.matchRunning && world.winner == 0 && !session->catchingUp()) {
                const int code = policy->choose(PlayerView(world, session->team()));
                if (code != NoCode)
                    steps->command(code, now);
            }
        }
    }

    bool ended() const { return session->state() == State::Ended; }
    // Covers the state of the rules, so it can be compared with the hash the server logs and the
    // one a replay ends on.
    std::uint64_t hash() const { return StateHash::ofRules(world); }

    // The world is given the screen's address, and the steps use the session and the world.
    // Members are destroyed in reverse order, so this order keeps each alive as long as it is
    // used.
    ScreenSize screen{1280, 720};
    World world;
    std::unique_ptr<LockstepSession> session;
    std::unique_ptr<NetworkSteps> steps;
    std::string policyName;
    std::unique_ptr<Policy> policy;
    // Called after every step this bot plays (the perturbation a test switches on).
    std::function<void(Bot&)> afterStep;
};

// A server on 127.0.0.1 with the shipped data, recording into recordFolder.
std::unique_ptr<MatchServer> startServer(const std::string& recordFolder, int maxPeers)
{
    MatchServer::Settings settings;
    settings.address = "127.0.0.1";
    // Port 0 lets the system pick a free port, which tests read back with port(); runs side by
    // side then do not collide.
    settings.port = 0;
    settings.program = net::programVersion();
    settings.files = net::matchFiles(dataFolder());
    settings.recordFolder = recordFolder;
    settings.maxPeers = maxPeers;
    std::string why;
    std::unique_ptr<MatchServer> server = MatchServer::start(shippedRules(), settings, why);
    EXPECT_NE(nullptr, server) << why;
    return server;
}

class MatchServerTest : public ::testing::Test {
protected:
    // A new server on an empty folder for each test, which is why the tests can count on their
    // first match being match 1.
    void SetUp() override
    {
        server = startServer(records.path(), 256);
        // A fatal failure here keeps the test body from running, so the tests use the server
        // without checking it.
        ASSERT_NE(nullptr, server);
    }

    // Pumps the server and every bot until done() holds or the rounds run out; keeps the server's lines.
    template <typename Done>
    bool pumpUntil(std::vector<Bot*> bots, Done done)
    {
        // The limit turns a match that hangs into a failed test. The condition is asked once more
        // after the last round, since that round may have fulfilled it.
        for (int round = 0; round < kMostRounds; ++round) {
            if (done())
                return true;
            // The server and all bots share one time per round, so none of them sees another's
            // clock ahead of its own.
            const double now = steadySeconds();
            server->pump(now, 0);
            // Lines are taken from the server once and kept here, because a condition may look for
            // a line of an earlier round.
            for (const std::string& line : server->takeLog())
                log.push_back(line);
            for (Bot* bot : bots)
                bot->turn(now);
        }
        return done();
    }

    // Gives the first line that contains the part, or an empty string; the tests therefore compare
    // with "" to ask whether something was logged.
    std::string logLine(const std::string& part) const
    {
        for (const std::string& line : log)
            if (line.find(part) != std::string::npos)
                return line;
        return std::string();
    }

    // The hash the server's log gives for the end of match 1.
    std::uint64_t endedHash() const
    {
        const std::string line = logLine("match 1: ended after step ");
        std::uint64_t hash = 0;
        // The hash is the last word of the line. If the line is absent, rfind gives npos, and
        // adding 1 wraps to 0, a valid start for substr.
        EXPECT_TRUE(StateHash::read(line.substr(line.rfind(' ') + 1), hash)) << line;
        return hash;
    }

    // Declared before the server, so the folder is still there when the server is destroyed.
    TempDir records;
    std::unique_ptr<MatchServer> server;
    std::vector<std::string> log;
};

// The store read back through the protocol, the server pumped in a thread of its own: the leaderboard of the rated
// players, a player's history by name#fingerprint, a recording of more chunks than are sent at once, byte for byte;
// an unknown player, a missing recording and another protocol are refused with their reasons.
TEST(MatchServerStore, AnswersQueriesOfItsStoreAndSendsWholeRecordings)
{
    // Declared first and so removed last, after the server and the store that keep files in it are
    // gone.
    TempDir folder;
    const std::string records = folder.path() + "/records";
    ASSERT_EQ(0, mkdir(records.c_str(), 0700));
    // A recording of 40 KiB: more than net::fetchWindowChunks chunks.
    std::vector<std::uint8_t> recording(40 * 1024);
    // The second term shifts the pattern as it goes on: byte 0 is 0, but byte 256 is 1792 + 1,
    // which is 1 modulo 256. Blocks that were swapped or repeated would therefore show.
    for (std::size_t i = 0; i < recording.size(); ++i)
        recording[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    {
        // The inner scope closes the file, so all of its bytes are written before the server is
        // asked for it.
        std::ofstream file(records + "/match-1.rec", std::ios::binary);
        file.write(reinterpret_cast<const char*>(recording.data()), static_cast<std::streamsize>(recording.size()));
    }
    std::ofstream(records + "/match-2.rec.part") << "not whole";

    std::string why;
    std::unique_ptr<SqliteStore> store = SqliteStore::open(folder.path() + "/server.db", why);
    ASSERT_TRUE(store) << why;
    PlayerStore::Key keys[3] = {};
    for (int index = 0; index < 3; ++index) {
        keys[index].fill(static_cast<std::uint8_t>(index + 1));
        // Two players share the name bob under different keys, so a query by name alone could not
        // tell them apart.
        ASSERT_TRUE(store->upsertPlayer(keys[index], index == 0 ? "ann" : "bob", why)) << why;
    }
    PlayerStore::MatchReport report;
    report.first = keys[0];
    report.second = keys[1];
    report.winner = PlayerStore::Winner::first;
    report.startTime = 100;
    report.endTime = 200;
    report.steps = 999;
    report.recording = "match-1.rec";
    // Written while the test still owns the store; it moves into the server below, and the pointer
    // here is null from then on.
    ASSERT_TRUE(store->recordRatedMatch(report, why)) << why;

    MatchServer::Settings settings;
    settings.address = "127.0.0.1";
    settings.port = 0;
    settings.program = net::programVersion();
    settings.files = net::matchFiles(dataFolder());
    settings.recordFolder = records;
    settings.maxPeers = 32;
    std::unique_ptr<MatchServer> server =
        MatchServer::start(shippedRules(), settings, std::make_unique<LocalFrontDesk>(records), std::move(store), why);
    ASSERT_NE(nullptr, server) << why;
    std::atomic<bool> stopping{false};
    std::vector<std::string> lines;
    // The queries below wait for their answers on the test's own thread, so another one has to
    // keep the server going.
    std::thread pumping([&] {
        while (!stopping) {
            server->pump(steadySeconds(), 1);
            for (const std::string& line : server->takeLog())
                lines.push_back(line);
        }
    });
    // Ends the thread on every way out, a failed ASSERT included: destroying a thread that has not
    // been joined would terminate the program. Being declared last of the shared objects, it acts
    // before the server and the lines are destroyed.
    struct Stop {
        std::atomic<bool>& flag;
        std::thread& thread;
        ~Stop()
        {
            flag = true;
            thread.join();
        }
    } stop{stopping, pumping};

    const std::uint16_t port = server->port();
    NetMessage query;
    query.query = NetMessage::asksLeaderboard;
    query.count = 10;
    StoreQuery::Answer answer;
    ASSERT_TRUE(StoreQuery::ask("127.0.0.1", port, query, answer, why)) << why;
    // Three players are known, but only the two with a rated match are ranked.
    ASSERT_EQ(2u, answer.rows.size());
    EXPECT_EQ(1u, answer.rows[0].number);
    EXPECT_EQ("ann", answer.rows[0].sides[0].name);
    // Both began at 1500, as the history below confirms, so one match puts the winner above it and
    // the loser below.
    EXPECT_GT(answer.rows[0].sides[0].ratingAfter, 1500.0);
    EXPECT_EQ(1u, answer.rows[0].wins);
    EXPECT_EQ("bob", answer.rows[1].sides[0].name);
    EXPECT_LT(answer.rows[1].sides[0].ratingAfter, 1500.0);

    query.query = NetMessage::asksHistory;
    query.player = PlayerIdentity::shownAs("bob", keys[1]);
    ASSERT_TRUE(StoreQuery::ask("127.0.0.1", port, query, answer, why)) << why;
    ASSERT_EQ(1u, answer.rows.size());
    EXPECT_TRUE(answer.rows[0].rated);
    // The winner is given by side: ann was reported first, which leaves bob's ratings in sides[1].
    EXPECT_EQ(NetMessage::firstWon, answer.rows[0].winner);
    EXPECT_EQ(999u, answer.rows[0].length);
    EXPECT_EQ("match-1.rec", answer.rows[0].recording);
    EXPECT_EQ(1500.0, answer.rows[0].sides[1].ratingBefore);
    // The other bob is known but has played nothing: the query succeeds with no rows, unlike the
    // unknown player after it, who is refused.
    query.player = PlayerIdentity::shownAs("bob", keys[2]);
    ASSERT_TRUE(StoreQuery::ask("127.0.0.1", port, query, answer, why)) << why;
    EXPECT_EQ(0u, answer.rows.size());
    query.player = "carol#0000";
    EXPECT_FALSE(StoreQuery::ask("127.0.0.1", port, query, answer, why));
    EXPECT_EQ("the server refused: no player carol#0000 is known", why);

    NetMessage fetch;
    fetch.query = NetMessage::asksFetch;
    fetch.number = 1;
    ASSERT_TRUE(StoreQuery::ask("127.0.0.1", port, fetch, answer, why)) << why;
    EXPECT_EQ(recording, answer.bytes);
    // Match 2 exists only under its .part name, and 3 and 0 not at all; all three must get the
    // same answer, so an unfinished recording is not handed out.
    for (const std::uint64_t missing : {2ull, 3ull, 0ull}) {
        fetch.number = missing;
        EXPECT_FALSE(StoreQuery::ask("127.0.0.1", port, fetch, answer, why));
        EXPECT_EQ(0u, why.find("the server refused: no recording match-" + std::to_string(missing) + ".rec is here"))
            << why;
    }
}

TEST_F(MatchServerTest, AMatchPlaysToAResultOnWhichThePlayersTheServerAndItsRecordingAgree)
{
    Bot red(Role::Client, server->port(), "duel", "computer");
    Bot blue(Role::Client, server->port(), "duel", "random");
    ASSERT_TRUE(pumpUntil({&red, &blue}, [&] { return red.ended() && blue.ended(); }));

    // The name sought stops before the port, which differs from run to run.
    EXPECT_NE("", logLine("match 1 (room \"duel\"): red 127.0.0.1:")) << testing::PrintToString(log);
    EXPECT_NE("", logLine(" won at step ")) << testing::PrintToString(log);
    const std::uint64_t hash = endedHash();
    EXPECT_EQ(hash, red.hash());
    EXPECT_EQ(hash, blue.hash());
    // Equal step counts rule out that one player stopped early.
    EXPECT_EQ(red.steps->playedSteps(), blue.steps->playedSteps());
    EXPECT_EQ(1, red.session->team());
    EXPECT_EQ(2, blue.session->team());

    // Read while the server is still up, so the recording must be complete under its final name by
    // the time the players see the match end.
    std::ifstream file(records.path() + "/match-1.rec", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MatchRecording recording;
    std::string problem;
    ASSERT_TRUE(MatchRecording::parse("match-1.rec", text, recording, problem)) << problem;
    const MatchReplay::Outcome replayed = MatchReplay::run(recording, shippedRules());
    EXPECT_TRUE(replayed.matches) << replayed.problem;
    EXPECT_EQ(hash, replayed.finalHash);
}

TEST(MatchServerRecords, ARestartedServerNumbersItsMatchesAfterTheRecordingsItFinds)
{
    TempDir records;
    records.write("match-7.rec", "kelvoshard-record 2\n");
    records.write("match-12.rec", "kelvoshard-record 2\n");
    records.write("match-notes.txt", "");
    const std::unique_ptr<MatchServer> server = startServer(records.path(), 16);
    ASSERT_NE(nullptr, server);
    // Numbering goes on from the highest number, not from the count of files, which would be 2.
    // Numbers must be compared as numbers, since as text match-12 sorts before match-7.
    EXPECT_EQ(12, server->matchesStarted());
}

TEST_F(MatchServerTest, AWatcherJoiningMidMatchReSimulatesAndEndsOnTheSameHash)
{
    Bot red(Role::Client, server->port(), "arena", "computer");
    Bot blue(Role::Client, server->port(), "arena", "computer");
    ASSERT_TRUE(pumpUntil({&red, &blue}, [&] { return red.steps->playedSteps() >= 900; }));
    // Without this the watcher might join a match that is already over, and the test would prove
    // nothing about joining late.
    ASSERT_FALSE(red.ended());

    Bot watcher(Role::Watch, server->port(), "arena", "computer");
    ASSERT_TRUE(pumpUntil({&red, &blue, &watcher}, [&] { return red.ended() && blue.ended() && watcher.ended(); }));
    EXPECT_NE("", logLine("watches match 1")) << testing::PrintToString(log);
    EXPECT_EQ(0, watcher.session->team());
    EXPECT_EQ(endedHash(), watcher.hash());
    // The same number of steps shows that the watcher played the 900 or more it had missed, and
    // did not start in the middle.
    EXPECT_EQ(red.steps->playedSteps(), watcher.steps->playedSteps());
}

TEST_F(MatchServerTest, APlayerWhoseStatePartsIsNamedAndBroughtBackInStep)
{
    // An empty room name from both players still brings them into the same match.
    Bot red(Role::Client, server->port(), "", "computer");
    Bot blue(Role::Client, server->port(), "", "random");
    const std::uint32_t perturbed = 300;
    bool changed = false;
    // Only this test changes a player's state: the toughest of blue's units loses a hit point, once.
    blue.afterStep = [&](Bot& bot) {
        // Acts only at step 300 itself. The flag keeps it to one time, even if blue passes that
        // step again after starting afresh.
        if (changed || bot.steps->playedSteps() != perturbed || bot.world.units.empty())
            return;
        // The unit with the most hit points survives the loss of one, so the states differ without
        // a death at that moment.
        unit* toughest = bot.world.units.front();
        for (unit* fighter : bot.world.units)
            if (fighter->hitPoints > toughest->hitPoints)
                toughest = fighter;
        toughest->hitPoints -= 1;
        changed = true;
    };
    testing::internal::CaptureStdout();
    const bool done = pumpUntil({&red, &blue}, [&] { return red.ended() && blue.ended(); });
    // Called before any ASSERT can leave the test, so that the capture of stdout always ends.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    ASSERT_TRUE(changed);

    // The change after step 300 is expected to be noticed 60 steps later, at step 360.
    const std::string named = "desync at step " + std::to_string(perturbed + 60) + ": blue differs from the server";
    EXPECT_NE("", logLine("match 1: " + named)) << testing::PrintToString(log);
    // Both players were told, and blue started again from a fresh state.
    const std::size_t first = printed.find(named);
    ASSERT_NE(std::string::npos, first) << printed;
    // Searching from one character past the first find demands a second notice, one for each
    // player.
    EXPECT_NE(std::string::npos, printed.find(named, first + 1)) << printed;
    // Only the player that differed starts again; red goes on undisturbed.
    EXPECT_EQ(1, blue.session->resyncs());
    EXPECT_EQ(0, red.session->resyncs());
    const std::uint64_t hash = endedHash();
    EXPECT_EQ(hash, red.hash());
    EXPECT_EQ(hash, blue.hash());
}

// A client that speaks ENet but not the game's protocol, or speaks it with ill intent.
class RawClient {
public:
    explicit RawClient(std::uint16_t port)
    {
        std::string why;
        link = NetEndpoint::connect("127.0.0.1", port, why);
    }
    // Handles all waiting events without blocking. Both flags only ever turn true, so connected
    // still tells, after a disconnect, that the client was once let in.
    void pump()
    {
        NetEndpoint::Event event;
        while (link->poll(event, 0)) {
            if (event.kind == NetEndpoint::Event::Kind::Connected)
                connected = true;
            if (event.kind == NetEndpoint::Event::Kind::Disconnected)
                gone = true;
        }
    }
    void send(const std::vector<std::uint8_t>& bytes) { link->send(0, bytes); }

    std::unique_ptr<NetEndpoint> link;
    bool connected = false;
    bool gone = false;
};

// A Hello with the right protocol, program and files, so that a client is seated first and can
// misbehave as a player.
NetMessage helloTo(const std::string& room)
{
    NetMessage hello;
    hello.type = NetMessage::Type::Hello;
    hello.protocol = net::protocolVersion;
    hello.program = net::programVersion();
    hello.files = net::matchFiles(dataFolder());
    hello.room = room;
    hello.flags = NetMessage::playsFast;
    return hello;
}

TEST_F(MatchServerTest, HostileClientsBesideARunningMatchLeaveItUnharmed)
{
    Bot red(Role::Client, server->port(), "quiet", "computer");
    Bot blue(Role::Client, server->port(), "quiet", "random");
    ASSERT_TRUE(pumpUntil({&red, &blue}, [&] { return red.steps->playedSteps() >= 300; }));

    // Garbage before a Hello; a pair seated in a room of their own, one of which gives the other team's command and
    // the other floods; then a crowd of connections from the same address. The bots wait meanwhile (a second or two,
    // well within the five that make a player not answering), so that the match is still running.
    std::vector<std::unique_ptr<RawClient>> hostile;
    for (int i = 0; i < 3; ++i)
        hostile.push_back(std::make_unique<RawClient>(server->port()));
    std::vector<std::unique_ptr<RawClient>> crowd;
    bool sent = false;
    int flooded = 0;
    // Asked once per round by pumpUntil, the condition also does the hostile clients' work: it
    // pumps them, sends their messages and reports when all three have been thrown out.
    auto hostileDone = [&] {
        for (auto& client : hostile)
            client->pump();
        for (auto& client : crowd)
            client->pump();
        // Waits for all three, so that they have their connections before the crowd competes for
        // the places left under the limit for one address.
        if (!sent && hostile[0]->connected && hostile[1]->connected && hostile[2]->connected) {
            hostile[0]->send({0xff, 0x00, 0x13});
            hostile[1]->send(NetMessage::encode(helloTo("mischief")));
            hostile[2]->send(NetMessage::encode(helloTo("mischief")));
            for (int i = 0; i < 40; ++i)
                crowd.push_back(std::make_unique<RawClient>(server->port()));
            sent = true;
        }
        // The quiet room holds match 1, so the pair's match is number 2. The misuse waits for it,
        // since a command's team is only known once its sender is seated.
        const bool seated = !logLine("match 2 (room \"mischief\")").empty();
        if (seated && !hostile[1]->gone) {
            NetMessage command;
            command.type = NetMessage::Type::Command;
            // A blue card, sent by the client whose Hello went out first and which is expected to
            // sit as red.
            command.code = FirstBlueCardCode;
            hostile[1]->send(NetMessage::encode(command));
        }
        // Sends 500 messages a round, so 5000 take ten rounds at most, and stops as soon as the
        // server drops the client.
        if (seated && !hostile[2]->gone && flooded < 5000) {
            NetMessage played;
            played.type = NetMessage::Type::Played;
            for (int i = 0; i < 500; ++i, ++flooded)
                hostile[2]->send(NetMessage::encode(played));
        }
        return sent && hostile[0]->gone && hostile[1]->gone && hostile[2]->gone;
    };
    // No bots are passed, so red and blue take no turns here and their match stands still.
    ASSERT_TRUE(pumpUntil({}, hostileDone)) << testing::PrintToString(log);
    ASSERT_FALSE(red.ended());
    ASSERT_TRUE(pumpUntil({&red, &blue}, [&] { return red.ended() && blue.ended(); }));

    // The first byte of the garbage, 0xff, is read as the message type, hence 255.
    EXPECT_NE("", logLine("disconnected: sent a message of unknown type 255")) << testing::PrintToString(log);
    EXPECT_NE("", logLine("match 2 red (127.0.0.1:")) << testing::PrintToString(log);
    EXPECT_NE("", logLine("disconnected: sent a command its team may not give (code 21)")) << testing::PrintToString(log);
    EXPECT_NE("", logLine("disconnected: sent too many messages")) << testing::PrintToString(log);
    int admitted = 0;
    for (auto& client : crowd)
        admitted += client->connected ? 1 : 0;
    // Eight connections from one address at most: the two players, the three above and three of the crowd.
    EXPECT_LE(admitted, 3);
    // Without this the limit would seem to hold even if nobody in the crowd got through.
    EXPECT_GT(admitted, 0);
    // The match beside all this must still end in one state for the server and both players.
    const std::uint64_t hash = endedHash();
    EXPECT_EQ(hash, red.hash());
    EXPECT_EQ(hash, blue.hash());
}

}  // namespace
