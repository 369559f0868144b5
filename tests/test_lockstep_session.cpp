// Two sides of a network match in one thread on 127.0.0.1, pumped in turn with a clock the test moves: the handshake
// and its refusals, hostile and silent peers, waiting for steps, and two real worlds that part.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/NetworkSteps.h"
#include "app/World.h"
#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "game/unit.h"
#include "net/HostSession.h"
#include "net/JoinSession.h"
#include "net/LockstepSession.h"
#include "net/NetEndpoint.h"
#include "net/NetMessage.h"
#include "net/NetProtocol.h"
#include "tests/support/HostilePlayers.h"
#include "tests/support/JoinedLines.h"
#include "tests/support/SessionSide.h"
#include "tests/support/ShippedRules.h"
#include "tests/support/TempDir.h"

namespace {

using State = LockstepSession::State;
using Type = NetMessage::Type;

// Rounds of pumping any wait may take: each round waits at most a millisecond per side for the network.
const int kMostRounds = 4000;
const double kStepSeconds = 1.0 / net::stepsPerSecond;

// Each side waits up to a millisecond for the network in every pump.
struct Side : SessionSide {
    Side() { waitMilliseconds = 1; }
};

// A peer made of a bare ENet connection, which sends whatever a test gives it.
struct RawPeer {
    std::unique_ptr<NetEndpoint> link;
    bool connected = false;
    bool disconnected = false;
    std::vector<NetMessage> received;

    void poll()
    {
        NetEndpoint::Event event;
        for (int events = 0; events < 1000 && link->poll(event, 1); ++events) {
            if (event.kind == NetEndpoint::Event::Kind::Connected)
                connected = true;
            else if (event.kind == NetEndpoint::Event::Kind::Disconnected)
                disconnected = true;
            NetMessage message;
            std::string why;
            if (event.kind == NetEndpoint::Event::Kind::Received &&
                NetMessage::decode(event.bytes.data(), event.bytes.size(), message, why))
                received.push_back(message);
        }
    }
    void send(const NetMessage& message) { link->send(0, NetMessage::encode(message)); }
    void sendBytes(const std::vector<std::uint8_t>& bytes) { link->send(0, bytes); }
    bool got(Type type) const
    {
        for (const NetMessage& message : received)
            if (message.type == type)
                return true;
        return false;
    }
    std::string refusal() const
    {
        for (const NetMessage& message : received)
            if (message.type == Type::Refuse)
                return message.reason;
        return std::string();
    }
};

NetMessage helloMessage(std::uint16_t protocol)
{
    NetMessage hello;
    hello.type = Type::Hello;
    hello.protocol = protocol;
    hello.program = "test";
    hello.files = testMatchFiles();
    return hello;
}

class LockstepSessionTest : public ::testing::Test {
protected:
    void startHost(bool realTime)
    {
        std::string why;
        host.session = HostSession::listen("127.0.0.1", 0, testSessionSettings(realTime), why);
        ASSERT_NE(nullptr, host.session) << why;
    }
    void startJoin(bool realTime, std::uint64_t unitFileHash = 11)
    {
        std::string why;
        join.session =
            JoinSession::connect("127.0.0.1", host.session->port(), testSessionSettings(realTime, unitFileHash), why);
        ASSERT_NE(nullptr, join.session) << why;
    }
    void startRaw()
    {
        std::string why;
        raw.link = NetEndpoint::connect("127.0.0.1", host.session->port(), why);
        ASSERT_NE(nullptr, raw.link) << why;
    }

    // Pumps the sides in turn (the clock moving by `tick` each round) until done() holds; false when it never did.
    bool pumpUntil(const std::function<bool()>& done, double tick = 0.0, bool play = true)
    {
        for (int round = 0; round < kMostRounds; ++round) {
            if (done())
                return true;
            now += tick;
            host.pump(now);
            if (join.session != nullptr)
                join.pump(now);
            if (raw.link != nullptr)
                raw.poll();
            if (play) {
                host.play(now);
                if (join.session != nullptr)
                    join.play(now);
            }
        }
        return done();
    }

    // A raw peer that has shaken hands as blue, at a clock that stood still meanwhile.
    void rawJoined()
    {
        startHost(false);
        startRaw();
        ASSERT_TRUE(pumpUntil([this] { return raw.connected; }));
        raw.send(helloMessage(net::protocolVersion));
        ASSERT_TRUE(pumpUntil([this] { return raw.got(Type::Welcome); })) << joined(host.news);
        ASSERT_EQ(State::Playing, host.session->state());
    }

    double now = 1000.0;
    Side host;
    Side join;
    RawPeer raw;
};

TEST_F(LockstepSessionTest, BothSidesShakeHandsAndPlayTheSameSteps)
{
    startHost(false);
    startJoin(false);
    ASSERT_TRUE(
        pumpUntil([this] { return host.session->state() == State::Playing && join.session->state() == State::Playing; },
                  kStepSeconds));
    EXPECT_TRUE(hasLine(host.news, "blue joined from 127.0.0.1:")) << joined(host.news);
    EXPECT_TRUE(hasLine(join.news, "joined 127.0.0.1:" + std::to_string(host.session->port()) + ": playing blue"))
        << joined(join.news);
    EXPECT_EQ(design::redTeam, host.session->team());
    EXPECT_EQ(design::blueTeam, join.session->team());

    // Each side sends only its own team's cards.
    EXPECT_TRUE(join.session->submit(design::blueTeam, FirstBlueCardCode + 1, 77, now));
    EXPECT_FALSE(join.session->submit(design::redTeam, FirstRedCardCode, 78, now));
    EXPECT_FALSE(join.session->submit(design::blueTeam, FirstRedCardCode, 79, now));
    EXPECT_TRUE(host.session->submit(design::redTeam, LastRedCardCode, 5, now));
    EXPECT_FALSE(host.session->submit(design::blueTeam, FirstBlueCardCode, 6, now));

    ASSERT_TRUE(pumpUntil([this] { return host.steps.size() >= 200 && join.steps.size() >= 200; }, kStepSeconds));
    ASSERT_TRUE(host.steps[0].second.startsMatch);
    EXPECT_EQ(StartCode, host.steps[0].second.red.code);
    std::uint32_t blueCarried = 0;
    std::uint32_t redCarried = 0;
    for (std::size_t i = 0; i < 200; ++i) {
        const NetMessage::Step& ours = host.steps[i].second;
        const NetMessage::Step& theirs = join.steps[i].second;
        ASSERT_EQ(i + 1, host.steps[i].first);
        ASSERT_EQ(i + 1, join.steps[i].first);
        EXPECT_EQ(ours.startsMatch, theirs.startsMatch);
        EXPECT_EQ(ours.seed, theirs.seed);
        EXPECT_EQ(ours.red.given, theirs.red.given);
        EXPECT_EQ(ours.red.code, theirs.red.code);
        EXPECT_EQ(ours.blue.given, theirs.blue.given);
        EXPECT_EQ(ours.blue.code, theirs.blue.code);
        if (theirs.blue.given && theirs.blue.id == 77)
            blueCarried = join.steps[i].first;
        if (theirs.red.given && theirs.red.id == 5)
            redCarried = join.steps[i].first;
    }
    EXPECT_GT(blueCarried, 1u);
    EXPECT_GT(redCarried, 1u);
    EXPECT_EQ(FirstBlueCardCode + 1, join.steps[blueCarried - 1].second.blue.code);
    EXPECT_EQ(State::Playing, host.session->state());
    EXPECT_EQ(State::Playing, join.session->state());
    EXPECT_FALSE(hasLine(host.news, "disconnected")) << joined(host.news);
}

TEST_F(LockstepSessionTest, AChangedUnitFileIsRefusedOnBothSidesByName)
{
    startHost(false);
    startJoin(false, 12);
    ASSERT_TRUE(pumpUntil([this] { return join.session->state() == State::Refused; }, kStepSeconds));
    ASSERT_TRUE(pumpUntil([this] { return hasLine(host.news, "differs"); }, kStepSeconds));
    EXPECT_TRUE(hasLine(host.news, "refused the join of 127.0.0.1:")) << joined(host.news);
    EXPECT_TRUE(hasLine(host.news, ": unitconfig.txt differs")) << joined(host.news);
    EXPECT_TRUE(hasLine(join.news, "refused by the host: unitconfig.txt differs")) << joined(join.news);
    EXPECT_EQ("refused: unitconfig.txt differs", join.session->status(now));
    // The host neither played nor closed anything for the refused player, and still waits for one.
    EXPECT_EQ(State::Waiting, host.session->state());
    EXPECT_EQ(0u, host.session->knownSteps());
    EXPECT_EQ(0u, join.session->knownSteps());
}

TEST_F(LockstepSessionTest, AnotherProtocolVersionIsRefused)
{
    startHost(false);
    startRaw();
    ASSERT_TRUE(pumpUntil([this] { return raw.connected; }));
    raw.send(helloMessage(net::protocolVersion + 1));
    ASSERT_TRUE(pumpUntil([this] { return raw.got(Type::Refuse); }));
    const std::string expected = "the protocol (version " + std::to_string(net::protocolVersion) + " here, " +
        std::to_string(net::protocolVersion + 1) + " there) differs";
    EXPECT_EQ(expected, raw.refusal());
    EXPECT_TRUE(hasLine(host.news, expected)) << joined(host.news);
    EXPECT_FALSE(raw.got(Type::Welcome));
    EXPECT_EQ(State::Waiting, host.session->state());
}

TEST_F(LockstepSessionTest, AHostilePeerIsLetGoWithOneLineAndTheHostPlaysOnAlone)
{
    for (const HostilePlayer& hostility : hostilePlayers()) {
        SCOPED_TRACE(hostility.name);
        host = Side();
        raw = RawPeer();
        rawJoined();
        if (HasFatalFailure())
            return;
        // The clock stands still, so that the peer earns no more messages than it had.
        hostility.send(*raw.link, 0);
        raw.link->flush();
        ASSERT_TRUE(pumpUntil([this] { return host.session->state() != State::Playing; }, 0.0, false))
            << joined(host.news);
        ASSERT_TRUE(pumpUntil([this] { return raw.got(Type::Refuse); }, 0.0, false));

        int reasons = 0;
        for (const std::string& line : host.news)
            reasons += line.find(": disconnected") != std::string::npos ? 1 : 0;
        EXPECT_EQ(1, reasons) << joined(host.news);
        EXPECT_TRUE(hasLine(host.news, hostility.line)) << joined(host.news);
        EXPECT_TRUE(hasLine(host.news, "blue left")) << joined(host.news);
        // The peer is told the same reason before it is let go.
        ASSERT_FALSE(raw.refusal().empty());
        EXPECT_TRUE(hasLine(host.news, raw.refusal() + ": disconnected")) << raw.refusal();
        EXPECT_EQ(State::Alone, host.session->state());
        EXPECT_TRUE(host.session->peerLeft());
        EXPECT_EQ("blue left", host.session->status(now));

        // Alone, the host closes steps for both teams and takes blue's commands from its own computer.
        const std::uint32_t known = host.session->knownSteps();
        ASSERT_TRUE(pumpUntil([this, known] { return host.session->knownSteps() >= known + 100; }, kStepSeconds));
        EXPECT_TRUE(host.session->submit(design::blueTeam, FirstBlueCardCode, 9, now));
    }
}

TEST_F(LockstepSessionTest, ASilentPeerIsNotAnsweringAfterFiveSecondsAndGoneAfterThirty)
{
    rawJoined();
    if (HasFatalFailure())
        return;
    // The Hello was the peer's last word, heard at `heard`; from here on the peer only acknowledges.
    const double heard = now;
    for (double at : {1.0, 4.9}) {
        now = heard + at;
        host.pump(now);
        raw.poll();
        EXPECT_EQ("waiting for blue", host.session->status(now)) << at;
    }
    now = heard + 5.1;
    host.pump(now);
    EXPECT_EQ("blue is not answering", host.session->status(now));
    EXPECT_EQ(State::Playing, host.session->state());
    now = heard + 29.9;
    host.pump(now);
    EXPECT_EQ(State::Playing, host.session->state());
    EXPECT_FALSE(hasLine(host.news, "blue left")) << joined(host.news);
    now = heard + 30.1;
    host.pump(now);
    EXPECT_TRUE(hasLine(host.news, "blue left")) << joined(host.news);
    EXPECT_EQ(State::Alone, host.session->state());
    EXPECT_EQ("blue left", host.session->status(now));
}

TEST_F(LockstepSessionTest, TheJoinerWaitsForRedWhenStepsStop)
{
    startHost(true);
    startJoin(true);
    ASSERT_TRUE(pumpUntil(
        [this] { return host.session->state() == State::Playing && join.session->state() == State::Playing; }));
    ASSERT_TRUE(pumpUntil([this] { return join.steps.size() >= 60; }, kStepSeconds));
    EXPECT_EQ("", join.session->status(now));

    // The host stops: what was on its way arrives, at a clock that stands still, and is played.
    host.pumped = false;
    const std::uint32_t closed = host.session->knownSteps();
    ASSERT_TRUE(pumpUntil([this, closed] { return join.session->playedSteps() == closed; }));
    const std::uint32_t last = join.session->playedSteps();
    EXPECT_EQ(0u, join.session->readySteps());
    EXPECT_EQ(host.session->knownSteps(), last);
    EXPECT_EQ("", join.session->status(now + 0.1));

    now += 0.3;
    join.pump(now);
    EXPECT_EQ("waiting for red", join.session->status(now));
    now += 5.0;
    join.pump(now);
    EXPECT_EQ("red is not answering", join.session->status(now));
    EXPECT_EQ(last, join.session->playedSteps());
}

// After a win both players may ask for the next match, and a side asks again every frame until it has played the
// start: the match that was decided starts one new match however many asks cross on their way.
TEST_F(LockstepSessionTest, AskingAgainBeforeTheNewMatchIsPlayedStartsOneMatch)
{
    startHost(false);
    startJoin(false);
    ASSERT_TRUE(pumpUntil([this] { return join.steps.size() >= 40; }, kStepSeconds));
    ASSERT_TRUE(pumpUntil([this] {
        return host.session->playedSteps() == host.session->knownSteps() &&
            join.session->playedSteps() == host.session->knownSteps();
    }));

    host.session->setMatchDecided(true);
    EXPECT_TRUE(host.session->submit(design::redTeam, NewMatchCode, 0, now));
    EXPECT_TRUE(join.session->submit(design::blueTeam, NewMatchCode, 1, now));
    // The start is closed; until the host has played it, the decided match is still the one the asks are about.
    const std::uint32_t before = host.session->knownSteps();
    ASSERT_TRUE(pumpUntil([this, before] { return host.session->knownSteps() > before; }, kStepSeconds, false));
    EXPECT_FALSE(host.session->submit(design::redTeam, NewMatchCode, 0, now));
    EXPECT_TRUE(join.session->submit(design::blueTeam, NewMatchCode, 2, now));
    for (int round = 0; round < 20; ++round) {
        host.pump(now);
        join.pump(now);
    }
    host.session->setMatchDecided(false);

    ASSERT_TRUE(pumpUntil([this, before] { return join.steps.size() >= before + 40; }, kStepSeconds));
    for (const Side* side : {&host, &join}) {
        int starts = 0;
        for (const auto& [number, step] : side->steps)
            starts += step.startsMatch ? 1 : 0;
        EXPECT_EQ(2, starts) << (side == &host ? "host" : "joiner");
    }
    EXPECT_FALSE(hasLine(host.news, "disconnected")) << joined(host.news);
}

// The host learns that the session ends from the step it has just played (the match limit, a last win), when it may
// have closed nothing beyond it: both sides end there all the same.
TEST_F(LockstepSessionTest, TheHostEndsAfterTheStepItHasJustPlayed)
{
    for (bool realTime : {true, false}) {
        SCOPED_TRACE(realTime ? "real time" : "headless");
        host = Side();
        join = Side();
        startHost(realTime);
        startJoin(realTime);
        ASSERT_TRUE(pumpUntil([this] { return join.steps.size() >= 100; }, kStepSeconds));
        // The clock stands still until the host has played every step it closed and the joiner has caught up.
        ASSERT_TRUE(pumpUntil([this] {
            return host.session->playedSteps() == host.session->knownSteps() &&
                join.session->playedSteps() == host.session->knownSteps();
        }));
        const std::uint32_t last = host.session->playedSteps();
        host.session->endAfter(last);
        ASSERT_TRUE(
            pumpUntil([this] { return host.session->state() == State::Ended && join.session->state() == State::Ended; },
                      kStepSeconds))
            << "host " << static_cast<int>(host.session->state()) << ", joiner "
            << static_cast<int>(join.session->state());
        EXPECT_EQ(last, host.session->playedSteps());
        EXPECT_EQ(last, join.session->playedSteps());
        EXPECT_FALSE(hasLine(host.news, "left")) << joined(host.news);
    }
}

// A world of the shipped rules, played from a network session as kelvoshard-sim host and join play it.
struct NetworkWorld {
    explicit NetworkWorld(LockstepSession& session) : world(&screen, World::NoLoading{})
    {
        shippedRules().prepare(world);
        world.announcesWins = false;
        world.posesUnits = false;
        steps = std::make_unique<NetworkSteps>(session, world);
    }
    ~NetworkWorld()
    {
        steps.reset();
        world.releaseAll();
    }

    ScreenSize screen{1280, 720};
    World world;
    std::unique_ptr<NetworkSteps> steps;
};

TEST_F(LockstepSessionTest, TwoWorldsThatPartAreStoppedWithinOneHashIntervalAndRecorded)
{
    TempDir state;
    const char* previous = std::getenv("XDG_STATE_HOME");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);

    startHost(false);
    startJoin(false);
    const std::uint32_t perturbed = 75;
    std::string output;
    {
        NetworkWorld red(*host.session);
        NetworkWorld blue(*join.session);
        testing::internal::CaptureStdout();
        bool changed = false;
        for (int round = 0; round < 20 * kMostRounds; ++round) {
            if (host.session->state() == State::Desynced && join.session->state() == State::Desynced &&
                !red.steps->desyncRecording().empty() && !blue.steps->desyncRecording().empty())
                break;
            now += kStepSeconds;
            red.steps->frame(now, NoCode);
            blue.steps->frame(now, NoCode);
            red.world.playFrom(*red.steps, 1);
            blue.world.playFrom(*blue.steps, 1);
            // One side's state alone changes: the toughest unit loses a hit point.
            if (!changed && blue.steps->playedSteps() == perturbed) {
                ASSERT_FALSE(blue.world.units.empty());
                unit* toughest = blue.world.units.front();
                for (unit* fighter : blue.world.units)
                    if (fighter->hitPoints > toughest->hitPoints)
                        toughest = fighter;
                toughest->hitPoints -= 1;
                changed = true;
            }
        }
        output = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(changed);
        ASSERT_EQ(State::Desynced, host.session->state()) << output;
        ASSERT_EQ(State::Desynced, join.session->state()) << output;

        const std::uint32_t at = host.session->desyncStep();
        EXPECT_EQ(at, join.session->desyncStep());
        EXPECT_GT(at, perturbed);
        EXPECT_LE(at, perturbed + net::hashInterval);
        const std::string line = "desync at step " + std::to_string(at) + "\n";
        const std::size_t first = output.find(line);
        ASSERT_NE(std::string::npos, first) << output;
        EXPECT_NE(std::string::npos, output.find(line, first + 1)) << output;
        EXPECT_EQ("desync at step " + std::to_string(at) + ": the match is stopped", host.session->status(now));

        // Each side wrote its recording into the state folder and said where.
        for (const NetworkWorld* side : {&red, &blue}) {
            const std::string& path = side->steps->desyncRecording();
            EXPECT_EQ(0u, path.rfind(state.path() + "/kelvoshard/desync-step-" + std::to_string(at) + "-", 0)) << path;
            std::ifstream file(path);
            std::string header;
            std::getline(file, header);
            EXPECT_EQ(0u, header.rfind("kelvoshard-record", 0)) << path;
            EXPECT_NE(std::string::npos, output.find("this side's recording of the match: " + path)) << output;
        }
        EXPECT_NE(red.steps->desyncRecording(), blue.steps->desyncRecording());
    }
    if (previous != nullptr)
        setenv("XDG_STATE_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

}  // namespace
