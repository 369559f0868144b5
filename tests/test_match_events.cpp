// The events a frame reports: what the rules did, in the order they did it, each from the one place it happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/ActionCode.h"
#include "game/Card.h"
#include "game/MatchEvent.h"
#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "render/Texture.h"
#include "tests/support/UnitKinds.h"

namespace {

// Plays small scripted fights on a world built without loading and checks the list of events each
// frame leaves behind. The fixture hands the world a few made-up unit kinds, and each test places
// units or sets up hands, then steps the clock one frame at a time through the same helper. The
// helper returns a copy of the frame's events, which is reduced to kind, team and unit kind before
// comparison. Positions are checked separately, where they matter. Two tests skip part of this
// path: one hits a unit directly, the other puts a shot straight into the world.
constexpr float kFrame = 1.0f / 60.0f;
// These numbers are indices into the kinds vector filled in SetUp, so both must keep the same
// order.
constexpr int kMelee = 0;
constexpr int kRanged = 1;
constexpr int kCleric = 2;
constexpr int kBrute = 3;
constexpr int kAncient = 4;

// An event without its place, for comparing sequences.
struct Seen {
    MatchEventKind kind;
    int team;
    int unitKind;
    bool operator==(const Seen& other) const
    {
        return kind == other.kind && team == other.team && unitKind == other.unitKind;
    }
};

// Lets a failed comparison print the events as readable fields instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    return out << "{kind " << static_cast<int>(seen.kind) << ", team " << seen.team << ", unit kind " << seen.unitKind
               << "}";
}

class FrameEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cleric rests long enough to heal once in the fight below.
        kinds = {makeKind("melee", 10, 2.0f, 3, 1.0f, &parts), makeKind("ranged", 8, 10.0f, 2, 2.0f, &parts),
                 makeKind("cleric", 6, 4.0f, 2, 5.0f, &parts), makeKind("brute", 20, 2.0f, 5, 1.0f, &parts),
                 makeKind("ancient", 4, 0.0f, 0, 1.0f, &parts)};
        // The world gets only a pointer to the fixture's vector; the fixture keeps the templates
        // and deletes them in TearDown.
        world.unitTemplates = &kinds;
        world.cardTextures = {&cardPictures[0], &cardPictures[1], &cardPictures[2], &cardPictures[3]};
        world.heightGrid = HeightGrid::Table(256, std::vector<float>(256, 0.5f));
    }

    void TearDown() override
    {
        for (UnitTemplate* kind : kinds)
            delete kind;
    }

    // Here kind is the index into kinds. It is also written into the unit, because the tests
    // compare it with the unit kind in the events.
    unit* place(int kind, int team, glm::vec3 where)
    {
        unit* fighter = placeUnit(world.units, kinds, kind, team, where);
        fighter->kind = kind;
        return fighter;
    }

    // One frame with the key command code; returns its events.
    MatchEvents frame(int code = NoCode)
    {
        // The clock moves before the frame runs, so a test's first frame is at 1/60 second, and
        // time carries on from one call to the next.
        now += kFrame;
        world.scriptedFrame(now, code);
        return world.events;
    }

    static std::vector<Seen> seen(const MatchEvents& events)
    {
        std::vector<Seen> result;
        for (const MatchEvent& event : events)
            result.push_back(Seen{event.kind, event.team, event.unitKind});
        return result;
    }

    // Declared before world, whose initializer takes its address, so it is already built by then.
    ScreenSize screen{1280, 720};
    World world{&screen, World::NoLoading{}};
    std::vector<Model*> parts{nullptr, nullptr, nullptr, nullptr};
    std::vector<UnitTemplate*> kinds;
    Texture cardPictures[4];
    float now = 0.0f;
};

TEST_F(FrameEvents, AScriptedFightReportsEveryActionInTheOrderItHappened)
{
    // Red's swordsman stands at the blue ancient (4 hit points: two blows); red's archer aims at a blue brute,
    // which a blue cleric beside it heals.
    const glm::vec3 ancientPlace(51.5f, 5.0f, 50.0f);
    place(kMelee, 1, glm::vec3(50.0f, 5.0f, 50.0f));
    place(kAncient, 2, ancientPlace);
    place(kRanged, 1, glm::vec3(60.0f, 5.0f, 70.0f));
    unit* brute = place(kBrute, 2, glm::vec3(60.0f, 5.0f, 75.0f));
    // Ten below the 20 of its kind, so that the cleric has something to heal.
    brute->hitPoints = 10;
    place(kCleric, 2, glm::vec3(62.0f, 5.0f, 76.0f));

    const MatchEvents first = frame();
    ASSERT_EQ(first.size(), 4u);
    // A strike is placed at the unit that was struck, while a shot is placed where the archer
    // stands.
    EXPECT_EQ(first[0].where, ancientPlace);
    EXPECT_EQ(first[2].where, glm::vec3(60.0f, 5.0f, 70.0f));

    std::vector<Seen> all = seen(first);
    int frames = 1;
    bool won = false;
    // The limit of 600 frames, ten seconds, ends the test if nobody wins. Events of the winning
    // frame are still appended below, so the sequence includes what came before the victory in it.
    while (!won && frames < 600) {
        const MatchEvents events = frame();
        ++frames;
        for (const MatchEvent& event : events)
            won = won || event.kind == MatchEventKind::Victory;
        const std::vector<Seen> more = seen(events);
        all.insert(all.end(), more.begin(), more.end());
    }

    const std::vector<Seen> expected = {
        {MatchEventKind::Strike, 1, kMelee},  {MatchEventKind::AncientHit, 2, kAncient},
        {MatchEventKind::Shot, 1, kRanged},   {MatchEventKind::Heal, 2, kCleric},
        {MatchEventKind::ShotHitUnit, 1, -1}, {MatchEventKind::Strike, 1, kMelee},
        {MatchEventKind::Death, 2, kAncient}, {MatchEventKind::AncientFell, 2, kAncient},
        {MatchEventKind::Victory, 1, -1},
    };
    // Blows of 3 take the ancient from 4 to 1 and then to -2. The archer rests 2 seconds and the
    // cleric 5, so each acts once before the win at about one second.
    EXPECT_EQ(all, expected);
    // The second blow lands a cooldown after the first.
    EXPECT_NEAR(static_cast<float>(frames) * kFrame, 1.0f + kFrame, 3.0f * kFrame);
}

TEST_F(FrameEvents, EachFrameStartsWithAnEmptyList)
{
    place(kMelee, 1, glm::vec3(50.0f, 5.0f, 50.0f));
    place(kBrute, 2, glm::vec3(51.5f, 5.0f, 50.0f));
    // Either unit would survive one blow, 3 from 10 or 20 hit points, so no death adds a second
    // event.
    EXPECT_EQ(frame().size(), 1u);
    // Resting after the blow: nothing happens, and the blow is not reported again.
    EXPECT_TRUE(frame().empty());
}

TEST_F(FrameEvents, CardsPlayedDeniedAndGodModeSpawnsAreReportedWithTheirKindAndPlace)
{
    world.startMatch();
    // Cards, costs and mana are set after startMatch, so the result does not depend on what it set
    // up.
    world.redHand[0]->kind = kCleric;
    world.redHand[0]->cost = world.cardCosts[kCleric];
    world.blueHand[1]->kind = kRanged;
    world.blueHand[1]->cost = world.cardCosts[kRanged];
    world.redMana = 4;
    world.blueMana = 2;

    MatchEvents events = frame(FirstRedCardCode);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(seen(events)[0], (Seen{MatchEventKind::CardPlayed, 1, kCleric}));
    // The spawn place, before the unit's first step: whole numbers in red's area, on height 0.
    const glm::vec3 spawned = events[0].where;
    EXPECT_EQ(spawned, glm::floor(spawned));
    EXPECT_GE(spawned.x, 60.0f);
    EXPECT_LE(spawned.x, 69.0f);
    EXPECT_GE(spawned.z, 50.0f);
    EXPECT_LE(spawned.z, 59.0f);
    EXPECT_EQ(spawned.y, 0.0f);
    EXPECT_EQ(world.units.back()->kind, kCleric);

    events = frame(FirstBlueCardCode + 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(seen(events)[0], (Seen{MatchEventKind::CardDenied, 2, kRanged}));

    frame(GodModeCode);
    // In god mode the offset from the first card code names the unit kind itself, not a place in
    // the hand.
    events = frame(FirstBlueCardCode + kBrute);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(seen(events)[0], (Seen{MatchEventKind::Spawned, 2, kBrute}));
    EXPECT_EQ(world.units.back()->kind, kBrute);
}

TEST_F(FrameEvents, AUnitStruckAgainAfterFallingDiesOnce)
{
    unit* victim = place(kMelee, 2, glm::vec3(50.0f, 5.0f, 50.0f));
    victim->hitPoints = 1;
    MatchEvents events;
    // The first hit takes 1 to -2 and reports the death; the second still subtracts, giving -5,
    // but adds no event.
    victim->takeHit(3, glm::vec2(1.0f, 0.0f), &events);
    victim->takeHit(3, glm::vec2(1.0f, 0.0f), &events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(seen(events)[0], (Seen{MatchEventKind::Death, 2, kMelee}));
    EXPECT_EQ(victim->hitPoints, -5);
    EXPECT_TRUE(victim->dead);
}

TEST_F(FrameEvents, AShotThatHitsNobodyIsReportedOnceWhenItsFlightEnds)
{
    world.projectiles.push_back(new projectile(glm::vec3(1.0f, 0.0f, 0.0f), 2, 0, 1, projectile::launchSpeed, nullptr,
                                               glm::vec3(10.0f, 5.0f, 10.0f), nullptr, nullptr, nullptr, nullptr));
    int landings = 0;
    // No units are placed, so each event in the loop must come from the shot. The limit is eleven
    // seconds of frames.
    for (int i = 0; i < 11 * 60 && !world.projectiles.empty(); ++i) {
        for (const MatchEvent& event : frame()) {
            EXPECT_EQ(event.kind, MatchEventKind::ShotHitGround);
            EXPECT_EQ(event.team, 1);
            ++landings;
        }
    }
    EXPECT_TRUE(world.projectiles.empty());
    EXPECT_EQ(landings, 1);
}

}  // namespace
