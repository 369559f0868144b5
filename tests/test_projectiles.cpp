/*
 * Builds projectiles and units directly and checks how a shot is launched, how one time step moves
 * it, when it ends and what a hit does to the units it is tested against. The fixture's helpers
 * create both kinds of object on the heap and keep them in two lists, which TearDown empties of
 * their objects after each test. Shots made by projectile::launch join the same list by hand.
 * Expected values are worked out from a launch speed of 10, an upward boost of 3 and a fall of 4
 * per second squared.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "game/projectile.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "render/Texture.h"

namespace {

// An infinity or NaN in one entry is enough to fail; glm indexes the column first, then the row.
bool finite(const glm::mat4& m)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) {
                return false;
            }
        }
    }
    return true;
}

class ProjectileTest : public ::testing::Test {
protected:
    // Stays empty, and its address goes to each shot and unit the helpers make, so it has to live
    // as long as they do.
    std::vector<Model*> noModels;

    // The fixed arguments are the tag 7 and the speed 10; the fixture keeps ownership of the shot,
    // so a test must not delete it.
    projectile* shoot(glm::vec3 direction, glm::vec3 from = glm::vec3(0.0f), int power = 2, int team = 1)
    {
        shots.push_back(
            new projectile(direction, power, 7, team, 10.0f, &noModels, from, nullptr, nullptr, nullptr, nullptr));
        return shots.back();
    }

    // Defaults give a unit of radius 1 that neither a power 2 nor a power 3 hit can kill, since it
    // starts with 10 hit points.
    unit* target(int team, glm::vec3 position, float radius = 1.0f, int mass = 4, int hitPoints = 10)
    {
        units.push_back(new unit(team, hitPoints, 1.0f, 1, 1.0f, 1.0f, 0, mass, radius, &noModels, position, nullptr,
                                 nullptr, nullptr, nullptr, "melee"));
        return units.back();
    }

    void TearDown() override
    {
        for (projectile* p : shots) {
            delete p;
        }
        for (unit* u : units) {
            delete u;
        }
    }

    std::vector<projectile*> shots;
    std::vector<unit*> units;
};

// The direction (3, 0, 4) has length 5, so at speed 10 it becomes (6, 0, 8), and the boost then
// adds 3 to y.
TEST_F(ProjectileTest, LaunchesAtTheGivenSpeedWithAnUpwardBoost)
{
    projectile* p = shoot(glm::vec3(3.0f, 0.0f, 4.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(p->velocity.x, 6.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, 3.0f);
    EXPECT_FLOAT_EQ(p->velocity.z, 8.0f);
    EXPECT_EQ(p->power, 2);
    EXPECT_EQ(p->projectileTag, 7);
    EXPECT_EQ(p->team, 1);
    EXPECT_FLOAT_EQ(p->age, 0.0f);
    EXPECT_FALSE(p->finished);
    EXPECT_EQ(p->getDrawable()->position, glm::vec3(1.0f, 2.0f, 3.0f));
}

// Velocity changes before position does: y speed falls from 3 to 1 in half a second, and the
// height rises by the new speed, 2 + 1 * 0.5 = 2.5. Using the old speed would give 3.5.
TEST_F(ProjectileTest, OneFlightStepFallsAndMoves)
{
    projectile* p = shoot(glm::vec3(3.0f, 0.0f, 4.0f), glm::vec3(1.0f, 2.0f, 3.0f));
    p->fly(0.5f);
    EXPECT_FLOAT_EQ(p->velocity.x, 6.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, 1.0f);
    EXPECT_FLOAT_EQ(p->velocity.z, 8.0f);
    glm::vec3 at = p->position();
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 2.5f);
    EXPECT_FLOAT_EQ(at.z, 7.0f);
    EXPECT_FLOAT_EQ(p->age, 0.5f);
}

TEST_F(ProjectileTest, ModelTipsAlongTheFlightWithoutAccumulating)
{
    // Scaled to speed 10, the slope of -0.3 gives about -2.87 in y, which nearly cancels the boost
    // of 3 and leaves the flight almost level.
    projectile* p = shoot(glm::vec3(1.0f, -0.3f, 0.0f));
    p->fly(0.01f);
    glm::mat4 once = p->drawable->model;
    // Flying along +x, the model's up axis is tipped by 1.57 rad towards +x.
    glm::vec3 up(once * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(up.x, std::sin(1.57f), 1e-5f);
    EXPECT_NEAR(up.y, std::cos(1.57f), 1e-5f);
    EXPECT_NEAR(up.z, 0.0f, 1e-5f);
    glm::vec3 at(once[3]);
    EXPECT_NEAR(glm::length(at - p->position()), 0.0f, 1e-6f);

    // A second step must give the same tilt; a rotation applied on top of the previous matrix
    // would double it.
    p->fly(0.01f);
    glm::vec3 upAgain(p->drawable->model * glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(upAgain.x, std::sin(1.57f), 1e-5f);
}

// The age is compared before the step is added to it: a shot aged 10.0 ends the step at 10.1 and
// is still unfinished, while one aged 10.2 finishes.
TEST_F(ProjectileTest, FinishesOnlyOnceOlderThanTenSeconds)
{
    struct Case {
        float age;
        bool finished;
    };
    for (Case c : {Case{10.0f, false}, Case{10.2f, true}}) {
        projectile* p = shoot(glm::vec3(1.0f, 0.0f, 0.0f));
        p->age = c.age;
        glm::vec3 before = p->position();
        p->fly(0.1f);
        EXPECT_EQ(p->finished, c.finished) << "age " << c.age;
        // The step still runs.
        EXPECT_NE(p->position(), before);
        EXPECT_FLOAT_EQ(p->age, c.age + 0.1f);
    }
}

TEST_F(ProjectileTest, HitsWhenStrictlyInsideTheRadiusIgnoringHeight)
{
    struct Case {
        float distance;
        bool hit;
    };
    for (Case c : {Case{0.9f, true}, Case{1.0f, false}}) {
        // The shot hangs 50 above the unit, so a distance that counted height would miss in both
        // cases.
        projectile* p = shoot(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 50.0f, 0.0f));
        unit* enemy = target(2, glm::vec3(c.distance, 0.0f, 0.0f), 1.0f);
        p->hitTest({enemy});
        EXPECT_EQ(p->finished, c.hit) << "at " << c.distance;
        EXPECT_EQ(enemy->hitPoints, c.hit ? 8 : 10) << "at " << c.distance;
    }
}

// The shove is horizontal velocity times power over mass: 6 * 2 / 4 = 3 and 8 * 2 / 4 = 4. A
// unit's velocity has two components, so its y holds the motion along world z. Power 2 also takes
// the last 2 hit points.
TEST_F(ProjectileTest, HitShovesAlongTheHorizontalFlightAndKills)
{
    projectile* p = shoot(glm::vec3(3.0f, 0.0f, 4.0f), glm::vec3(0.0f), 2);
    unit* enemy = target(2, glm::vec3(0.2f, 0.0f, 0.0f), 1.0f, 4, 2);
    p->hitTest({enemy});
    EXPECT_FLOAT_EQ(enemy->velocity.x, 6.0f * 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(enemy->velocity.y, 8.0f * 2.0f / 4.0f);
    EXPECT_EQ(enemy->hitPoints, 0);
    EXPECT_TRUE(enemy->dead);
}

// A hit costs at least one hit point, 10 to 9 here, while the shove scales with power and so comes
// out as zero.
TEST_F(ProjectileTest, PowerZeroStillWoundsButDoesNotShove)
{
    projectile* p = shoot(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f), 0);
    unit* enemy = target(2, glm::vec3(0.0f));
    p->hitTest({enemy});
    EXPECT_EQ(enemy->hitPoints, 9);
    EXPECT_EQ(enemy->velocity, glm::vec2(0.0f));
}

// Finishing on the first enemy does not end the pass over the list: both enemies in reach lose 3
// from the same call.
TEST_F(ProjectileTest, HitsEveryOverlappingEnemyButNoFriend)
{
    projectile* p = shoot(glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f), 3, 1);
    unit* mate = target(1, glm::vec3(0.0f));
    unit* first = target(2, glm::vec3(0.3f, 0.0f, 0.0f));
    unit* second = target(2, glm::vec3(0.0f, 0.0f, -0.3f));
    unit* away = target(2, glm::vec3(5.0f, 0.0f, 0.0f));
    p->hitTest({mate, first, second, away});
    EXPECT_EQ(mate->hitPoints, 10);
    EXPECT_EQ(first->hitPoints, 7);
    EXPECT_EQ(second->hitPoints, 7);
    EXPECT_EQ(away->hitPoints, 10);
    EXPECT_TRUE(p->finished);
}

// A zero direction cannot be normalized, so straight up stands in for it: 10 plus the boost of 3
// gives 13.
TEST_F(ProjectileTest, ATargetOnTheShootersSpotGivesAShotStraightUpWithoutNaN)
{
    projectile* p = shoot(glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(p->velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, 13.0f);
    EXPECT_FLOAT_EQ(p->velocity.z, 0.0f);
    // Ten half-second steps take the y speed from 13 to -7, so the model matrix is checked both
    // rising and falling, with no horizontal motion to take a heading from.
    for (int step = 0; step < 10; ++step) {
        p->fly(0.5f);
        ASSERT_TRUE(finite(p->drawable->model)) << "step " << step;
    }
    EXPECT_LT(p->velocity.y, 0.0f);
}

TEST_F(ProjectileTest, ArcherLaunchCarriesItsKindsFourthModelTowardsTheTarget)
{
    // Only the pointer is compared; the model itself is never touched.
    int marker = 0;
    Model* arrow = reinterpret_cast<Model*>(&marker);
    std::vector<Model*> parts = {nullptr, nullptr, nullptr, arrow};
    Texture diffuse;
    Texture specular;
    unit archer(2, 10, 1.0f, 4, 10.0f, 1.0f, 9, 3, 0.5f, &parts, glm::vec3(1.0f, 0.0f, 1.0f), nullptr, nullptr,
                &diffuse, &specular, "ranged");
    // The offset from archer to target is (6, 8, 0), of length 10, so at speed 10 the velocity
    // equals the offset before the boost.
    unit* enemy = target(1, glm::vec3(7.0f, 8.0f, 1.0f));
    archer.target = enemy;
    projectile* p = projectile::launch(archer);
    // Listed before the first assertion, so that TearDown deletes the shot even when an ASSERT
    // ends the test early.
    shots.push_back(p);
    ASSERT_NE(p->drawable->parts, nullptr);
    ASSERT_EQ(p->drawable->parts->size(), 1u);
    EXPECT_EQ((*p->drawable->parts)[0], arrow);
    // The shot is deleted in TearDown, after the local parts vector is gone, so it must not point
    // into the archer's list.
    EXPECT_NE(p->drawable->parts, &parts);
    // The shot frees its own list.
    EXPECT_EQ(p->ownModels, p->drawable->parts);
    EXPECT_FLOAT_EQ(p->velocity.x, 6.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, 8.0f + 3.0f);
    EXPECT_FLOAT_EQ(p->velocity.z, 0.0f);
    EXPECT_EQ(p->position(), glm::vec3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(p->team, 2);
    EXPECT_EQ(p->power, 4);
    EXPECT_EQ(p->projectileTag, 9);
    EXPECT_EQ(p->drawable->diffuse, &diffuse);
    EXPECT_EQ(p->drawable->specular, &specular);
}

// With two models there is no fourth to carry; the shot gets an empty list rather than a null one.
TEST_F(ProjectileTest, AKindWithoutAProjectileModelStillShootsUnseen)
{
    std::vector<Model*> parts = {nullptr, nullptr};
    unit archer(2, 10, 1.0f, 4, 10.0f, 1.0f, 0, 3, 0.5f, &parts, glm::vec3(0.0f), nullptr, nullptr, nullptr, nullptr,
                "ranged");
    archer.target = target(1, glm::vec3(3.0f, 0.0f, 0.0f));
    projectile* p = projectile::launch(archer);
    shots.push_back(p);
    ASSERT_NE(p->drawable->parts, nullptr);
    EXPECT_TRUE(p->drawable->parts->empty());
}

}  // namespace
