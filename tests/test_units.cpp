/*
 * Checks the rules of a single battle unit: whom it targets, when it strikes, heals or shoots, how
 * it is pushed and slowed, and how its parts are posed. The fixture builds the units, and the
 * tests drive them by hand in the order the rules need: selectTarget sets target and
 * targetDistance, attack turns them into steering and blows, and move or updatePose work from the
 * fields left in the unit. Some tests set sinceAction, velocity or target directly to reach a
 * state without playing up to it. The last test builds its units through a UnitTemplate instead.
 */
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "render/Texture.h"

namespace {

// Tests fill this by position, so reordering the fields silently changes what they set. A short
// list keeps the remaining defaults: Stats{10, 13.5f} sets hit points and acceleration and leaves
// power at 2.
struct Stats {
    int hitPoints = 10;
    float acceleration = 10.0f;
    int power = 2;
    float range = 2.0f;
    float cooldown = 1.0f;
    int mass = 4;
    float radius = 0.5f;
};

// Units live for the whole test; the game never frees them either while others may target them.
class UnitTest : public ::testing::Test {
protected:
    // Every unit from make holds the address of this empty list, so it has to outlive them;
    // TearDown deletes them while the fixture still exists.
    std::vector<Model*> noModels;
    // Left without cells; passed to move by tests that check horizontal motion and not height.
    HeightGrid::Table flat;

    // The returned pointer stays valid until TearDown, even when the list grows, because the list
    // holds pointers and not the units themselves. The fixture keeps ownership, so a test must not
    // delete the unit.
    unit* make(const std::string& name, int team, glm::vec3 position, Stats s = Stats())
    {
        units.emplace_back(new unit(team, s.hitPoints, s.acceleration, s.power, s.range, s.cooldown, 0, s.mass,
                                    s.radius, &noModels, position, nullptr, nullptr, nullptr, nullptr, name));
        return units.back();
    }

    // Units point at each other through target, so they are freed together after the test body,
    // also when an ASSERT ended it early.
    void TearDown() override
    {
        for (unit* u : units) {
            delete u;
        }
    }

    // Owns its entries. The spawn test appends to it directly so that its units are freed here
    // too.
    std::vector<unit*> units;
};

TEST_F(UnitTest, ConstructionStartsRestedAndUntargeted)
{
    unit* u = make("melee", 2, glm::vec3(1.0f, 2.0f, 3.0f), Stats{7, 3.0f, 4, 5.0f, 6.0f, 8, 0.9f});
    EXPECT_EQ(u->name, "melee");
    EXPECT_EQ(u->team, 2);
    EXPECT_EQ(u->hitPoints, 7);
    EXPECT_EQ(u->maxHitPoints, 7);
    // Starting far above the cooldown of 6 lets a new unit act on its first attack call instead of
    // waiting.
    EXPECT_FLOAT_EQ(u->sinceAction, 1000.0f);
    EXPECT_FLOAT_EQ(u->targetDistance, 0.0f);
    EXPECT_EQ(u->target, nullptr);
    EXPECT_FALSE(u->dead);
    EXPECT_EQ(u->steering, glm::vec2(0.0f));
    EXPECT_EQ(u->velocity, glm::vec2(0.0f));
    EXPECT_EQ(u->getDrawable(), u->drawable);
    EXPECT_EQ(u->drawable->position, glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(UnitTest, TargetIsTheNearestEnemyAndTiesGoToTheEarlierInTheList)
{
    unit* self = make("melee", 1, glm::vec3(0.0f));
    unit* friendNear = make("melee", 1, glm::vec3(1.0f, 0.0f, 0.0f));
    unit* first = make("melee", 2, glm::vec3(5.0f, 0.0f, 0.0f));
    unit* second = make("melee", 2, glm::vec3(0.0f, 0.0f, 5.0f));
    // Stands straight above self: the distance is 6 only if height counts. Measured on the ground
    // alone it would be 0, and this unit would win.
    unit* far = make("melee", 2, glm::vec3(0.0f, 6.0f, 0.0f));
    self->selectTarget({self, friendNear, far, first, second});
    EXPECT_EQ(self->target, first);
    EXPECT_FLOAT_EQ(self->targetDistance, 5.0f);

    // Both enemies are 5 away, so swapping the list order swaps the winner. The current target
    // gets no preference.
    self->selectTarget({second, first});
    EXPECT_EQ(self->target, second);
}

TEST_F(UnitTest, WithoutEnemiesTheOldTargetStays)
{
    unit* self = make("melee", 1, glm::vec3(0.0f));
    unit* enemy = make("melee", 2, glm::vec3(3.0f, 0.0f, 4.0f));
    unit* mate = make("melee", 1, glm::vec3(1.0f, 0.0f, 0.0f));
    self->selectTarget({self, enemy});
    ASSERT_EQ(self->target, enemy);
    enemy->dead = true;
    self->selectTarget({self, mate});
    EXPECT_EQ(self->target, enemy);
    // The search restarts from 100000 and finds nobody, so target and targetDistance no longer
    // belong together after this call.
    EXPECT_FLOAT_EQ(self->targetDistance, 100000.0f);
    // A dead target stops the drive and is not struck again.
    self->steering = glm::vec2(1.0f, 1.0f);
    int hitPointsBefore = enemy->hitPoints;
    // At a distance of 100000 a living target would be chased, so the zero steering below comes
    // from the target being dead. The unit is long rested, so the cooldown is not what holds it
    // back.
    EXPECT_EQ(self->attack(0.1f), nullptr);
    EXPECT_EQ(self->steering, glm::vec2(0.0f));
    EXPECT_EQ(enemy->hitPoints, hitPointsBefore);
}

TEST_F(UnitTest, ClericFollowsItsNearestFriendWoundedOrNot)
{
    unit* cleric = make("cleric", 1, glm::vec3(0.0f));
    unit* woundedFar = make("melee", 1, glm::vec3(8.0f, 0.0f, 0.0f));
    unit* healthyNear = make("melee", 1, glm::vec3(0.0f, 0.0f, 2.0f));
    unit* enemy = make("melee", 2, glm::vec3(1.0f, 0.0f, 0.0f));
    woundedFar->hitPoints = 3;
    // The enemy at distance 1 and the cleric itself at distance 0 are both passed over. Of the two
    // friends the healthy one at 2 beats the wounded one at 8.
    cleric->selectTarget({enemy, woundedFar, cleric, healthyNear});
    EXPECT_EQ(cleric->target, healthyNear);
    EXPECT_FLOAT_EQ(cleric->targetDistance, 2.0f);
}

TEST_F(UnitTest, LoneClericKeepsItsTargetOrTakesItselfWhenWounded)
{
    unit* cleric = make("cleric", 1, glm::vec3(0.0f));
    unit* enemy = make("melee", 2, glm::vec3(1.0f, 0.0f, 0.0f));
    cleric->selectTarget({cleric, enemy});
    EXPECT_EQ(cleric->target, nullptr);
    EXPECT_FLOAT_EQ(cleric->targetDistance, 100000.0f);

    // Below its maximum of 10, the cleric becomes its own fallback target, yet the distance keeps
    // the search's start value.
    cleric->hitPoints = 4;
    cleric->selectTarget({cleric, enemy});
    EXPECT_EQ(cleric->target, cleric);
    EXPECT_FLOAT_EQ(cleric->targetDistance, 100000.0f);
    // It neither walks nor heals itself.
    EXPECT_EQ(cleric->attack(0.1f), nullptr);
    EXPECT_EQ(cleric->steering, glm::vec2(0.0f));
    EXPECT_EQ(cleric->hitPoints, 4);
}

TEST_F(UnitTest, ClericHealsUpToTheMaximum)
{
    struct Case {
        int before;
        int after;
    };
    // With power 5, 3 becomes 8, while 9 would become 14 and is capped at the maximum of 10. A
    // patient already at 10 stays there.
    for (Case c : {Case{3, 8}, Case{9, 10}, Case{10, 10}}) {
        unit* cleric = make("cleric", 1, glm::vec3(0.0f), Stats{10, 10.0f, 5, 3.0f, 1.0f, 4, 0.5f});
        // The first value sets both hitPoints and maxHitPoints, so the cap is 10 even after
        // hitPoints is lowered below.
        unit* patient = make("melee", 1, glm::vec3(1.0f, 0.0f, 0.0f), Stats{10});
        patient->hitPoints = c.before;
        cleric->velocity = glm::vec2(0.5f, 0.0f);
        cleric->selectTarget({cleric, patient});
        EXPECT_EQ(cleric->attack(0.1f), nullptr);
        EXPECT_EQ(patient->hitPoints, c.after) << "from " << c.before;
        // Holds for the full patient too: a heal that restores nothing still spends the cooldown.
        EXPECT_FLOAT_EQ(cleric->sinceAction, 0.0f);
        // In reach it brakes against its own motion.
        EXPECT_EQ(cleric->steering, glm::vec2(-0.5f, 0.0f));
    }
}

// Two limits apply: the blow lands within range plus the target's radius, 2 + 1 = 3, but driving
// stops only within the bare range of 2. At 2.5 the attacker does both.
TEST_F(UnitTest, MeleeStrikesFromRangePlusTheTargetRadiusWhileStillClosingIn)
{
    unit* attacker = make("melee", 1, glm::vec3(0.0f), Stats{10, 10.0f, 3, 2.0f, 1.0f, 4, 0.5f});
    unit* enemy = make("melee", 2, glm::vec3(2.5f, 0.0f, 0.0f), Stats{10, 10.0f, 1, 2.0f, 1.0f, 6, 1.0f});
    attacker->selectTarget({attacker, enemy});
    EXPECT_EQ(attacker->attack(0.1f), nullptr);
    EXPECT_EQ(attacker->steering, glm::vec2(2.5f, 0.0f));
    EXPECT_EQ(enemy->hitPoints, 7);
    // The shove is the offset to the target times power over the target's mass: 2.5 * 3 / 6 =
    // 1.25. A heavier target is thrown back less.
    EXPECT_FLOAT_EQ(enemy->velocity.x, 2.5f * 3.0f / 6.0f);
    EXPECT_FLOAT_EQ(enemy->velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(attacker->sinceAction, 0.0f);

    // Rested for less than the cooldown: no second blow.
    EXPECT_EQ(attacker->attack(0.5f), nullptr);
    EXPECT_EQ(enemy->hitPoints, 7);
}

TEST_F(UnitTest, MeleeWithinRangeStopsDriving)
{
    unit* attacker = make("melee", 1, glm::vec3(0.0f), Stats{10, 10.0f, 3, 2.0f, 1.0f, 4, 0.5f});
    unit* enemy = make("melee", 2, glm::vec3(0.0f, 0.0f, 1.5f));
    attacker->selectTarget({attacker, enemy});
    attacker->attack(0.1f);
    EXPECT_EQ(attacker->steering, glm::vec2(0.0f));
}

TEST_F(UnitTest, PowerZeroStillWoundsButDoesNotShove)
{
    unit* attacker = make("melee", 1, glm::vec3(0.0f), Stats{10, 10.0f, 0, 2.0f, 1.0f, 4, 0.5f});
    unit* enemy = make("melee", 2, glm::vec3(1.0f, 0.0f, 0.0f));
    attacker->selectTarget({attacker, enemy});
    attacker->attack(0.1f);
    // A blow takes at least one hit point, 10 to 9, whereas the shove scales with power and
    // vanishes at 0.
    EXPECT_EQ(enemy->hitPoints, 9);
    EXPECT_EQ(enemy->velocity, glm::vec2(0.0f));
}

TEST_F(UnitTest, TheLastHitPointKills)
{
    unit* attacker = make("melee", 1, glm::vec3(0.0f), Stats{10, 10.0f, 1, 2.0f, 1.0f, 4, 0.5f});
    unit* enemy = make("melee", 2, glm::vec3(1.0f, 0.0f, 0.0f));
    enemy->hitPoints = 1;
    attacker->selectTarget({attacker, enemy});
    attacker->attack(0.1f);
    // Reaching exactly 0 is enough to die; the count need not go below it.
    EXPECT_EQ(enemy->hitPoints, 0);
    EXPECT_TRUE(enemy->dead);
}

TEST_F(UnitTest, RangedShootsThenStandsStillForHalfItsCooldownThenBacksOff)
{
    std::vector<Model*> fourModels(4, nullptr);
    unit* archer = make("ranged", 1, glm::vec3(0.0f), Stats{10, 10.0f, 2, 10.0f, 2.0f, 4, 0.5f});
    // Replaces the fixture's empty part list before the shot is made. Nothing is drawn here, so
    // null entries do.
    archer->drawable->parts = &fourModels;
    unit* enemy = make("melee", 2, glm::vec3(3.0f, 0.0f, 0.0f));
    archer->selectTarget({archer, enemy});

    projectile* shot = archer->attack(0.1f);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->team, 1);
    // The enemy at 3 is nearer than half the range of 10, so the archer steers away. Steering is
    // settled before the shot resets the timer; judged afterwards, the archer would count as
    // unrested and stand still.
    EXPECT_EQ(archer->steering, glm::vec2(-3.0f, 0.0f));
    EXPECT_FLOAT_EQ(archer->sinceAction, 0.0f);
    // The shot is handed to the caller, and no world takes it over here, so the test frees it.
    delete shot;

    // The timer reads 0.9, under half the cooldown of 2, so the archer stands. The next call
    // brings it to 1.1: enough to move again, not enough to shoot.
    EXPECT_EQ(archer->attack(0.9f), nullptr);
    EXPECT_EQ(archer->steering, glm::vec2(0.0f));
    EXPECT_EQ(archer->attack(0.2f), nullptr);
    EXPECT_EQ(archer->steering, glm::vec2(-3.0f, 0.0f));
}

TEST_F(UnitTest, RangedClosesInOnlyWhenRestedAndHoldsBetweenHalfAndFullRange)
{
    unit* archer = make("ranged", 1, glm::vec3(0.0f), Stats{10, 10.0f, 2, 10.0f, 2.0f, 4, 0.5f});
    unit* farEnemy = make("melee", 2, glm::vec3(0.0f, 0.0f, 20.0f));
    archer->selectTarget({archer, farEnemy});
    // After the next call the timer is 0.6, still under half the cooldown, so even an enemy at
    // twice the range is not followed. Another 0.5 makes it 1.1 and the archer sets off.
    archer->sinceAction = 0.5f;
    archer->attack(0.1f);
    EXPECT_EQ(archer->steering, glm::vec2(0.0f));
    archer->attack(0.5f);
    EXPECT_EQ(archer->steering, glm::vec2(0.0f, 20.0f));

    unit* midEnemy = make("melee", 2, glm::vec3(0.0f, 0.0f, 7.0f));
    archer->selectTarget({archer, midEnemy});
    // At 7 the enemy is between half range, 5, and full range, 10. The timer reaches 1.1, so the
    // archer is free to move and stands by choice, but it cannot shoot yet.
    archer->sinceAction = 0.5f;
    archer->attack(0.6f);
    EXPECT_EQ(archer->steering, glm::vec2(0.0f));
}

TEST_F(UnitTest, AncientIsNeverSteeredNeverActsButIsShoved)
{
    // Power 5, range 5 and no cooldown would let another kind hit the enemy one unit away, so the
    // untouched hit points below come from the kind itself.
    Stats heavy{100, 10.0f, 5, 5.0f, 0.0f, 50, 3.0f};
    unit* ancient = make("ancient", 1, glm::vec3(10.0f, 0.0f, 10.0f), heavy);
    unit* enemy = make("melee", 2, glm::vec3(11.0f, 0.0f, 10.0f));
    ancient->selectTarget({ancient, enemy});
    EXPECT_EQ(ancient->target, enemy);
    EXPECT_EQ(ancient->attack(0.5f), nullptr);
    EXPECT_EQ(ancient->steering, glm::vec2(0.0f));
    EXPECT_EQ(enemy->hitPoints, 10);
    // The time is still added to the timer, 1000 + 0.5, but no action ever resets it.
    EXPECT_FLOAT_EQ(ancient->sinceAction, 1000.5f);

    ancient->velocity = glm::vec2(1.0f, 0.0f);
    ancient->move(0.1f, {ancient}, flat, 2.0f);
    EXPECT_GT(ancient->position().x, 10.0f);
}

TEST_F(UnitTest, CrowdingPushesOnlyByNeighboursAtLeastAsHeavy)
{
    struct Case {
        int ownMass;
        int neighbourMass;
        float expectedPush;
    };
    // Overlap 0.4 (radii 0.5 + 0.5 at distance 0.6), dt 0.1: full push (1 - 0.6) * 10 * 0.1 = 0.4.
    for (Case c : {Case{4, 2, 0.0f}, Case{4, 4, 0.4f}, Case{4, 10, 0.4f}, Case{3, 4, 0.4f}}) {
        // An ancient with no acceleration does not drive itself, so any velocity it gains comes
        // from the neighbour.
        unit* self = make("ancient", 1, glm::vec3(0.0f), Stats{10, 0.0f, 0, 0.0f, 0.0f, c.ownMass, 0.5f});
        unit* other =
            make("ancient", 2, glm::vec3(0.6f, 0.0f, 0.0f), Stats{10, 0.0f, 0, 0.0f, 0.0f, c.neighbourMass, 0.5f});
        self->move(0.1f, {self, other}, flat, 2.0f);
        // Drag takes half the squared speed times dt, here 0.5 * 0.1 = 0.05. A push of 0.4 leaves
        // 1 - 0.16 * 0.05 = 0.992 of itself, so the speed ends at 0.3968. The push does not grow
        // with the neighbour's mass: 4 and 10 give the same.
        float drag = 1.0f - c.expectedPush * c.expectedPush * 0.05f;
        EXPECT_NEAR(self->velocity.x, -c.expectedPush * drag, 1e-6f) << c.ownMass << " next to " << c.neighbourMass;
        EXPECT_FLOAT_EQ(self->velocity.y, 0.0f);
    }
}

TEST_F(UnitTest, UnitsOnTheSameSpotDoNotPushEachOther)
{
    unit* a = make("ancient", 1, glm::vec3(5.0f, 0.0f, 5.0f));
    // Differs from the other unit in height alone, so the ground offset is zero and gives no
    // direction to push in. Normalising it would yield NaN, which the last check looks for.
    unit* b = make("ancient", 2, glm::vec3(5.0f, 3.0f, 5.0f));
    a->move(0.1f, {a, b}, flat, 2.0f);
    EXPECT_EQ(a->velocity, glm::vec2(0.0f));
    EXPECT_FALSE(std::isnan(a->position().x));
}

// Drag grows with the cube of the speed, so the speed settles where 0.5 * v * v * v equals the
// acceleration of 13.5, which is v = 3. The 20000 steps of a millisecond give it twenty seconds to
// get there.
TEST_F(UnitTest, SteadySpeedIsWhereDriveAndDragBalance)
{
    unit* runner = make("melee", 1, glm::vec3(0.0f), Stats{10, 13.5f});
    for (int step = 0; step < 20000; ++step) {
        runner->steering = glm::vec2(0.0f, 1.0f);
        runner->move(0.001f, {runner}, flat, 2.0f);
    }
    EXPECT_NEAR(runner->velocity.y, 3.0f, 0.02f);
    EXPECT_FLOAT_EQ(runner->velocity.x, 0.0f);
}

TEST_F(UnitTest, MovementFollowsTheGround)
{
    // Two by two cells, gridScale 2: world (0.7, 0.2) lies in row 0, column 1.
    HeightGrid::Table grid = {{0.0f, 0.5f}, {1.0f, 1.0f}};
    unit* walker = make("melee", 1, glm::vec3(0.7f, 99.0f, 0.2f));
    walker->move(0.1f, {walker}, grid, 2.0f);
    // Column 1 of row 0 holds 0.5, giving a height of 5 whatever the starting height of 99.
    // Swapping x and z would read 1.0 and give 20.
    EXPECT_FLOAT_EQ(walker->position().y, 0.5f * 30.0f - 10.0f);
    EXPECT_FLOAT_EQ(walker->position().x, 0.7f);
}

TEST_F(UnitTest, PosesFollowTheHeadingAndTheActionTimer)
{
    struct Case {
        const char* kind;
        float sinceAction;
        glm::vec3 firstOffset;
        glm::vec3 secondOffset;
    };
    // Rest offsets of the hand parts are (0.9, 0.5, 0.2) and (-0.7, 0, 0.6); the target lies along +z (heading 0).
    const Case cases[] = {
        {"melee", 0.1f, glm::vec3(0.9f, 0.5f, 0.3f), glm::vec3(-0.7f, 0.0f, 0.6f)},
        {"melee", 0.5f, glm::vec3(0.9f, 0.5f, 0.2f), glm::vec3(-0.7f, 0.0f, 0.6f)},
        {"ranged", 0.15f, glm::vec3(0.9f, 0.5f, -0.1f), glm::vec3(0.0f, 1.7f, -0.2f)},
        {"ranged", 0.3f, glm::vec3(0.9f, 0.5f, 0.2f), glm::vec3(0.0f, 1.7f, -0.2f)},
        {"cleric", 0.3f, glm::vec3(0.9f, 1.1f, 0.2f), glm::vec3(-0.7f, 0.0f, 0.6f)},
        {"ancient", 0.1f, glm::vec3(0.9f, 0.5f, 0.2f), glm::vec3(-0.7f, 0.0f, 0.6f)},
    };
    // Away from the origin, so the checks also show that the offsets are added to the unit's
    // position.
    glm::vec3 at(10.0f, 1.0f, 20.0f);
    for (const Case& c : cases) {
        unit* u = make(c.kind, 1, at);
        unit* enemy = make("melee", 2, at + glm::vec3(0.0f, 0.0f, 5.0f));
        // Set by hand because selectTarget would never give a cleric an enemy, and every kind
        // needs the same heading here.
        u->target = enemy;
        u->sinceAction = c.sinceAction;
        u->updatePose();
        // Column 3 of a glm matrix is its translation, so this is where the part sits in the
        // world.
        glm::vec3 first(u->drawable->partMatrices[0][3]);
        glm::vec3 second(u->drawable->partMatrices[1][3]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(first[i], at[i] + c.firstOffset[i], 1e-5f) << c.kind << " at " << c.sinceAction;
            EXPECT_NEAR(second[i], at[i] + c.secondOffset[i], 1e-5f) << c.kind << " at " << c.sinceAction;
        }
    }
}

TEST_F(UnitTest, HeadingTurnsTheHandPartsAboutTheBody)
{
    unit* u = make("ancient", 1, glm::vec3(0.0f));
    unit* enemy = make("melee", 2, glm::vec3(4.0f, 0.0f, 0.0f));
    // Without a target the heading keeps its starting value of 0, which faces +z.
    u->updatePose();
    EXPECT_FLOAT_EQ(u->heading, 0.0f);
    u->target = enemy;
    u->updatePose();
    // A target along +x is a quarter turn from +z, hence half of pi.
    EXPECT_NEAR(u->heading, 1.5707963f, 1e-6f);
    // A quarter turn about y takes the rest offset (0.9, 0.5, 0.2) to (0.2, 0.5, -0.9).
    glm::vec3 first(u->drawable->partMatrices[0][3]);
    EXPECT_NEAR(first.x, 0.2f, 1e-5f);
    EXPECT_NEAR(first.y, 0.5f, 1e-5f);
    EXPECT_NEAR(first.z, -0.9f, 1e-5f);
}

TEST_F(UnitTest, MeleeShieldIsAlwaysTurnedAndTheSwordSpinsAfterABlow)
{
    unit* u = make("melee", 1, glm::vec3(0.0f));
    u->sinceAction = 0.05f;
    u->updatePose();
    // Second part: rotation 0.5233334 about y, so its local x axis leans towards -z.
    glm::vec3 shieldX(u->drawable->partMatrices[1][0]);
    EXPECT_NEAR(shieldX.x, std::cos(0.5233334f), 1e-6f);
    EXPECT_NEAR(shieldX.z, -std::sin(0.5233334f), 1e-6f);
    // First part: t / 0.2 * 2 * 3.14 = 1.57 about x, so its local y axis points almost along +z.
    glm::vec3 swordY(u->drawable->partMatrices[0][1]);
    // The pose uses 3.14 for pi, so the cosine is about 0.0008 and not 0. The tolerance is tighter
    // than that, so the expectation has to use 1.57 as well.
    EXPECT_NEAR(swordY.y, std::cos(1.57f), 1e-5f);
    EXPECT_NEAR(swordY.z, std::sin(1.57f), 1e-5f);
}

TEST_F(UnitTest, SpawnPlacesTheKindInItsTeamsAreaWithTheTeamsLooks)
{
    std::vector<Model*> parts(3, nullptr);
    // Compared by address only, so they need no image or GL context.
    Texture textures[4];
    Texture* red = &textures[0];
    Texture* blue = &textures[1];
    Texture* redSpec = &textures[2];
    Texture* blueSpec = &textures[3];
    UnitTemplate kind;
    kind.name = "cleric";
    kind.hitPoints = 16;
    kind.acceleration = 14.0f;
    kind.power = 3;
    kind.range = 3.0f;
    kind.cooldown = 1.0f;
    kind.projectileTag = 5;
    kind.mass = 16;
    kind.radius = 0.7f;
    kind.parts = &parts;
    kind.redTexture = red;
    kind.blueTexture = blue;
    kind.redSpecular = redSpec;
    kind.blueSpecular = blueSpec;

    for (unsigned seed : {1u, 7u, 42u, 1234u, 99999u}) {
        // Seeding twice with the same value lets the test draw the numbers spawn is about to draw.
        // The first decides z and the second x, so an extra or reordered rand call in spawn breaks
        // the checks.
        std::srand(seed);
        int a = std::rand();
        int b = std::rand();
        for (int team : {1, 2}) {
            std::srand(seed);
            units.push_back(kind.spawn(team));
            unit* u = units.back();
            glm::vec3 p = u->position();
            bool isRed = team == 1;
            // The remainder spreads units over ten whole positions: red stands at x 60 to 69 and z
            // 50 to 59, blue at x 30 to 39 and z 80 to 89.
            EXPECT_FLOAT_EQ(p.x, (isRed ? 60.0f : 30.0f) + b % 10);
            EXPECT_FLOAT_EQ(p.y, 0.0f);
            EXPECT_FLOAT_EQ(p.z, (isRed ? 50.0f : 80.0f) + a % 10);
            EXPECT_EQ(u->drawable->diffuse, isRed ? red : blue);
            EXPECT_EQ(u->drawable->specular, isRed ? redSpec : blueSpec);
            EXPECT_EQ(u->team, team);
        }
    }
    unit* u = units.back();
    EXPECT_EQ(u->name, "cleric");
    EXPECT_EQ(u->hitPoints, 16);
    EXPECT_EQ(u->maxHitPoints, 16);
    EXPECT_FLOAT_EQ(u->acceleration, 14.0f);
    EXPECT_EQ(u->power, 3);
    EXPECT_FLOAT_EQ(u->range, 3.0f);
    EXPECT_FLOAT_EQ(u->cooldown, 1.0f);
    EXPECT_EQ(u->projectileTag, 5);
    EXPECT_EQ(u->mass, 16);
    EXPECT_FLOAT_EQ(u->radius, 0.7f);
    EXPECT_EQ(u->drawable->parts, &parts);
    // A spawned unit keeps its own copy of the name, so later changes to the template do not reach
    // it.
    kind.name = "renamed";
    EXPECT_EQ(u->name, "cleric");
}

}  // namespace
