// Units behave alike whatever the frame rate: on a slow machine a frame may last a quarter of a second or more,
// and the World must still bring fighters together rather than fling them off the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/UnitTemplate.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "tests/support/UnitKinds.h"

namespace {

// The swordsman of the shipped unit kinds: fast enough that long steps overshoot its drag.
UnitTemplate* swordsman(std::vector<Model*>* parts)
{
    UnitTemplate* kind = new UnitTemplate();
    kind->name = "melee";
    kind->hitPoints = 22;
    kind->acceleration = 18.0f;
    kind->power = 4;
    kind->range = 1.8f;
    kind->cooldown = 0.8f;
    kind->mass = 20;
    kind->radius = 0.8f;
    kind->parts = parts;
    return kind;
}

// A base that never moves by itself, like an ancient.
UnitTemplate* post(std::vector<Model*>* parts)
{
    UnitTemplate* kind = swordsman(parts);
    kind->name = "ancient";
    kind->hitPoints = 400;
    kind->mass = 1000000;
    kind->radius = 3.0f;
    return kind;
}

bool finite(const glm::vec3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

float groundDistance(const glm::vec3& a, const glm::vec3& b)
{
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

class WorldFrameRate : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override
    {
        kinds = {swordsman(&parts), post(&parts)};
        world.heightGrid = HeightGrid::Table(256, std::vector<float>(256, 0.5f));
    }

    void TearDown() override
    {
        for (UnitTemplate* kind : kinds)
            delete kind;
    }

    unit* place(int kind, int team, glm::vec3 where) { return placeUnit(world.units, kinds, kind, team, where); }

    // Runs frames of the given length for about the given time; false as soon as a position is not finite.
    bool run(float frame, float seconds)
    {
        const int frames = static_cast<int>(std::lround(seconds / frame));
        for (int i = 0; i < frames; ++i) {
            world.advance(frame);
            for (unit* fighter : world.units)
                if (!finite(fighter->position()))
                    return false;
        }
        return true;
    }

    ScreenSize screen{640, 480};
    World world{&screen, World::NoLoading{}};
    std::vector<Model*> parts{nullptr};
    std::vector<UnitTemplate*> kinds;
};

TEST_P(WorldFrameRate, TwoSwordsmenCloseInAndFight)
{
    const float frame = GetParam();
    unit* red = place(0, 1, glm::vec3(65.0f, 0.0f, 55.0f));
    unit* blue = place(0, 2, glm::vec3(35.0f, 0.0f, 85.0f));
    const float start = groundDistance(red->position(), blue->position());

    // A fallen fighter may be freed by the world once nobody targets it, so only units still listed are looked at.
    auto listed = [this](const unit* fighter) {
        return std::find(world.units.begin(), world.units.end(), fighter) != world.units.end();
    };
    const float reach = red->range + blue->radius + 0.5f;
    float closest = start;
    bool blowsTraded = false;
    const int frames = static_cast<int>(std::lround(12.0f / frame));
    for (int i = 0; i < frames; ++i) {
        world.advance(frame);
        if (!listed(red) || !listed(blue)) {
            // One of them fell: they met and fought.
            closest = 0.0f;
            blowsTraded = true;
            break;
        }
        ASSERT_TRUE(finite(red->position()) && finite(blue->position())) << "after " << (i + 1) * frame << " s";
        closest = std::min(closest, groundDistance(red->position(), blue->position()));
        blowsTraded = red->hitPoints < 22 || blue->hitPoints < 22;
    }
    // Each covers about 3.3 units a second, so within 12 seconds they meet and trade blows.
    EXPECT_LT(closest, reach) << "started " << start << " apart";
    EXPECT_TRUE(blowsTraded);
}

TEST_P(WorldFrameRate, AMarchCoversTheSameGroundAsAtSixtyFramesASecond)
{
    const float frame = GetParam();
    place(1, 2, glm::vec3(20.0f, 0.0f, 90.0f));
    unit* walker = place(0, 1, glm::vec3(70.0f, 0.0f, 40.0f));
    const glm::vec3 from = walker->position();
    ASSERT_TRUE(run(frame, 4.0f));
    const float covered = groundDistance(from, walker->position());

    World reference{&screen, World::NoLoading{}};
    reference.heightGrid = world.heightGrid;
    unit* target = kinds[1]->spawn(2);
    target->getDrawable()->setPosition(glm::vec3(20.0f, 0.0f, 90.0f));
    unit* steady = kinds[0]->spawn(1);
    steady->getDrawable()->setPosition(from);
    reference.units = {target, steady};
    for (int i = 0; i < 240; ++i)
        reference.advance(1.0f / 60.0f);
    const float expected = groundDistance(from, steady->position());

    EXPECT_GT(expected, 10.0f);
    EXPECT_NEAR(covered, expected, 0.1f * expected);
    // Towards the enemy, not away from it.
    EXPECT_LT(groundDistance(walker->position(), glm::vec3(20.0f, 0.0f, 90.0f)),
              groundDistance(from, glm::vec3(20.0f, 0.0f, 90.0f)));
}

// From sixty frames a second down to one; a stalled frame of two seconds too.
INSTANTIATE_TEST_SUITE_P(FrameLengths, WorldFrameRate, ::testing::Values(1.0f / 60.0f, 0.1f, 0.25f, 0.5f, 1.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Frame" + std::to_string(static_cast<int>(std::lround(info.param * 1000.0f))) +
                                 "ms";
                         });

// A process stopped for a while (a closed lid, a debugger) comes back with one huge frame: the battle steps at most
// its budget of slices and drops the rest, so marching units stay finite and still reach and fell the enemy base.
TEST_F(WorldFrameRate, AStalledProcessDropsTheTimeBeyondTheBudget)
{
    unit* base = place(1, 2, glm::vec3(40.0f, 0.0f, 70.0f));
    base->hitPoints = 30;
    unit* walker = place(0, 1, glm::vec3(60.0f, 0.0f, 50.0f));
    const glm::vec3 from = walker->position();
    ASSERT_TRUE(run(1.0f / 60.0f, 0.5f));
    for (float stall : {10.0f, 60.0f, 1.0e6f}) {
        world.advance(stall);
        ASSERT_TRUE(finite(walker->position())) << "after a frame of " << stall << " s";
    }
    // Three frames of at most two seconds each: no further than about 3.3 units a second would take it.
    EXPECT_LT(groundDistance(from, walker->position()), 3.5f * 6.5f);
    bool fell = false;
    for (int i = 0; i < 60 * 60 && !fell; ++i) {
        world.advance(1.0f / 60.0f);
        fell = std::find(world.units.begin(), world.units.end(), base) == world.units.end();
    }
    EXPECT_TRUE(fell) << "the base still stands after a minute of fighting";
}

TEST(WorldFrames, MatchStatesKeepTheirOwnPaceOverLongFrames)
{
    // Mana and the spinning object keep their per-frame rules: a five-second frame grants one point.
    ScreenSize screen{640, 480};
    World world{&screen, World::NoLoading{}};
    world.matchRunning = true;
    world.manaTimer = 0.0f;
    world.advance(5.0f);
    EXPECT_EQ(world.redMana, 1);
    EXPECT_FLOAT_EQ(world.manaTimer, 0.0f);
    EXPECT_NEAR(world.spinPhase, 0.5f, 1e-6f);
}

}  // namespace
