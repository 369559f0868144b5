// Every role of a network match in memory (MemoryLink), step by step with a scripted clock: the host with a joiner
// and with hostile players, the joiner with a hostile host and with datagrams duplicated or reordered on the way, a
// player and a watcher of a scripted match server, and the host step that the two-machine host and the server share.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/ActionCode.h"
#include "game/DesignFacts.h"
#include "net/HostSession.h"
#include "net/HostStep.h"
#include "net/JoinSession.h"
#include "net/LockstepSession.h"
#include "net/MemoryLink.h"
#include "net/NetMessage.h"
#include "net/NetProtocol.h"
#include "net/ServerSession.h"
#include "net/WatchSession.h"
#include "tests/support/HostilePlayers.h"
#include "tests/support/JoinedLines.h"
#include "tests/support/LossPatterns.h"
#include "tests/support/SessionSide.h"

namespace {

using State = LockstepSession::State;
using Type = NetMessage::Type;

// The expected news lines spell this number out, as in "memory:7750", so changing it means
// changing those strings too.
const std::uint16_t kPort = 7750;
// The scripted time of one game step. It is the default tick of pumpUntil, so a session at normal
// pace falls due for about one step a round.
const double kStepSeconds = 1.0 / net::stepsPerSecond;
// Rounds any wait in memory may take: far more than any of these exchanges needs.
const int kMostRounds = 20000;

using Side = SessionSide;

// A peer the test speaks for, message by message: a hostile player, a hostile host or a match server.
struct Scripted {
    // Null until the test listens or connects, and round() skips the scripted peer while it is
    // null. Replacing or resetting it gives up the old end.
    std::unique_ptr<Transport> link;
    // Taken from the Connected event, so send() reaches the right peer only after poll() has seen
    // that event.
    int peer = 0;
    bool connected = false;
    bool disconnected = false;
    // Keeps each decoded message in arrival order and is not cleared by poll(), so last() may find
    // one from long before. A test that waits for a newer message of the same type must also check
    // its contents.
    std::vector<NetMessage> received;

    // Drains what has arrived without waiting. Connection events set the flags and the peer
    // number, and bytes that do not decode are left out without a word, so a test sees them only
    // as a message that is missing.
    void poll()
    {
        Transport::Event event;
        // The limit on events ends the loop even if the link keeps producing them; what is left is
        // read in the next round.
        for (int events = 0; events < 10000 && link->poll(event, 0); ++events) {
            if (event.kind == Transport::Event::Kind::Connected) {
                connected = true;
                peer = event.peer;
            } else if (event.kind == Transport::Event::Kind::Disconnected) {
                disconnected = true;
            } else {
                NetMessage message;
                std::string why;
                if (NetMessage::decode(event.bytes.data(), event.bytes.size(), message, why))
                    received.push_back(message);
            }
        }
    }
    void send(const NetMessage& message) { link->send(peer, NetMessage::encode(message)); }
    // Searches from the newest message back. The pointer leads into received, which may move when
    // poll() adds to it, so use it before the next round and call last() again afterwards.
    const NetMessage* last(Type type) const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }
};

// Team 0 is the welcome of a watcher, and the token matters only to the test that checks it, hence
// the default of 0.
NetMessage welcomeFor(int team, std::uint64_t token = 0)
{
    NetMessage welcome;
    welcome.type = Type::Welcome;
    welcome.team = static_cast<std::uint8_t>(team);
    welcome.token = token;
    return welcome;
}

// Only the first step carries a number; the others count on from it, so stepsFrom(61, 60) holds
// steps 61 to 120. They are empty unless startsMatch is set, which puts StartCode in red's place
// of the first one. A count of 0 is left without a start, since there is no step to write to.
NetMessage stepsFrom(std::uint32_t first, std::size_t count, bool startsMatch = false)
{
    NetMessage message;
    message.type = Type::Steps;
    message.first = first;
    message.steps.resize(count);
    if (startsMatch && count > 0) {
        message.steps[0].startsMatch = true;
        message.steps[0].red.given = true;
        message.steps[0].red.code = StartCode;
        message.steps[0].seed = 99;
    }
    return message;
}

class SessionRoles : public ::testing::Test {
protected:
    // With realTime false the session is headless and is held by its lead over the joiner rather
    // than by the game's pace.
    void startHost(bool realTime)
    {
        host.session =
            std::make_unique<HostSession>(link.listen(kPort, HostSession::peers), testSessionSettings(realTime));
    }
    void startJoin(bool realTime)
    {
        join.session = std::make_unique<JoinSession>(link.connect(kPort), testSessionSettings(realTime));
    }
    // A scripted peer that listens where a role connects (a host or a server the test speaks for).
    void listenScripted() { scripted.link = link.listen(kPort, 1); }
    // A scripted player that connects to the host.
    void connectScripted() { scripted.link = link.connect(kPort); }

    // Moves the clock by tick and pumps everything once; then plays what is ready when play is set.
    void round(double tick, bool play)
    {
        // The clock moves first, so that datagrams due at the new time are seen in this same
        // round. The scripted peer is polled last, after the sessions have had their turn to send.
        now += tick;
        link.setTime(now);
        // The host comes before the joiners, and a side without a session is skipped, so that each
        // test starts only the roles it needs.
        for (Side* side : {&host, &join, &other}) {
            if (side->session == nullptr)
                continue;
            side->pump(now);
            if (play)
                side->play(now);
        }
        if (scripted.link != nullptr)
            scripted.poll();
    }
    // Asks done() before the first round, so a condition that already holds moves neither clock
    // nor sessions, and once more after the last one. A tick of 0.0 lets messages flow while
    // timers and the step clock stand still. At 60 steps a second the 20000 rounds make about 333
    // scripted seconds, so a wait that fails ends without hanging.
    bool pumpUntil(const std::function<bool()>& done, double tick = kStepSeconds, bool play = true)
    {
        for (int rounds = 0; rounds < kMostRounds; ++rounds) {
            if (done())
                return true;
            round(tick, play);
        }
        return done();
    }
    // A scripted player shaken hands with the host as blue, at a clock that stood still meanwhile.
    void scriptedJoined()
    {
        // The ASSERT lines here return from this helper only, not from the test that called it. A
        // caller must therefore look at HasFatalFailure() before it goes on.
        startHost(false);
        connectScripted();
        // The hello can go out only now, because the Connected event is what fills in
        // scripted.peer.
        ASSERT_TRUE(pumpUntil([this] { return scripted.connected; }, 0.0));
        NetMessage hello;
        hello.type = Type::Hello;
        hello.protocol = net::protocolVersion;
        hello.program = "test";
        hello.files = testMatchFiles();
        scripted.send(hello);
        ASSERT_TRUE(pumpUntil([this] { return scripted.last(Type::Welcome) != nullptr; }, 0.0)) << joined(host.news);
        ASSERT_EQ(State::Playing, host.session->state());
    }
    // A role connected to a scripted server that welcomed it with team (and token), at a clock that stood still.
    void welcomedBy(std::unique_ptr<LockstepSession> made, int team, std::uint64_t token = 0)
    {
        // The caller must have called listenScripted() before it made the transport for this
        // session. Waiting for the Hello also makes sure that scripted.peer is set, as the
        // Connected event is polled before it. Callers check HasFatalFailure() afterwards, as with
        // scriptedJoined().
        join.session = std::move(made);
        ASSERT_TRUE(pumpUntil([this] { return scripted.last(Type::Hello) != nullptr; }, 0.0));
        scripted.send(welcomeFor(team, token));
        ASSERT_TRUE(pumpUntil([this] { return join.session->state() == State::Playing; }, 0.0)) << joined(join.news);
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the transports
    // in the sides and in scripted are ends of this link.
    MemoryLink link;
    // Goes on through a whole test, also where a loop replaces the sides, so each case starts at a
    // later time than the one before and the link's clock does not run back.
    double now = 1000.0;
    Side host;
    Side join;
    Side other;
    Scripted scripted;
};

// Both sides run through a real handshake. One command from each team is accepted, one given for
// the other team is turned down, and the first 300 steps are then compared side by side.
TEST_F(SessionRoles, HostAndJoinerPlayTheSameStepsAndCarryEachOwnTeamsCards)
{
    startHost(false);
    startJoin(false);
    ASSERT_TRUE(pumpUntil([this] { return join.session->state() == State::Playing; }));
    EXPECT_TRUE(hasLine(host.news, "blue joined from memory:")) << joined(host.news);
    EXPECT_TRUE(hasLine(join.news, "joined memory:7750: playing blue")) << joined(join.news);
    // Each side may give commands for its own team only while the other player is there. The ids
    // 41 and 43 are looked for in the steps below; 42 and 44 are turned down here.
    EXPECT_TRUE(join.session->submit(design::blueTeam, FirstBlueCardCode + 2, 41, now));
    EXPECT_FALSE(join.session->submit(design::redTeam, FirstRedCardCode, 42, now));
    EXPECT_TRUE(host.session->submit(design::redTeam, FirstRedCardCode + 1, 43, now));
    EXPECT_FALSE(host.session->submit(design::blueTeam, FirstBlueCardCode, 44, now));

    ASSERT_TRUE(pumpUntil([this] { return join.steps.size() >= 300; }));
    ASSERT_GE(host.steps.size(), 300u);
    int carried = 0;
    for (std::size_t i = 0; i < 300; ++i) {
        const NetMessage::Step& ours = host.steps[i].second;
        const NetMessage::Step& theirs = join.steps[i].second;
        // Steps are recorded as pairs of number and contents from step 1 on, so index i must hold
        // step i + 1. A step left out or played twice would shift the numbers.
        ASSERT_EQ(i + 1, join.steps[i].first);
        EXPECT_EQ(ours.startsMatch, theirs.startsMatch);
        EXPECT_EQ(ours.seed, theirs.seed);
        EXPECT_EQ(ours.red.given, theirs.red.given);
        EXPECT_EQ(ours.red.id, theirs.red.id);
        EXPECT_EQ(ours.blue.given, theirs.blue.given);
        EXPECT_EQ(ours.blue.id, theirs.blue.id);
        // Counted in the joiner's copy of the steps, so blue's command has gone to the host and
        // come back in a closed step, and red's has crossed once.
        carried +=
            (theirs.blue.given && theirs.blue.id == 41 ? 1 : 0) + (theirs.red.given && theirs.red.id == 43 ? 1 : 0);
    }
    EXPECT_EQ(2, carried);
    EXPECT_TRUE(host.steps[0].second.startsMatch);
    EXPECT_EQ(State::Playing, host.session->state());
    EXPECT_EQ(State::Playing, join.session->state());
}

TEST_F(SessionRoles, AHeadlessHostRunsAtMostItsLeadAheadOfTheJoiner)
{
    startHost(false);
    startJoin(false);
    ASSERT_TRUE(pumpUntil([this] { return join.steps.size() >= 50; }));
    // The joiner stops playing: the host closes up to the lead beyond its last report and no further.
    join.plays = false;
    // Only playing stops; the joiner is still pumped and keeps receiving and reporting. 200 rounds
    // are more than three seconds of clock, time for the host to run into its limit.
    for (int i = 0; i < 200; ++i)
        round(kStepSeconds, true);
    // Read once the joiner has stood still for a while, so this is also the count the host was
    // last told, and the limit can be checked against it.
    const std::uint32_t reported = join.session->playedSteps();
    EXPECT_LE(host.session->knownSteps(), reported + net::headlessLeadSteps);
    EXPECT_GE(host.session->knownSteps(), reported);
    join.plays = true;
    // The host must take up closing steps again once the reports move on; a host stuck at its
    // limit would never bring the joiner these 100 more steps.
    ASSERT_TRUE(pumpUntil([this, reported] { return join.steps.size() >= reported + 100; }));
}

TEST_F(SessionRoles, AHostilePlayerIsLetGoWithOneLineAndTheHostPlaysOnAlone)
{
    for (const HostilePlayer& hostility : hostilePlayers()) {
        SCOPED_TRACE(hostility.name);
        // The sides of the last case go before startHost listens on the same port again, and their
        // news with them, so the count of lines below belongs to this case alone.
        host = Side();
        scripted = Scripted();
        scriptedJoined();
        if (HasFatalFailure())
            return;
        // The clock stands still, so that the player earns no more messages than it had.
        hostility.send(*scripted.link, scripted.peer);
        ASSERT_TRUE(pumpUntil([this] { return scripted.disconnected; }, 0.0, false)) << joined(host.news);
        // Several bad messages may arrive in one go, yet the player is let go once: a second line
        // would mean that the host went on reading after its decision.
        EXPECT_EQ(1, linesWith(host.news, ": disconnected")) << joined(host.news);
        EXPECT_TRUE(hasLine(host.news, hostility.line)) << joined(host.news);
        const NetMessage* refusal = scripted.last(Type::Refuse);
        ASSERT_NE(nullptr, refusal);
        // The player is told the same words that the host's own news gives, so the two texts are
        // compared with each other and not with a third copy.
        EXPECT_TRUE(hasLine(host.news, refusal->reason + ": disconnected")) << refusal->reason;
        EXPECT_EQ(State::Alone, host.session->state());
        EXPECT_EQ("blue left", host.session->status(now));
        const std::uint32_t known = host.session->knownSteps();
        // The default tick sets the clock going again here. The host must go on closing steps
        // without waiting for reports from a player who is gone.
        ASSERT_TRUE(pumpUntil([this, known] { return host.session->knownSteps() >= known + 100; }));
        // While a joiner plays, the host may not command blue; once it is alone it may command
        // both teams.
        EXPECT_TRUE(host.session->submit(design::blueTeam, FirstBlueCardCode, 9, now));
    }
}

TEST_F(SessionRoles, TheHostTakesOnePlayerAndRefusesTheNext)
{
    startHost(false);
    startJoin(false);
    ASSERT_TRUE(pumpUntil([this] { return join.session->state() == State::Playing; }));
    // The second joiner does get a connection and a reason from the host, and the match of the
    // first two must not be disturbed by it.
    other.session = std::make_unique<JoinSession>(link.connect(kPort), testSessionSettings(false));
    ASSERT_TRUE(pumpUntil([this] { return other.session->state() == State::Refused; }));
    EXPECT_EQ("refused: this match already has two players", other.session->status(now));
    EXPECT_TRUE(hasLine(host.news, "refused a player from memory:")) << joined(host.news);
    EXPECT_EQ(State::Playing, host.session->state());
    EXPECT_EQ(State::Playing, join.session->state());
}

// One way for a host to break the rules. The send function gets the last step the joiner knows,
// for the cases whose steps must follow it directly.
struct HostileHost {
    std::string name;
    std::function<void(Scripted&, std::uint32_t known)> send;
    // Matched as part of a news line, so the hash case can stop before the window's number and
    // leave it open.
    std::string line;
};

std::vector<HostileHost> hostileHosts()
{
    // The first step number of 0 is only a placeholder; at() puts the right one in when the
    // message is sent.
    NetMessage badCommand = stepsFrom(0, 1);
    badCommand.steps[0].red.given = true;
    badCommand.steps[0].red.code = FirstBlueCardCode;
    NetMessage lateStart = stepsFrom(0, 1);
    lateStart.steps[0].blue.given = true;
    lateStart.steps[0].blue.code = NewMatchCode;
    // Numbers the message as the very next step. With any other number the joiner would skip it as
    // already known or as beyond a gap, and what is wrong inside it might not be reached.
    const auto at = [](NetMessage message) {
        // The message is captured by value, because these functions outlive hostileHosts() and its
        // local variables.
        return [message](Scripted& host, std::uint32_t known) {
            NetMessage sent = message;
            sent.first = known + 1;
            host.send(sent);
        };
    };
    const auto plain = [](NetMessage message) {
        return [message](Scripted& host, std::uint32_t) { host.send(message); };
    };
    NetMessage notice;
    notice.type = Type::Notice;
    notice.reason = "hello";
    // The joiner has given no command in this test, so any command number acknowledged is one it
    // never sent. One case carries it in a steps message, the other in a heartbeat.
    NetMessage unsentAck = stepsFrom(0, 1);
    unsentAck.acked = 99;
    NetMessage unsentPlayedAck = numbered(Type::Played, 0);
    unsentPlayedAck.acked = 7;
    // The joiner has 30 steps when these are sent, so 999, 600 and 900 all lie beyond what it has.
    // Notice and Resync are messages a ServerSession does accept, but not a joiner from its host.
    return {
        {"an acknowledgement of a command never sent", at(unsentAck),
         "red acknowledged command 99, never sent: disconnected"},
        {"a heartbeat acknowledging a command never sent", plain(unsentPlayedAck),
         "red acknowledged command 7, never sent: disconnected"},
        {"steps beyond the window",
         [](Scripted& host, std::uint32_t known) {
             // With 30 steps known, the messages end at 90, 150, 210, 270, 330 and so on. The
             // first five just fit the window up to 330, and the sixth, steps 331 to 390, goes
             // past it and gives the line below.
             for (int i = 0; i < 8; ++i)
                 host.send(stepsFrom(known + 1 + 60 * static_cast<std::uint32_t>(i), 60));
         },
         "red sent step 390, outside the window up to 330: disconnected"},
        {"blue's card as red's", at(badCommand), "red sent a step with a command its team may not give: disconnected"},
        {"a new match as a command", at(lateStart),
         "red sent a step with a command its team may not give: disconnected"},
        {"an end not at the last step", plain(numbered(Type::End, 999)),
         "red ended the session at step 999, not its last: disconnected"},
        {"a hash beyond the steps", plain(numbered(Type::Hash, 600)),
         "red sent a hash for step 600, outside the window up to "},
        {"a desync not yet played", plain(numbered(Type::Desync, 900)),
         "red reported a desync at step 900, not yet played: disconnected"},
        {"a server's notice", plain(notice), "red sent a Notice message, which it may not send: disconnected"},
        {"a server's resync", plain(numbered(Type::Resync, 60)),
         "red sent a Resync message, which it may not send: disconnected"},
        {"a command to the joiner", plain(commandOf(FirstRedCardCode)),
         "red sent a Command message, which it may not send: disconnected"},
    };
}

TEST_F(SessionRoles, AHostileHostIsLetGoWithOneLineAndTheJoinerPlaysOnAlone)
{
    for (const HostileHost& hostility : hostileHosts()) {
        SCOPED_TRACE(hostility.name);
        join = Side();
        scripted = Scripted();
        link.setFate(nullptr);
        // The listener must be there before the joiner connects; see the test without one, where
        // the joiner is refused.
        listenScripted();
        welcomedBy(std::make_unique<JoinSession>(link.connect(kPort), testSessionSettings(false)), design::blueTeam);
        if (HasFatalFailure())
            return;
        // A proper start of the match first, so that the joiner is playing at step 30 and the
        // hostile message is the only thing wrong.
        scripted.send(stepsFrom(1, 30, true));
        ASSERT_TRUE(pumpUntil([this] { return join.steps.size() == 30; }, 0.0));
        hostility.send(scripted, join.session->knownSteps());
        ASSERT_TRUE(pumpUntil([this] { return scripted.disconnected; }, 0.0)) << joined(join.news);
        EXPECT_EQ(1, linesWith(join.news, ": disconnected")) << joined(join.news);
        EXPECT_TRUE(hasLine(join.news, hostility.line)) << joined(join.news);
        EXPECT_TRUE(hasLine(join.news, "red left")) << joined(join.news);
        EXPECT_EQ(State::Alone, join.session->state());
        // Alone, the joiner closes steps on from the last it had, for both teams.
        const std::uint32_t known = join.session->knownSteps();
        // The clock runs again and nothing comes from the host any more, so steps beyond known can
        // only be the joiner's own.
        ASSERT_TRUE(pumpUntil([this, known] { return join.steps.size() >= known + 60; }));
        // Index known holds the first step after the host's last, which must carry the next
        // number: no gap and no second count from 1.
        EXPECT_EQ(known + 1, join.steps[known].first);
        EXPECT_TRUE(join.session->submit(design::redTeam, FirstRedCardCode, 3, now));
        scripted.link.reset();
    }
}

// Steps travel lossy and come again until acknowledged: a message that comes twice, late or beyond a gap is waited out
// or skipped where known, never played twice or out of order, and the joiner plays on.
TEST_F(SessionRoles, AStepMessageDuplicatedOrReorderedOnTheWayIsNeverPlayedTwice)
{
    for (const MemoryLink::Fate fate : {MemoryLink::Fate::Duplicate, MemoryLink::Fate::Hold}) {
        SCOPED_TRACE(fate == MemoryLink::Fate::Duplicate ? "duplicated" : "reordered");
        host = Side();
        join = Side();
        link.setFate(nullptr);
        startHost(true);
        startJoin(true);
        ASSERT_TRUE(pumpUntil([this] { return join.steps.size() >= 30; }));
        // Taken after the handshake; the filter uses it to strike a message from the host and
        // leave the joiner's own alone.
        const int hostEnd = MemoryLink::endOf(host.session->link());
        bool struck = false;
        // Strikes exactly one datagram, the host's next steps message, known by its first byte,
        // the message type. The first 30 steps were played before, so it falls in the middle of a
        // running match.
        link.setFate([&struck, hostEnd, fate](const MemoryLink::Datagram& datagram) {
            if (struck || datagram.from != hostEnd || datagram.bytes.empty() ||
                datagram.bytes[0] != static_cast<std::uint8_t>(Type::Steps))
                return MemoryLink::Fate::Deliver;
            struck = true;
            return fate;
        });
        ASSERT_TRUE(pumpUntil([&struck] { return struck; }));
        // The filter refers to struck, which ends with this pass of the loop, so it is taken off
        // here. It also lets the following messages through untouched.
        link.setFate(nullptr);
        // The held message goes on after the next ones.
        round(kStepSeconds, true);
        round(kStepSeconds, true);
        // With false the held datagrams keep the order they were sent in. The two rounds before
        // have let later steps overtake the held one.
        link.release(false);
        // Going on to 120 steps shows that the gap was filled: the joiner cannot play past a step
        // it lacks.
        ASSERT_TRUE(pumpUntil([this] { return join.steps.size() >= 120; }));
        EXPECT_EQ(State::Playing, join.session->state());
        EXPECT_EQ(0, linesWith(join.news, "disconnected")) << joined(join.news);
        for (std::size_t i = 0; i < join.steps.size(); ++i)
            ASSERT_EQ(i + 1, join.steps[i].first);
    }
}

// A scripted host's steps with a gap, again, or overlapping what is known: the joiner takes only the steps that follow
// its last, once each.
TEST_F(SessionRoles, StepsBeyondAGapOrKnownAlreadyAreSkippedNotFaults)
{
    listenScripted();
    welcomedBy(std::make_unique<JoinSession>(link.connect(kPort), testSessionSettings(false)), design::blueTeam);
    if (HasFatalFailure())
        return;
    // Index 10 is step 11. Its command lets the test see that the contents of the first copy were
    // played, not just the numbers.
    NetMessage first = stepsFrom(1, 30, true);
    first.steps[10].red.given = true;
    first.steps[10].red.code = FirstRedCardCode;
    first.steps[10].red.id = 4;
    // Traced in order: 31 to 35 come before step 1 and are skipped; 1 to 30 are taken; the same
    // again is skipped; 40 to 42 lie beyond a gap at 31; 26 to 35 overlap, so only 31 to 35 are
    // taken; 36 to 39 follow. That makes 39 steps, and 40 to 42 are not kept for later.
    scripted.send(stepsFrom(31, 5));
    scripted.send(first);
    scripted.send(first);
    scripted.send(stepsFrom(40, 3));
    scripted.send(stepsFrom(26, 10));
    scripted.send(stepsFrom(36, 4));
    ASSERT_TRUE(pumpUntil([this] { return join.steps.size() >= 39; }, 0.0));
    // One more round, so that a step wrongly kept back would still have its chance to show up as a
    // fortieth.
    round(0.0, true);
    ASSERT_EQ(39u, join.steps.size());
    for (std::size_t i = 0; i < join.steps.size(); ++i)
        ASSERT_EQ(i + 1, join.steps[i].first);
    EXPECT_TRUE(join.steps[10].second.red.given);
    EXPECT_EQ(4u, join.steps[10].second.red.id);
    EXPECT_EQ(State::Playing, join.session->state());
    EXPECT_EQ(0, linesWith(join.news, "disconnected")) << joined(join.news);
    // Its progress says what it has, so that the host sends no more of it.
    ASSERT_TRUE(pumpUntil([this] { return scripted.last(Type::Played) != nullptr; }));
    // 39 and not 42: the report counts the steps held without a gap, so the ones beyond it would
    // have to be sent again.
    EXPECT_EQ(39u, scripted.last(Type::Played)->known);
}

// Through every loss pattern, 30 ms each way, at the game's pace and headless: both sides play the same steps, each
// once and in order, every command is carried once, and at the game's pace within a few steps of the pattern's worst
// gap (repaired by later datagrams, not by a timeout).
TEST_F(SessionRoles, ThroughLossBothSidesPlayTheSameStepsAndCarryEveryCommandOnce)
{
    // 900 rounds of one step each, or 15 seconds of clock.
    const std::uint32_t kSteps = 900;
    for (const bool realTime : {true, false})
        for (const LossPattern& pattern : lossPatterns()) {
            SCOPED_TRACE(pattern.name + (realTime ? " at the game's pace" : " headless"));
            host = Side();
            join = Side();
            link.setFate(nullptr);
            link.setLatency(0.03);
            startHost(realTime);
            startJoin(realTime);
            ASSERT_TRUE(pumpUntil([this] { return join.session->state() == State::Playing; }));
            const int hostEnd = MemoryLink::endOf(host.session->link());
            // One count for each direction, host first, over lossy datagrams only. The pattern
            // gets the count from 1 on, so its choices depend on the order of sending and are the
            // same in each run.
            int counts[2] = {0, 0};
            link.setFate([&pattern, &counts, hostEnd](const MemoryLink::Datagram& datagram) {
                // Datagrams not marked lossy pass untouched and are not counted, so the pattern
                // falls on lossy traffic only.
                if (!datagram.lossy)
                    return MemoryLink::Fate::Deliver;
                const bool fromHost = datagram.from == hostEnd;
                return pattern.fate(fromHost, ++counts[fromHost ? 0 : 1], datagram);
            });
            // Red plays a card every 25 steps, blue every 20; the step the host had closed when each was given.
            std::map<std::uint32_t, std::uint32_t> givenAt[2];
            std::uint32_t nextId[2] = {1, 1};
            // How far the joiner's steps ever trail the host's (the link's 30 ms is two steps).
            std::uint32_t trail = 0;
            for (int tick = 0; tick < static_cast<int>(kSteps); ++tick) {
                round(kStepSeconds, true);
                // Held datagrams come out every five ticks, about 83 ms, in reversed order, so a
                // pattern that holds them also tests reordering.
                if (tick % 5 == 0)
                    link.release(true);
                // An unsigned difference, which holds because the joiner cannot know a step that
                // the host has not closed yet.
                trail = std::max(trail, host.session->knownSteps() - join.session->knownSteps());
                // Read before the submits below, so that a command's delay is counted from the
                // last step closed when it was given.
                const std::uint32_t closed = host.session->knownSteps();
                // The id moves on only when the session takes the command, so a refused one uses
                // up no number and is not expected in the steps later.
                if (tick % 25 == 0 && host.session->submit(design::redTeam, FirstRedCardCode, nextId[0], now))
                    givenAt[0][nextId[0]++] = closed;
                if (tick % 20 == 0 && join.session->submit(design::blueTeam, FirstBlueCardCode, nextId[1], now))
                    givenAt[1][nextId[1]++] = closed;
            }
            // The filter refers to counts and pattern, which end with this pass of the loop, so it
            // must come off before then. What it still held is let go in the next line.
            link.setFate(nullptr);
            link.release(false);
            // A few seconds more on a clean link, so that the last commands are carried too.
            const std::size_t last = host.steps.size() + 4 * net::stepsPerSecond;
            ASSERT_TRUE(pumpUntil([this, last] { return join.steps.size() >= last && host.steps.size() >= last; }));
            // Blue tries at ticks 0, 20 and so on up to 880, 45 times. At least 43 must have been
            // taken, or the checks below would pass with too little to look at.
            EXPECT_GE(givenAt[1].size(), static_cast<std::size_t>(kSteps / 20 - 2));
            EXPECT_GE(last, static_cast<std::size_t>(kSteps / 2));
            // Measured only at the game's pace: a headless host runs ahead by its own lead, so its
            // distance says nothing about repair.
            if (realTime)
                EXPECT_LE(trail, pattern.mostSteps);
            EXPECT_EQ(State::Playing, host.session->state()) << joined(host.news);
            EXPECT_EQ(State::Playing, join.session->state()) << joined(join.news);
            for (std::size_t i = 0; i < last; ++i) {
                ASSERT_EQ(i + 1, host.steps[i].first);
                ASSERT_EQ(i + 1, join.steps[i].first);
                const NetMessage::Step& ours = host.steps[i].second;
                const NetMessage::Step& theirs = join.steps[i].second;
                ASSERT_EQ(ours.red.given, theirs.red.given) << "step " << i + 1;
                ASSERT_EQ(ours.red.id, theirs.red.id) << "step " << i + 1;
                ASSERT_EQ(ours.blue.given, theirs.blue.given) << "step " << i + 1;
                ASSERT_EQ(ours.blue.id, theirs.blue.id) << "step " << i + 1;
            }
            std::map<std::uint32_t, int> carried[2];
            for (std::size_t i = 0; i < last; ++i) {
                const NetMessage::Step& step = host.steps[i].second;
                for (int team = 0; team < 2; ++team) {
                    const NetMessage::TeamCommand& command = team == 0 ? step.red : step.blue;
                    // The step that starts a match carries its start as a team's command, which
                    // this test did not give and so has no entry for.
                    if (!command.given || step.startsMatch)
                        continue;
                    ++carried[team][command.id];
                    const auto given = givenAt[team].find(command.id);
                    // A command in a step that no side gave, or under a changed id, stops the test
                    // here.
                    ASSERT_NE(given, givenAt[team].end()) << "command " << command.id;
                    if (realTime)
                        EXPECT_LE(host.steps[i].first - given->second, pattern.mostSteps)
                            << (team == 0 ? "red" : "blue") << " command " << command.id;
                }
            }
            for (int team = 0; team < 2; ++team) {
                for (const auto& given : givenAt[team]) {
                    // Reading carried by an id that is not there gives 0, so a lost command fails
                    // this check just as one carried twice does.
                    EXPECT_EQ(1, carried[team][given.first]) << (team == 0 ? "red" : "blue") << " " << given.first;
                }
            }
            EXPECT_EQ(0, linesWith(host.news, "disconnected")) << joined(host.news);
            EXPECT_EQ(0, linesWith(join.news, "disconnected")) << joined(join.news);
            link.setLatency(0.0);
        }
}

// Follows one player of a scripted server through welcome, steps, its own command, a notice, a
// resync and the end, all while the clock stands still.
TEST_F(SessionRoles, AServerPlayerTakesItsTeamTokenNoticesAndStartsAgainOnAResync)
{
    listenScripted();
    welcomedBy(std::make_unique<ServerSession>(link.connect(kPort), testSessionSettings(false)), design::blueTeam, 77);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(design::blueTeam, join.session->team());
    EXPECT_EQ(77u, join.session->token());
    EXPECT_TRUE(hasLine(join.news, "joined memory:7750: playing blue")) << joined(join.news);
    const NetMessage* hello = scripted.last(Type::Hello);
    ASSERT_NE(nullptr, hello);
    // Compared as a whole, so no other flag may be set either, above all not the one of a watcher.
    EXPECT_EQ(NetMessage::playsFast, hello->flags);

    scripted.send(stepsFrom(1, 60, true));
    scripted.send(stepsFrom(61, 60));
    ASSERT_TRUE(pumpUntil([this] { return join.steps.size() == 120; }, 0.0));
    // Blue's own commands go to the server; red's are not blue's to send.
    EXPECT_TRUE(join.session->submit(design::blueTeam, FirstBlueCardCode, 5, now));
    // The team comes from the server's Welcome, so the role turns down red here without asking the
    // server.
    EXPECT_FALSE(join.session->submit(design::redTeam, FirstRedCardCode, 6, now));
    ASSERT_TRUE(pumpUntil([this] { return scripted.last(Type::Command) != nullptr; }, 0.0));
    EXPECT_EQ(FirstBlueCardCode, scripted.last(Type::Command)->code);
    // Its state hashes and progress go to the server.
    const NetMessage* hash = scripted.last(Type::Hash);
    ASSERT_NE(nullptr, hash);
    // Of the hashes sent on the way, last() gives the newest, which must be the one for the last
    // step played.
    EXPECT_EQ(120u, hash->step);
    ASSERT_NE(nullptr, scripted.last(Type::Played));
    EXPECT_EQ(120u, scripted.last(Type::Played)->step);

    NetMessage notice;
    notice.type = Type::Notice;
    notice.reason = "red is not answering: the computer plays red";
    scripted.send(notice);
    ASSERT_TRUE(pumpUntil([this] { return hasLine(join.news, "the computer plays red"); }, 0.0));
    // A notice is shown word for word as the status; unlike in the joiner's case it does not end
    // the connection.
    EXPECT_EQ(notice.reason, join.session->status(now));

    // The player throws away its whole match and not just the steps after some point: both counts
    // go back to 0, and it tells the server so.
    scripted.send(numbered(Type::Resync, 120));
    ASSERT_TRUE(pumpUntil([this] { return join.session->resyncs() == 1; }, 0.0));
    EXPECT_EQ(0u, join.session->knownSteps());
    EXPECT_EQ(0u, join.session->playedSteps());
    ASSERT_TRUE(pumpUntil(
        [this] { return scripted.last(Type::Played) != nullptr && scripted.last(Type::Played)->step == 0; }, 0.0));
    // Everything from step 1 comes again, and is played again from there.
    join.steps.clear();
    scripted.send(stepsFrom(1, 60, true));
    // The end names the last step sent. It arrives together with the steps, yet all 60 must have
    // been played when the state is Ended.
    NetMessage end = numbered(Type::End, 60);
    scripted.send(end);
    ASSERT_TRUE(pumpUntil([this] { return join.session->state() == State::Ended; }, 0.0)) << joined(join.news);
    ASSERT_EQ(60u, join.steps.size());
    EXPECT_EQ(1u, join.steps.front().first);
    EXPECT_EQ(0, linesWith(join.news, "disconnected")) << joined(join.news);
}

// A watcher is welcomed as team 0, takes steps without a team of its own, and ends with the server
// instead of playing on alone as a joiner would.
TEST_F(SessionRoles, AWatcherFollowsGivesNoCommandAndEndsWhenTheServerGoes)
{
    listenScripted();
    welcomedBy(std::make_unique<WatchSession>(link.connect(kPort), testSessionSettings(false)), 0);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(hasLine(join.news, "watching the match at memory:7750")) << joined(join.news);
    EXPECT_EQ(0, join.session->team());
    ASSERT_NE(nullptr, scripted.last(Type::Hello));
    EXPECT_NE(0, scripted.last(Type::Hello)->flags & NetMessage::watches);
    // A whole match at once is taken.
    for (std::uint32_t first = 1; first <= 6000; first += 60)
        scripted.send(stepsFrom(first, 60, first == 1));
    ASSERT_TRUE(pumpUntil([this] { return join.steps.size() == 6000; }, 0.0)) << joined(join.news);
    EXPECT_FALSE(join.session->submit(design::redTeam, FirstRedCardCode, 1, now));
    EXPECT_FALSE(join.session->submit(design::blueTeam, FirstBlueCardCode, 1, now));
    // Cuts the connection from the server's end without an End message, so the watcher has to draw
    // its end from the loss itself.
    link.cut(MemoryLink::endOf(*scripted.link), scripted.peer);
    ASSERT_TRUE(pumpUntil([this] { return join.session->state() != State::Playing; }, 0.0));
    EXPECT_EQ(State::Ended, join.session->state());
    EXPECT_TRUE(hasLine(join.news, "the server left")) << joined(join.news);
}

TEST_F(SessionRoles, AWelcomeForAnotherRoleIsRefused)
{
    // One role and a welcome that does not fit it. The role is made by a function because each
    // case needs a fresh transport, connected after the listener is up.
    struct Case {
        std::string name;
        std::function<std::unique_ptr<LockstepSession>(std::unique_ptr<Transport>)> make;
        int team;
        std::string line;
    };
    // The functions below hold this by reference, so it must live as long as the cases do.
    const LockstepSession::Settings settings = testSessionSettings(false);
    const std::vector<Case> cases = {
        {"a joiner welcomed as red",
         [&](std::unique_ptr<Transport> t) { return std::make_unique<JoinSession>(std::move(t), settings); },
         design::redTeam, "red sent a Welcome message before its Welcome: disconnected"},
        {"a player welcomed as a watcher",
         [&](std::unique_ptr<Transport> t) { return std::make_unique<ServerSession>(std::move(t), settings); }, 0,
         "the server sent a Welcome message before its Welcome: disconnected"},
        {"a watcher welcomed as a player",
         [&](std::unique_ptr<Transport> t) { return std::make_unique<WatchSession>(std::move(t), settings); },
         design::blueTeam, "the server sent a Welcome message before its Welcome: disconnected"},
    };
    for (const Case& tried : cases) {
        SCOPED_TRACE(tried.name);
        join = Side();
        scripted = Scripted();
        listenScripted();
        join.session = tried.make(link.connect(kPort));
        ASSERT_TRUE(pumpUntil([this] { return scripted.last(Type::Hello) != nullptr; }, 0.0));
        scripted.send(welcomeFor(tried.team));
        // A welcome with the wrong team is not taken as a welcome at all, which is why the
        // expected line speaks of one before its Welcome. The session goes from Waiting straight
        // to Refused and does not play alone.
        ASSERT_TRUE(pumpUntil([this] { return join.session->state() != State::Waiting; }, 0.0));
        EXPECT_EQ(State::Refused, join.session->state());
        EXPECT_TRUE(hasLine(join.news, tried.line)) << joined(join.news);
        scripted.link.reset();
    }
}

TEST_F(SessionRoles, AJoinerWhoseHostNeverAnswersIsRefused)
{
    // Nothing listens on the port. The scripted clock stands still during the wait, so the refusal
    // must come from the failed connection and not from a timeout on that clock.
    join.session = std::make_unique<JoinSession>(link.connect(kPort), testSessionSettings(false));
    ASSERT_TRUE(pumpUntil([this] { return join.session->state() != State::Waiting; }, 0.0));
    EXPECT_EQ(State::Refused, join.session->state());
    EXPECT_EQ("refused: the host did not answer", join.session->status(now));
    EXPECT_TRUE(hasLine(join.news, "cannot join: the host did not answer")) << joined(join.news);
}

// The clock of a host step: 60 steps a second (times the pace), at most mostPerCall in one call, and the time of a
// stall beyond that dropped rather than made up.
TEST(HostStep, AStalledClockClosesAtMostOneCallsWorthAndDropsTheRest)
{
    struct Case {
        std::uint32_t most;
        int pace;
    };
    // The limit for one call equal to one second of steps, above it, and equal to one second at
    // four times the pace.
    for (const Case& tried : {Case{60, 1}, Case{180, 1}, Case{240, 4}}) {
        SCOPED_TRACE(std::to_string(tried.most) + " at pace " + std::to_string(tried.pace));
        HostStep host(5, 0, tried.most, tried.pace);
        host.startClock(100.0);
        EXPECT_EQ(0u, host.dueOnClock(100.0));
        const std::uint32_t perSecond = static_cast<std::uint32_t>(net::stepsPerSecond * tried.pace);
        // dueOnClock gives the number of the last step due, counted from the start, not how many
        // are new. Half a second makes 30 at pace 1 and 120 at pace 4.
        EXPECT_EQ(perSecond / 2, host.dueOnClock(100.5));
        // Asking what is due closes nothing; the caller closes the steps, and the next answer
        // starts from what is closed.
        while (host.closed() < perSecond / 2)
            host.authority().close();
        // Ten seconds stalled: one call's worth is due, then the clock runs on from there.
        const std::uint32_t due = host.dueOnClock(110.5);
        // For the first case 110.5 would mean step 630 by the bare clock, but only 30 + 60 = 90 is
        // due.
        EXPECT_EQ(perSecond / 2 + tried.most, due);
        EXPECT_EQ(due, host.mostThisCall());
        while (host.closed() < due)
            host.authority().close();
        // The same time again brings nothing more, so the other 540 steps are gone and do not come
        // due in later calls.
        EXPECT_EQ(due, host.dueOnClock(110.5));
        // A quarter of a second on adds 15 steps at pace 1, giving 105: the count now runs from
        // the end of the stall. dueTime must turn that number back into the same moment.
        EXPECT_EQ(due + perSecond / 4, host.dueOnClock(110.75));
        EXPECT_DOUBLE_EQ(110.75, host.dueTime(due + perSecond / 4));
    }
}

TEST(HostStep, APlayersCommandIsCheckedWithTheLinesBothHostsSay)
{
    HostStep host(5, 0, 60, 1);
    EXPECT_EQ(HostStep::Taken::NotItsTeam, host.take(design::blueTeam, FirstRedCardCode, 1, true));
    // The text spells out the value of FirstRedCardCode, so it changes with the action codes.
    EXPECT_EQ("sent a command its team may not give (code 11)",
              HostStep::refusal(HostStep::Taken::NotItsTeam, FirstRedCardCode));
    // The same command is Spent or starts a match depending on the last argument alone; the cards
    // below are queued with it false.
    EXPECT_EQ(HostStep::Taken::Spent, host.take(design::redTeam, NewMatchCode, 1, false));
    EXPECT_EQ(HostStep::Taken::StartsMatch, host.take(design::redTeam, NewMatchCode, 1, true));
    // The start is closed into a step of its own before the queue is filled.
    EXPECT_TRUE(host.authority().close().startsMatch);
    // Fills blue's queue to the brim, so that the next command is the first one too many. That one
    // has id 3, and the step closed afterwards must still carry id 2.
    for (std::size_t i = 0; i < net::queuedCommands; ++i)
        EXPECT_EQ(HostStep::Taken::Queued, host.take(design::blueTeam, FirstBlueCardCode, 2, false));
    EXPECT_EQ(HostStep::Taken::QueueFull, host.take(design::blueTeam, FirstBlueCardCode, 3, false));
    EXPECT_EQ("sent more commands than a team may have waiting",
              HostStep::refusal(HostStep::Taken::QueueFull, FirstBlueCardCode));
    // An empty text stands for a command that was taken, so a caller can tell a refusal by its
    // words.
    EXPECT_EQ("", HostStep::refusal(HostStep::Taken::Queued, FirstBlueCardCode));
    const NetMessage::Step carried = host.authority().close();
    EXPECT_TRUE(carried.blue.given);
    EXPECT_EQ(2u, carried.blue.id);
}

TEST(HostStep, HashesAreComparedAtCheckpointsTheHostHas)
{
    const std::uint32_t every = net::hashInterval;
    // Step 0 has no hash, every + 1 is between checkpoints, and 2 * every is one step beyond what
    // the host has. The last line shows that the newest step itself does count.
    EXPECT_FALSE(HostStep::hashFits(0, 1000));
    EXPECT_FALSE(HostStep::hashFits(every + 1, 1000));
    EXPECT_FALSE(HostStep::hashFits(2 * every, 2 * every - 1));
    EXPECT_TRUE(HostStep::hashFits(2 * every, 2 * every));
    HostStep host(5, 0, 60, 1);
    host.checkpoint(every, 11);
    host.checkpoint(2 * every, 22);
    EXPECT_FALSE(host.differs(every, 11));
    EXPECT_TRUE(host.differs(every, 12));
    // 11 is right for the first checkpoint and wrong for the second, which shows that each hash is
    // kept under its own step.
    EXPECT_TRUE(host.differs(2 * every, 11));
    // A checkpoint the host has not reached is not yet a difference.
    EXPECT_FALSE(host.differs(3 * every, 99));
}

// The memory link itself: datagrams wait for the scripted clock, keep their order unless a test changes it, and
// never reach a later connection that took an ended one's slot.
TEST(MemoryLink, DatagramsArriveByTheScriptedClockInOrderAndOnlyOnTheirConnection)
{
    MemoryLink link;
    link.setLatency(0.05);
    std::unique_ptr<Transport> server = link.listen(kPort, 1);
    std::unique_ptr<Transport> first = link.connect(kPort);
    Transport::Event event;
    // The link's clock stands at 0 and the latency is 0.05, so even the connection is not seen
    // before that time.
    EXPECT_FALSE(server->poll(event, 0));
    link.setTime(0.05);
    ASSERT_TRUE(server->poll(event, 0));
    EXPECT_EQ(Transport::Event::Kind::Connected, event.kind);
    const int slot = event.peer;
    ASSERT_TRUE(first->poll(event, 0));
    EXPECT_EQ(Transport::Event::Kind::Connected, event.kind);

    // Dropped, held, delivered: what arrives is the third, then the held ones in the other order once released.
    int sent = 0;
    // Counts the four sends below: byte 1 is dropped, 2 and 3 are held, 4 goes straight on.
    link.setFate([&sent](const MemoryLink::Datagram&) {
        ++sent;
        return sent == 1 ? MemoryLink::Fate::Drop : (sent <= 3 ? MemoryLink::Fate::Hold : MemoryLink::Fate::Deliver);
    });
    for (std::uint8_t byte = 1; byte <= 4; ++byte)
        first->send(0, {byte});
    EXPECT_EQ(2u, link.heldCount());
    // Released in reverse, so 3 goes before 2. Time has stood at 0.05 since the sends, so all
    // three arrive at 0.10 and not yet at 0.09.
    link.release(true);
    link.setTime(0.09);
    EXPECT_FALSE(server->poll(event, 0));
    link.setTime(0.10);
    std::vector<std::uint8_t> arrived;
    while (server->poll(event, 0))
        arrived.push_back(event.bytes.at(0));
    EXPECT_EQ((std::vector<std::uint8_t>{4, 3, 2}), arrived);
    // The sender counts the dropped byte as well, the receiver only what arrived: 4 against 3.
    EXPECT_EQ(3u, server->bytesReceived());
    EXPECT_EQ(4u, first->bytesSent());

    // A full end refuses; a datagram of the ended connection never reaches the one that takes its slot after it.
    link.setFate(nullptr);
    // The server listens for one peer and first still has that place, so this connection ends
    // without having been open.
    std::unique_ptr<Transport> refused = link.connect(kPort);
    link.setTime(0.20);
    ASSERT_TRUE(refused->poll(event, 0));
    EXPECT_EQ(Transport::Event::Kind::Disconnected, event.kind);
    // Sent at 0.20, so it would arrive at 0.25, after the server has dropped first and second has
    // asked for the place.
    first->send(0, {9});
    server->drop(slot);
    std::unique_ptr<Transport> second = link.connect(kPort);
    link.setTime(0.30);
    ASSERT_TRUE(server->poll(event, 0));
    EXPECT_EQ(Transport::Event::Kind::Connected, event.kind);
    // The same slot number is given again, so a late datagram sorted by slot alone would be taken
    // for one of the new peer.
    EXPECT_EQ(slot, event.peer);
    EXPECT_FALSE(server->poll(event, 0));
    // The late datagram was thrown away with its connection and is not still waiting for a later
    // poll.
    EXPECT_EQ(0u, link.inFlight());
}

}  // namespace
