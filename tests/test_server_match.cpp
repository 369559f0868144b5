// One server match driven by a test clock, its messages caught instead of sent: the steps a watcher joining late
// gets, rebuilt from the few the match keeps, are byte for byte the steps its players got as they were closed; a
// recording the disk cannot hold is logged once and the match plays on; and the same match through a lossy link in
// memory to two players.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MatchRecording.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "net/LockstepSession.h"
#include "net/MemoryLink.h"
#include "net/ServerSession.h"
#include "net/NetMessage.h"
#include "net/NetProtocol.h"
#include "server/DelayHistogram.h"
#include "server/ServerFigures.h"
#include "server/ServerMatch.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/SessionSide.h"
#include "tests/support/ShippedRules.h"
#include "tests/support/TempDir.h"

namespace {

const int kRed = 0;
const int kBlue = 1;
const int kWatcher = 2;
const std::uint16_t kPort = 7750;

// One step alone in a Steps message, to compare steps by their bytes.
NetMessage stepMessage(const NetMessage::Step& step)
{
    NetMessage message;
    message.type = NetMessage::Type::Steps;
    message.first = 1;
    message.steps = {step};
    return message;
}

// Every step each peer was sent, in the order sent, as encoded bytes (one entry per step); a step sent again (until
// acknowledged) is kept once, a gap is a fault.
struct Caught {
    std::map<int, std::vector<std::vector<std::uint8_t>>> steps;
    std::map<int, std::uint32_t> next;
    std::map<int, int> messages;
    std::vector<std::string> lines;
    std::string fault;

    void take(int peer, const NetMessage& message)
    {
        if (message.type != NetMessage::Type::Steps)
            return;
        ++messages[peer];
        std::uint32_t& expected = next.emplace(peer, 1).first->second;
        if (message.first > expected && fault.empty())
            fault = "peer " + std::to_string(peer) + " got step " + std::to_string(message.first) + " after " +
                std::to_string(expected - 1);
        for (std::size_t i = 0; i < message.steps.size(); ++i) {
            if (message.first + i < expected)
                continue;
            const NetMessage::Step& step = message.steps[i];
            NetMessage one;
            one.type = NetMessage::Type::Steps;
            one.first = expected++;
            one.steps = {step};
            steps[peer].push_back(NetMessage::encode(one));
        }
    }
};

// Match 1 with both seats taken (peers 0 and 1), its messages caught and its held times measured, started at time 0.
struct SeatedMatch {
    Caught caught;
    ServerFigures figures;
    ServerMatch match;

    explicit SeatedMatch(const std::string& room, const std::string& recordPath = "")
        : match(
              1, room, shippedRules(), 5, recordPath, 1, [this](int peer, const NetMessage& message) { caught.take(peer, message); },
              [this](const std::string& line) { caught.lines.push_back(line); })
    {
        match.seat(kRed).peer = kRed;
        match.seat(kBlue).peer = kBlue;
        match.measureInto(&figures);
        figures.start(0.0, ServerFigures::Usage());
        match.start(0.0);
    }
};

TEST(ServerMatch, LateWatcherGetsTheStepsThePlayersGotAndOnlyCarryingStepsAreKept)
{
    SeatedMatch seated("kept");
    ServerMatch& match = seated.match;
    Caught& caught = seated.caught;
    ServerFigures& figures = seated.figures;

    // Three minutes of play: both players say where they are four times a second, red plays its first card every
    // 7 s and blue its second every 11 s; a watcher comes in at minute 2.
    const int seconds = 180;
    std::uint32_t commandId = 0;
    std::string why;
    for (int tick = 1; tick <= seconds * net::stepsPerSecond; ++tick) {
        const double now = static_cast<double>(tick) / net::stepsPerSecond;
        if (tick % 15 == 0) {
            for (int seat : {kRed, kBlue}) {
                NetMessage played;
                played.type = NetMessage::Type::Played;
                played.step = match.seat(seat).sent;
                played.known = played.step;
                ASSERT_TRUE(match.fromSeat(seat, played, now, why)) << why;
            }
        }
        if (tick % (7 * net::stepsPerSecond) == 0) {
            NetMessage command;
            command.type = NetMessage::Type::Command;
            command.code = FirstRedCardCode;
            command.id = ++commandId;
            ASSERT_TRUE(match.fromSeat(kRed, command, now, why)) << why;
        }
        if (tick % (11 * net::stepsPerSecond) == 0) {
            NetMessage command;
            command.type = NetMessage::Type::Command;
            command.code = FirstBlueCardCode + 1;
            command.id = ++commandId;
            ASSERT_TRUE(match.fromSeat(kBlue, command, now, why)) << why;
        }
        if (tick == 120 * net::stepsPerSecond)
            match.addWatcher(kWatcher, now);
        match.advance(now);
        match.feedWatchers(now, false);
        // Each round's steps go out 0.45 ms after the round began.
        figures.roundDone(now, now + 0.00045);
    }
    ASSERT_EQ("", caught.fault);
    for (const std::string& line : caught.lines)
        EXPECT_EQ(std::string::npos, line.find("not answering")) << line;

    const std::vector<std::vector<std::uint8_t>>& red = caught.steps[kRed];
    const std::vector<std::vector<std::uint8_t>>& blue = caught.steps[kBlue];
    const std::vector<std::vector<std::uint8_t>>& watcher = caught.steps[kWatcher];
    ASSERT_GE(red.size(), static_cast<std::size_t>((seconds - 1) * net::stepsPerSecond));
    EXPECT_EQ(red, blue);
    // The watcher follows 2 s behind, fed ten times a second; everything it has matches what the players got.
    ASSERT_GE(watcher.size(), red.size() - 3 * net::stepsPerSecond);
    for (std::size_t i = 0; i < watcher.size(); ++i)
        ASSERT_EQ(red[i], watcher[i]) << "step " << i + 1;
    // Players get each step as it closes; the watcher its first 2 minutes in messages of 60 steps, then the rest in
    // ten messages a second.
    EXPECT_EQ(static_cast<int>(red.size()), caught.messages[kRed]);
    EXPECT_LE(caught.messages[kWatcher], 2 * 60 + (seconds - 120) * 10 + 10);

    // Every command given is carried once, in the order given, and the first step starts the match.
    std::vector<std::uint32_t> carriedIds;
    std::size_t carrying = 0;
    for (const std::vector<std::uint8_t>& bytes : red) {
        NetMessage one;
        ASSERT_TRUE(NetMessage::decode(bytes.data(), bytes.size(), one, why)) << why;
        const NetMessage::Step& step = one.steps[0];
        EXPECT_EQ(one.first == 1, step.startsMatch) << "step " << one.first;
        carrying += step.startsMatch || step.red.given || step.blue.given ? 1 : 0;
        for (const NetMessage::TeamCommand& command : {step.red, step.blue}) {
            if (command.given && !step.startsMatch)
                carriedIds.push_back(command.id);
        }
    }
    std::vector<std::uint32_t> givenIds;
    for (std::uint32_t id = 1; id <= commandId; ++id)
        givenIds.push_back(id);
    EXPECT_EQ(givenIds, carriedIds);
    EXPECT_EQ(carrying, match.keptSteps());

    // The match keeps the start and the commands (about 26 red and 16 blue), not the thousands of empty steps.
    const std::size_t commands = seconds / 7 + seconds / 11;
    EXPECT_GE(match.keptSteps(), commands / 2);
    EXPECT_LE(match.keptSteps(), commands + 1);

    // Every command arrived as its step was due and went out with the round: 0.45 ms each, in the 0.5 ms bucket.
    const std::string line = figures.line(seconds, ServerFigures::Usage());
    EXPECT_NE(std::string::npos, line.find(std::to_string(commandId) + " commands held p50 0.5 ms p99 0.5 ms")) << line;
}

// A command that arrives between two steps waits for the next one, which the server does not count; one that arrives
// after its step was due (a server running late) counts from its arrival.
TEST(ServerMatch, HeldTimeCountsFromTheLaterOfArrivalAndTheStepsDueTime)
{
    SeatedMatch seated("held");
    ServerMatch& match = seated.match;
    ServerFigures& figures = seated.figures;
    const double step = 1.0 / 60.0;
    // The first second's steps, on time.
    const double first = match.nextDueAt();
    match.advance(first + 59 * step);
    figures.roundDone(first + 59 * step, first + 59 * step);
    std::string why;
    NetMessage command;
    command.type = NetMessage::Type::Command;
    command.code = FirstRedCardCode;
    // Arrives 5 ms before step 61 is due; the step goes out 2.05 ms after it was due.
    const double due61 = match.nextDueAt();
    command.id = 1;
    ASSERT_TRUE(match.fromSeat(kRed, command, due61 - 0.005, why)) << why;
    match.advance(due61);
    figures.roundDone(due61, due61 + 0.00205);
    // Arrives 10 ms after step 62 was due, while the server is late: its round begins 30 ms after, closes steps 62
    // and 63 and takes 20.06 ms, so the command counts 40.06 ms from its arrival.
    const double due62 = match.nextDueAt();
    command.id = 2;
    ASSERT_TRUE(match.fromSeat(kRed, command, due62 + 0.010, why)) << why;
    match.advance(due62 + 0.030);
    EXPECT_EQ(63u, match.closedSteps());
    figures.roundDone(due62 + 0.030, due62 + 0.05006);
    const std::string line = figures.line(2.0, ServerFigures::Usage());
    EXPECT_NE(std::string::npos, line.find("2 commands held p50 2.1 ms p99 40.1 ms")) << line;
    EXPECT_NE(std::string::npos, line.find("3 rounds p99 20.1 ms longest 20.1 ms")) << line;
}

// A minute of a match recorded on a disk that holds the recording and on one that is full (the recording's file leads
// to /dev/full): the full one is named once in the log, with why, while the match plays, and the match plays on to
// its minute; only the one that could be written is there afterwards under the recording's name, whole (its end line
// written as the match closed).
TEST(ServerMatch, ARecordingThatCannotBeWrittenIsLoggedOnceAndTheMatchPlaysOn)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full disk" : "a disk with room");
        TempDir records;
        const std::string path = records.path() + "/match-1.rec";
        if (full)
            std::filesystem::create_symlink("/dev/full", path + ".part");
        std::vector<std::string> lines;
        {
            SeatedMatch seated("recorded", path);
            const int seconds = 60;
            for (int tick = 1; tick <= seconds * net::stepsPerSecond; ++tick)
                seated.match.advance(static_cast<double>(tick) / net::stepsPerSecond);
            EXPECT_GE(seated.match.closedSteps(), static_cast<std::uint32_t>((seconds - 1) * net::stepsPerSecond));
            lines = seated.caught.lines;
        }
        std::vector<std::string> failures;
        for (const std::string& line : lines) {
            if (line.find("cannot write") != std::string::npos)
                failures.push_back(line);
        }
        if (full) {
            EXPECT_EQ(std::vector<std::string>{"match 1: cannot write the recording " + path + ": " +
                                               std::strerror(ENOSPC)},
                      failures);
            EXPECT_FALSE(std::filesystem::exists(path));
        } else {
            EXPECT_EQ(std::vector<std::string>(), failures);
            std::ifstream file(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            MatchRecording recording;
            std::string problem;
            EXPECT_TRUE(MatchRecording::parse(path, text, recording, problem)) << problem;
            EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        }
    }
}

// A server match in memory: its messages go through a MemoryLink to two ServerSession players, which play every
// step they get; a Hello is welcomed, anything else goes to the match as MatchServer hands it on.
struct LinkedMatch {
    MemoryLink link;
    std::unique_ptr<Transport> server;
    SessionSide players[2];
    int slots[2] = {-1, -1};
    std::vector<std::string> lines;
    std::string fault;
    ServerMatch match;
    double now = 0.0;

    LinkedMatch()
        : server(link.listen(kPort, 2)),
          match(
              1, "lossy", shippedRules(), 5, "", 1,
              [this](int peer, const NetMessage& message) { server->send(peer, NetMessage::encode(message)); },
              [this](const std::string& line) { lines.push_back(line); })
    {
        match.sendLossyWith(
            [this](int peer, const NetMessage& message) { server->sendLossy(peer, NetMessage::encode(message)); });
        link.setLatency(0.03);
        for (SessionSide& player : players) {
            // Players with no world of their own: no state hashes, which the server's world would not match.
            LockstepSession::Settings settings = testSessionSettings(true);
            settings.reportsHashes = false;
            player.session = std::make_unique<ServerSession>(link.connect(kPort), settings);
        }
    }

    void serve()
    {
        Transport::Event event;
        for (int events = 0; events < 10000 && server->poll(event, 0); ++events) {
            if (event.kind != Transport::Event::Kind::Received)
                continue;
            NetMessage message;
            std::string why;
            if (!NetMessage::decode(event.bytes.data(), event.bytes.size(), message, why)) {
                fault = why;
                continue;
            }
            const int index = event.peer == slots[0] ? 0 : (event.peer == slots[1] ? 1 : -1);
            if (message.type == NetMessage::Type::Hello && index < 0) {
                const int seat = slots[0] < 0 ? 0 : 1;
                slots[seat] = event.peer;
                match.seat(seat).peer = event.peer;
                NetMessage welcome;
                welcome.type = NetMessage::Type::Welcome;
                welcome.team = static_cast<std::uint8_t>(seat == 0 ? design::redTeam : design::blueTeam);
                server->send(event.peer, NetMessage::encode(welcome));
                if (seat == 1)
                    match.start(now);
            } else if (index >= 0 && !match.fromSeat(index, message, now, why) && fault.empty()) {
                fault = std::string(index == 0 ? "red " : "blue ") + why;
            }
        }
    }

    void round()
    {
        now += 1.0 / net::stepsPerSecond;
        link.setTime(now);
        serve();
        match.advance(now);
        for (SessionSide& player : players) {
            player.pump(now);
            player.play(now);
        }
    }
};

// Through every loss pattern, 30 ms each way: both players of a server match play the same steps, each once and in
// order, and every command either gave is carried once, within a few steps of the pattern's worst gap.
TEST(ServerMatch, ThroughLossBothPlayersPlayTheSameStepsAndEveryCommandOnce)
{
    const int kRounds = 900;
    for (const LossPattern& pattern : lossPatterns()) {
        SCOPED_TRACE(pattern.name);
        LinkedMatch linked;
        for (int i = 0; i < 20; ++i)
            linked.round();
        ASSERT_EQ(LockstepSession::State::Playing, linked.players[0].session->state());
        ASSERT_EQ(LockstepSession::State::Playing, linked.players[1].session->state());
        const int serverEnd = MemoryLink::endOf(*linked.server);
        // Counted on each connection each way, as a link loses them.
        std::map<std::pair<int, int>, int> counts;
        linked.link.setFate([&pattern, &counts, serverEnd](const MemoryLink::Datagram& datagram) {
            if (!datagram.lossy)
                return MemoryLink::Fate::Deliver;
            const int count = ++counts[std::make_pair(datagram.from, datagram.to)];
            return pattern.fate(datagram.from == serverEnd, count, datagram);
        });
        // Red plays a card every 25 steps, blue every 20; the step the server had closed when each was given.
        std::map<std::uint32_t, std::uint32_t> givenAt[2];
        std::uint32_t nextId[2] = {1, 1};
        const int codes[2] = {FirstRedCardCode, FirstBlueCardCode};
        // How far a player's steps ever trail the server's (the link's 30 ms is two steps).
        std::uint32_t trail = 0;
        for (int tick = 0; tick < kRounds; ++tick) {
            linked.round();
            if (tick % 5 == 0)
                linked.link.release(true);
            for (const SessionSide& player : linked.players)
                trail = std::max(trail, linked.match.closedSteps() - player.session->knownSteps());
            for (int seat = 0; seat < 2; ++seat) {
                const int team = seat == 0 ? design::redTeam : design::blueTeam;
                if (tick % (seat == 0 ? 25 : 20) == 0 &&
                    linked.players[seat].session->submit(team, codes[seat], nextId[seat], linked.now))
                    givenAt[seat][nextId[seat]++] = linked.match.closedSteps();
            }
        }
        linked.link.setFate(nullptr);
        linked.link.release(false);
        // A few seconds more on a clean link, so that the last commands are carried too.
        const std::size_t last = linked.match.closedSteps() + 4 * net::stepsPerSecond;
        for (int i = 0; i < 20000 && (linked.players[0].steps.size() < last || linked.players[1].steps.size() < last);
             ++i)
            linked.round();
        ASSERT_EQ("", linked.fault);
        EXPECT_LE(trail, pattern.mostSteps);
        ASSERT_GE(linked.players[0].steps.size(), last);
        ASSERT_GE(linked.players[1].steps.size(), last);
        EXPECT_GE(givenAt[1].size(), static_cast<std::size_t>(kRounds / 20 - 2));
        std::map<std::uint32_t, int> carried[2];
        for (std::size_t i = 0; i < last; ++i) {
            const NetMessage::Step& red = linked.players[0].steps[i].second;
            const NetMessage::Step& blue = linked.players[1].steps[i].second;
            ASSERT_EQ(i + 1, linked.players[0].steps[i].first);
            ASSERT_EQ(i + 1, linked.players[1].steps[i].first);
            ASSERT_EQ(NetMessage::encode(stepMessage(red)), NetMessage::encode(stepMessage(blue))) << "step " << i + 1;
            for (int seat = 0; seat < 2; ++seat) {
                const NetMessage::TeamCommand& command = seat == 0 ? red.red : red.blue;
                if (!command.given || red.startsMatch)
                    continue;
                ++carried[seat][command.id];
                const auto given = givenAt[seat].find(command.id);
                ASSERT_NE(given, givenAt[seat].end()) << "command " << command.id;
                EXPECT_LE(i + 1 - given->second, pattern.mostSteps) << "seat " << seat << " command " << command.id;
            }
        }
        for (int seat = 0; seat < 2; ++seat) {
            for (const auto& given : givenAt[seat])
                EXPECT_EQ(1, carried[seat][given.first]) << "seat " << seat << " command " << given.first;
        }
        for (const std::string& line : linked.lines)
            EXPECT_EQ(std::string::npos, line.find("not answering")) << line;
    }
}

TEST(DelayHistogram, PercentilesAreTheUpperEdgeOfTheirTenthOfAMillisecond)
{
    struct Case {
        std::vector<double> seconds;
        double fraction;
        double milliseconds;
    };
    const std::vector<Case> cases = {
        {{}, 0.5, 0.0},
        {{0.00005}, 0.5, 0.1},
        {{-1.0}, 0.99, 0.0},
        {{0.00125, 0.00015, 0.00995}, 0.5, 1.3},
        {{0.00125, 0.00015, 0.00995}, 0.99, 10.0},
        {{0.00125, 0.00015, 0.00995}, 0.0, 0.2},
        // A second or more, and NaN, land in the last bucket.
        {{5.0, 0.00005}, 0.99, 1000.0},
        {{std::nan(""), 0.00005}, 0.99, 1000.0},
    };
    for (const Case& entry : cases) {
        DelayHistogram histogram;
        for (double value : entry.seconds)
            histogram.add(value);
        EXPECT_EQ(entry.seconds.size(), histogram.count());
        EXPECT_DOUBLE_EQ(entry.milliseconds, histogram.percentileMilliseconds(entry.fraction))
            << entry.seconds.size() << " values, fraction " << entry.fraction;
    }
}

}  // namespace
