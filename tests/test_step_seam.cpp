// The step seam: World::play and World::playFrom play what a source gives, as many steps as asked and no more, and
// tell the observers of each step in order; the rules keep the winner as long as the win picture; a step's winner
// is read from its events; a world without a screen plays the same match as one with a screen and draws nothing;
// a network source's world starts afresh on a server's Resync by its frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PlayerView.h"
#include "app/NetworkSteps.h"
#include "app/StateHash.h"
#include "app/StepObserver.h"
#include "app/StepSource.h"
#include "app/World.h"
#include "base/ScreenSize.h"
#include "game/ActionCode.h"
#include "game/Card.h"
#include "game/DesignFacts.h"
#include "game/MatchEvent.h"
#include "game/PolicyRegistry.h"
#include "game/SeededRandom.h"
#include "game/unit.h"
#include "ui/BaseInterface.h"
#include "net/MemoryLink.h"
#include "net/NetMessage.h"
#include "net/ServerSession.h"
#include "tests/support/ShippedRules.h"

namespace {

// Gives the steps of a list, then none.
class ListedSteps : public StepSource {
public:
    explicit ListedSteps(std::vector<Step> listed) : steps(std::move(listed)) {}
    bool next(World& world, Step& step) override
    {
        (void)world;
        if (at >= steps.size())
            return false;
        step = steps[at++];
        return true;
    }
    std::size_t given() const { return at; }

private:
    std::vector<Step> steps;
    std::size_t at = 0;
};

// Writes what it hears into a shared log, as "name start TIME COMMAND events N" and "name end events N units N".
class LoggingObserver : public StepObserver {
public:
    LoggingObserver(std::string observerName, std::vector<std::string>& sharedLog) : name(observerName), log(&sharedLog)
    {}
    void stepStarts(const World& world, const Step& step) override
    {
        log->push_back(name + " start " + std::to_string(step.time) + " " + std::to_string(step.command) + " events " +
                       std::to_string(world.events.size()));
    }
    void stepEnded(const World& world) override
    {
        log->push_back(name + " end units " + std::to_string(world.units.size()));
    }

private:
    std::string name;
    std::vector<std::string>* log = nullptr;
};

class StepSeamTest : public ::testing::Test {
protected:
    StepSeamTest() : screen(640, 480), world(&screen, World::NoLoading{})
    {
        shippedRules().prepare(world);
        world.announcesWins = false;
    }
    ~StepSeamTest() override { world.releaseAll(); }

    // Kills a team's ancient, so that the next step declares the other team the winner.
    void fell(int team)
    {
        for (unit* fighter : world.units) {
            if (fighter->team == team && fighter->kind == World::ancientKind)
                fighter->dead = true;
        }
    }

    ScreenSize screen;
    World world;
};

TEST_F(StepSeamTest, PlayFromPlaysWhatTheSourceGivesUpToTheMostAskedFor)
{
    ListedSteps source({{0.0f, StartCode}, {0.5f, NoCode}, {1.0f, NoCode}});
    // A paused driver asks for none, and nothing happens.
    EXPECT_EQ(world.playFrom(source, 0), 0);
    EXPECT_EQ(source.given(), 0u);
    EXPECT_FALSE(world.matchRunning);
    EXPECT_EQ(world.playFrom(source, 1), 1);
    EXPECT_TRUE(world.matchRunning);
    EXPECT_EQ(world.lastFrameTime, 0.0f);
    // Catching up: everything left, and then the source has none.
    EXPECT_EQ(world.playFrom(source, 8), 2);
    EXPECT_EQ(world.lastFrameTime, 1.0f);
    EXPECT_EQ(world.playFrom(source, 8), 0);
}

TEST_F(StepSeamTest, ObserversHearEachStepInTheirOrderAroundItsCommand)
{
    std::vector<std::string> log;
    LoggingObserver first("first", log);
    LoggingObserver second("second", log);
    world.observers = {&first, &second};
    world.play(Step{0.25f, StartCode});
    world.play(Step{0.5f, NoCode});
    const std::string none = std::to_string(NoCode);
    const std::vector<std::string> expected = {
        // The start is heard before the command placed the two ancients, the end after.
        "first start 0.250000 1 events 0",
        "second start 0.250000 1 events 0",
        "first end units 2",
        "second end units 2",
        "first start 0.500000 " + none + " events 0",
        "second start 0.500000 " + none + " events 0",
        "first end units 2",
        "second end units 2",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(StepSeamTest, ScriptedFramesAndPlayedStepsGiveTheSameMatch)
{
    ScreenSize otherScreen(640, 480);
    World other(&otherScreen, World::NoLoading{});
    shippedRules().prepare(other);
    other.announcesWins = false;
    // Each world draws from a source of its own, seeded alike.
    SeededRandom draws(7);
    SeededRandom otherDraws(7);
    world.random = &draws;
    other.random = &otherDraws;
    const std::vector<Step> steps = {{0.0f, StartCode}, {0.1f, GodModeCode}, {0.2f, FirstRedCardCode},
                                     {0.35f, FirstBlueCardCode + 1}, {3.0f, NoCode}, {3.02f, NoCode}};
    for (const Step& step : steps) {
        world.scriptedFrame(step.time, step.command);
        other.play(step);
    }
    ASSERT_EQ(world.units.size(), other.units.size());
    for (std::size_t i = 0; i < world.units.size(); ++i) {
        EXPECT_EQ(world.units[i]->position(), other.units[i]->position());
        EXPECT_EQ(world.units[i]->hitPoints, other.units[i]->hitPoints);
    }
    other.releaseAll();
}

TEST_F(StepSeamTest, TheRulesKeepTheWinnerExactlyAsLongAsTheWinPicture)
{
    world.play(Step{0.0f, StartCode});
    EXPECT_EQ(world.winner, 0);
    fell(design::blueTeam);
    world.play(Step{0.1f, NoCode});
    EXPECT_EQ(world.winner, design::redTeam);
    EXPECT_EQ(winnerIn(world.events), design::redTeam);
    EXPECT_NE(world.winScreen, nullptr);
    // C clears the field but leaves the picture, and so the winner.
    world.play(Step{0.2f, ClearCode});
    EXPECT_EQ(world.winner, design::redTeam);
    EXPECT_NE(world.winScreen, nullptr);
    EXPECT_FALSE(decidedIn(world.events));
    // Enter starts the next match: the picture goes, and the winner with it.
    world.play(Step{0.3f, NewMatchCode});
    EXPECT_EQ(world.winner, 0);
    EXPECT_EQ(world.winScreen, nullptr);
}

// Two computers play a whole match in a world with a 640 by 480 screen and in one without, from the same seeds, with
// an extra card dealt now and then so that cards move up beyond the hand's four slots.
TEST(HeadlessWorld, PlaysTheSameMatchAsAWorldWithAScreenAndDrawsNothing)
{
    ScreenSize screen(640, 480);
    World drawn(&screen, World::NoLoading{});
    World headless(World::NoLoading{});
    World* worlds[2] = {&drawn, &headless};
    SeededRandom draws[2] = {SeededRandom(21), SeededRandom(21)};
    std::unique_ptr<Policy> players[2][2];
    for (int w = 0; w < 2; ++w) {
        shippedRules().prepare(*worlds[w]);
        worlds[w]->announcesWins = false;
        worlds[w]->random = &draws[w];
        players[w][0] = PolicyRegistry::create("computer", 3);
        players[w][1] = PolicyRegistry::create("computer", 4);
    }
    // Ten minutes of steps at most; the shipped computers decide a match well within them.
    const int kMostSteps = 60 * 600;
    const int kExtraEvery = 997;
    int decidedAt = 0;
    for (int n = 0; n < kMostSteps && decidedAt == 0; ++n) {
        const float time = static_cast<float>(n) / 60.0f;
        for (int w = 0; w < 2; ++w) {
            World& world = *worlds[w];
            int code = n == 0 ? StartCode : players[w][n % 2]->choose(PlayerView(world, n % 2 + 1));
            if (n > 0 && n % kExtraEvery == 0)
                code = n % 2 == 0 ? RedExtraCode : BlueExtraCode;
            world.play(Step{time, code});
        }
        ASSERT_EQ(StateHash::ofRules(headless), StateHash::ofRules(drawn)) << "step " << n;
        if (decidedIn(drawn.events))
            decidedAt = n;
        for (const std::vector<Card*>* hand : {&headless.redHand, &headless.blueHand}) {
            for (const Card* card : *hand)
                ASSERT_EQ(card->picture, nullptr);
        }
        for (const std::vector<Card*>* hand : {&drawn.redHand, &drawn.blueHand}) {
            const float column = hand == &drawn.redHand ? -90.0f : 640.0f - 155.0f;
            for (const Card* card : *hand) {
                ASSERT_NE(card->picture, nullptr);
                ASSERT_EQ(card->picture->x, column);
                ASSERT_EQ(card->picture->y, static_cast<float>(card->slot * 80)) << "step " << n;
            }
        }
    }
    ASSERT_GT(decidedAt, 0);
    EXPECT_EQ(headless.winner, drawn.winner);
    EXPECT_NE(drawn.winScreen, nullptr);
    EXPECT_EQ(headless.winScreen, nullptr);
    EXPECT_EQ(headless.screen, nullptr);
    drawn.releaseAll();
    headless.releaseAll();
}

TEST(StepWinner, IsReadFromAStepsEventsAlone)
{
    const MatchEvent red{MatchEventKind::Victory, design::redTeam, -1, glm::vec3(0.0f)};
    const MatchEvent blue{MatchEventKind::Victory, design::blueTeam, -1, glm::vec3(0.0f)};
    const MatchEvent death{MatchEventKind::Death, design::blueTeam, 4, glm::vec3(0.0f)};
    struct Case {
        const char* what;
        MatchEvents events;
        bool decided;
        int winner;
    };
    const Case cases[] = {
        {"no events", {}, false, 0},
        {"a death alone", {death}, false, 0},
        {"red's win", {death, red}, true, design::redTeam},
        {"blue's win", {blue}, true, design::blueTeam},
        {"both ancients fell in one step", {red, death, blue}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decidedIn(c.events), c.decided);
        EXPECT_EQ(winnerIn(c.events), c.winner);
    }
}

// A server's Resync makes a player play every step again from step 1: the frame restarts the world before the first
// of them is given, so that the same steps give the same state again.
TEST(NetworkStepSeam, AResyncRestartsTheWorldInTheFrameAndTheSameStepsGiveTheSameState)
{
    MemoryLink link;
    std::unique_ptr<Transport> server = link.listen(7750, 1);
    LockstepSession::Settings settings;
    settings.realTime = false;
    ServerSession session(link.connect(7750), settings);
    ScreenSize screen{1280, 720};
    World world(&screen, World::NoLoading{});
    shippedRules().prepare(world);
    world.announcesWins = false;
    world.posesUnits = false;
    NetworkSteps steps(session, world);
    const std::uint64_t fresh = StateHash::ofRules(world);

    // What the server sends: the welcome, then a match's first two seconds with a card of each team.
    const auto send = [&server](const NetMessage& message) { server->send(0, NetMessage::encode(message)); };
    NetMessage welcome;
    welcome.type = NetMessage::Type::Welcome;
    welcome.team = static_cast<std::uint8_t>(design::blueTeam);
    NetMessage first;
    first.type = NetMessage::Type::Steps;
    first.first = 1;
    first.steps.resize(60);
    first.steps[0].startsMatch = true;
    first.steps[0].red.given = true;
    first.steps[0].red.code = StartCode;
    first.steps[0].seed = 1234;
    first.steps[20].red.given = true;
    first.steps[20].red.code = FirstRedCardCode;
    first.steps[40].blue.given = true;
    first.steps[40].blue.code = FirstBlueCardCode + 1;
    NetMessage second = first;
    second.first = 61;
    second.steps[0] = NetMessage::Step();
    NetMessage resync;
    resync.type = NetMessage::Type::Resync;
    resync.step = 60;

    const auto playAll = [&](double now) {
        for (int frame = 0; frame < 20; ++frame) {
            steps.frame(now, NoCode);
            world.playFrom(steps, 1000);
        }
    };
    testing::internal::CaptureStdout();
    Transport::Event event;
    for (int i = 0; i < 100 && !server->poll(event, 0); ++i)
        steps.frame(1.0, NoCode);
    send(welcome);
    send(first);
    send(second);
    playAll(1.0);
    ASSERT_EQ(120u, steps.playedSteps());
    const std::uint64_t played = StateHash::ofRules(world);
    ASSERT_NE(fresh, played);

    send(resync);
    send(first);
    send(second);
    steps.frame(2.0, NoCode);
    // The steps of the fresh start wait for the world, which the frame made fresh.
    EXPECT_EQ(1, session.resyncs());
    EXPECT_EQ(fresh, StateHash::ofRules(world));
    playAll(2.0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(120u, steps.playedSteps());
    EXPECT_EQ(played, StateHash::ofRules(world));
}

}  // namespace
