#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/BackfaceCelShader.h"
#include "render/CelShadedGameObject.h"
#include "render/Shaderprogram.h"
#include "render/Texture.h"

// Plays the shipped unit kinds against each other in game time, in the order the world runs a frame.
namespace {

constexpr int ancientKind = 4;
const int cardCosts[4] = {2, 3, 4, 4};
constexpr float kManaPerSecond = 0.5f;

class Battle : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ifstream file(std::string(KELVO_SOURCE_DIR) + "/data/base/unitconfig.txt");
        std::stringstream text;
        text << file.rdbuf();
        UnitConfig config = UnitConfig::parse(text.str());
        ASSERT_TRUE(config.problems.empty());
        std::vector<Model*> models(15, nullptr);
        std::vector<Texture*> textures(12, &texture);
        std::vector<BaseShaderprogram*> shaders = {&lit, &outline};
        for (const UnitConfig::Record& r : config.records) {
            DataProblem problem;
            kinds.push_back(UnitConfig::makeTemplate(r, models, textures, shaders, problem));
            ASSERT_NE(kinds.back(), nullptr) << problem.message();
        }
        ASSERT_EQ(kinds.size(), 5u);
    }

    void TearDown() override
    {
        for (unit* u : spawned) {
            delete u;
        }
        for (projectile* p : fired) {
            delete p;
        }
        for (UnitTemplate* kind : kinds) {
            delete kind->parts;
            delete kind;
        }
    }

    // Units and shots leave their lists but stay alive until the test ends, as another unit may still target them.
    unit* spawn(int kind, int team)
    {
        unit* u = kinds[static_cast<std::size_t>(kind)]->spawn(team);
        spawned.push_back(u);
        units.push_back(u);
        return u;
    }

    unit* place(int kind, int team, glm::vec3 at)
    {
        unit* u = spawn(kind, team);
        u->drawable->setPosition(at);
        return u;
    }

    // One frame of the world's game step; returns the fastest ground speed met before or after movement.
    float step(float dt)
    {
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i]->selectTarget(units);
            if (projectile* p = units[i]->attack(dt)) {
                fired.push_back(p);
                shots.push_back(p);
            }
        }
        for (projectile* p : shots) {
            p->fly(dt);
            p->hitTest(units);
        }
        for (unit* u : units) {
            if (u->dead && u->name == "ancient") {
                winner = u->team == 1 ? 2 : 1;
            }
        }
        units.erase(std::remove_if(units.begin(), units.end(), [](unit* u) { return u->dead; }), units.end());
        shots.erase(std::remove_if(shots.begin(), shots.end(), [](projectile* p) { return p->finished; }), shots.end());
        float fastest = 0.0f;
        for (unit* u : units) {
            fastest = std::max(fastest, glm::length(u->velocity));
            u->move(dt, units, ground, 2.0f);
            u->updatePose();
            fastest = std::max(fastest, glm::length(u->velocity));
        }
        return fastest;
    }

    struct Outcome {
        float seconds = 0.0f;
        int winner = 0;
        float fastest = 0.0f;
    };

    // Both players play their top card as soon as it is affordable; ends when an ancient falls or after 15 minutes.
    Outcome playMatch(unsigned seed, float dt)
    {
        std::srand(seed);
        units.clear();
        shots.clear();
        winner = 0;
        std::vector<int> hands[2];
        float mana[2] = {0.0f, 0.0f};
        for (std::vector<int>& hand : hands) {
            for (int i = 0; i < 4; ++i) {
                hand.push_back(std::rand() % 4);
            }
        }
        place(ancientKind, 1, glm::vec3(70.0f, 0.0f, 40.0f));
        place(ancientKind, 2, glm::vec3(20.0f, 0.0f, 90.0f));
        Outcome outcome;
        while (winner == 0 && outcome.seconds < 900.0f && std::isfinite(outcome.fastest)) {
            for (int side = 0; side < 2; ++side) {
                int kind = hands[side].front();
                if (mana[side] >= cardCosts[kind]) {
                    mana[side] -= cardCosts[kind];
                    spawn(kind, side + 1);
                    hands[side].erase(hands[side].begin());
                    hands[side].push_back(std::rand() % 4);
                }
                mana[side] += kManaPerSecond * dt;
            }
            outcome.fastest = std::max(outcome.fastest, step(dt));
            outcome.seconds += dt;
        }
        outcome.winner = winner;
        return outcome;
    }

    Texture texture;
    Shaderprogram lit;
    BackfaceCelShader outline;
    std::vector<UnitTemplate*> kinds;
    std::vector<unit*> units;
    std::vector<projectile*> shots;
    std::vector<unit*> spawned;
    std::vector<projectile*> fired;
    HeightGrid::Table ground;
    int winner = 0;
};

TEST_F(Battle, SwordsmenMeetAndOneFallsWithinSeconds)
{
    unit* red = place(0, 1, glm::vec3(60.0f, 0.0f, 60.0f));
    unit* blue = place(0, 2, glm::vec3(40.0f, 0.0f, 80.0f));
    const float dt = 1.0f / 60.0f;
    float firstBlow = 0.0f;
    float t = 0.0f;
    while (!red->dead && !blue->dead && t < 60.0f) {
        step(dt);
        t += dt;
        if (firstBlow == 0.0f && (red->hitPoints < red->maxHitPoints || blue->hitPoints < blue->maxHitPoints)) {
            firstBlow = t;
        }
    }
    // About 28 units apart: they meet within seconds and the duel lasts a few more.
    EXPECT_GT(firstBlow, 2.0f);
    EXPECT_LT(firstBlow, 8.0f);
    EXPECT_GT(t - firstBlow, 2.0f);
    EXPECT_LT(t - firstBlow, 10.0f);
}

TEST_F(Battle, MatchesBetweenTwoSpendingPlayersLastMinutes)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        Outcome outcome = playMatch(seed, 1.0f / 30.0f);
        EXPECT_NE(outcome.winner, 0) << "seed " << seed;
        EXPECT_GT(outcome.seconds, 60.0f) << "seed " << seed;
        EXPECT_LT(outcome.seconds, 420.0f) << "seed " << seed;
    }
}

TEST_F(Battle, MatchesStayStableAtTenFramesASecond)
{
    // Drag stays a brake only while |v|^2 * dt < 4: at dt 0.1 no unit may pass about 6.3 units per second,
    // even when a volley of arrows or a brute's blow lands on a running unit.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Outcome outcome = playMatch(seed, 0.1f);
        EXPECT_TRUE(std::isfinite(outcome.fastest)) << "seed " << seed;
        EXPECT_LT(outcome.fastest, 5.0f) << "seed " << seed;
    }
}

// The data-file guide's worked examples give where a unit first acts when it walks at blue's ancient from 30 units
// away; these are measured here with the rules at 60 frames a second, and the guide must give the same figures.
TEST_F(Battle, TheGuidesFiguresOfFirstActionsAreTheRules)
{
    // Where and when a red unit of the kind first acts on blue's ancient, given range and, for a new kind, its record.
    auto firstAction = [this](int kind, float range, float& distance, float& seconds) {
        units.clear();
        shots.clear();
        unit* ancient = place(ancientKind, 2, glm::vec3(20.0f, 0.0f, 90.0f));
        unit* walker = place(kind, 1, glm::vec3(50.0f, 0.0f, 90.0f));
        walker->range = range;
        const float dt = 1.0f / 60.0f;
        distance = 0.0f;
        seconds = 0.0f;
        for (int frame = 0; frame < 60 * 60 && distance == 0.0f; ++frame) {
            const std::size_t before = fired.size();
            const int hitPoints = ancient->hitPoints;
            const glm::vec3 at = walker->position();
            step(dt);
            seconds += dt;
            if (fired.size() > before || ancient->hitPoints < hitPoints)
                distance = glm::length(glm::vec2(at.x - 20.0f, at.z - 90.0f));
        }
    };
    std::ifstream file(std::string(KELVO_SOURCE_DIR) + "/docs/data-files.md");
    std::stringstream text;
    text << file.rdbuf();
    std::string guide = text.str();
    std::replace(guide.begin(), guide.end(), '\n', ' ');
    auto said = [&guide](const std::string& figure) { return guide.find(figure) != std::string::npos; };
    char figure[160] = {};

    float distance = 0.0f;
    float seconds = 0.0f;
    firstAction(1, 10.0f, distance, seconds);
    std::snprintf(figure, sizeof figure,
                  "with range 10 it shoots its first arrow %.2f units from the ancient's centre "
                  "after %.1f seconds",
                  distance, seconds);
    EXPECT_TRUE(said(figure)) << "the guide should say: " << figure;
    firstAction(1, 16.0f, distance, seconds);
    std::snprintf(figure, sizeof figure, "with range 16 it shoots at %.2f units after %.1f seconds", distance, seconds);
    EXPECT_TRUE(said(figure)) << "the guide should say: " << figure;
    firstAction(0, kinds[0]->range, distance, seconds);
    std::snprintf(figure, sizeof figure, "where a Swordsman strikes at %.1f", distance);
    EXPECT_TRUE(said(figure)) << "the guide should say: " << figure;
}

}  // namespace
