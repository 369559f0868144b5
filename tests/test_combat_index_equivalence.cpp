// The spatial indexes of a frame (UnitIndex for target selection, UnitGrid for hits and crowding) must give exactly
// what scanning the whole unit list gives: the same targets (ties to the earlier unit), the same distances and the
// same velocity sums to the last bit. Two worlds built alike, one scanning and one indexed, are stepped side by side
// through a table of randomised fights and compared after every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "base/ScreenSize.h"
#include "app/World.h"
#include "game/UnitGrid.h"
#include "game/UnitIndex.h"
#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"

namespace {

struct Kind {
    const char* name;
    int hitPoints;
    float acceleration;
    int power;
    float range;
    float cooldown;
    int mass;
    float radius;
};

// The game's own kinds, and a heavy slow one with an odd radius.
const Kind kKinds[] = {
    {"melee", 22, 18.0f, 4, 1.8f, 0.8f, 20, 0.8f},    {"ranged", 14, 12.0f, 1, 10.0f, 0.4f, 16, 0.7f},
    {"cleric", 16, 14.0f, 3, 3.0f, 1.0f, 16, 0.7f},   {"melee", 40, 10.0f, 7, 2.2f, 1.3f, 30, 1.1f},
    {"ancient", 400, 0.0f, 0, 0.0f, 1.0f, 200, 3.0f}, {"melee", 10, 25.0f, 2, 1.0f, 0.3f, 5, 0.37f},
    {"ranged", 30, 6.0f, 2, 8.0f, 1.0f, 4, 2.6f},
};
const int kKindCount = static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]));
// The defended unit: few of them, far larger than the rest, as in the game.
const int kAncient = 4;
// Large as well but light, so that ordinary units push it about.
const int kGiant = 6;

struct Scene {
    const char* name;
    unsigned seed;
    int units;
    // Side of the square the armies are spread over.
    float spread;
    // Whole-number places, as the game's spawn areas give: many units on the same spot and many equal distances.
    bool wholePlaces;
    // Teams beyond red and blue, and units far off the battlefield.
    bool oddballs;
    int frames;
};

const Scene kScenes[] = {
    {"two units", 1u, 2, 10.0f, false, false, 200},
    {"small skirmish", 2u, 12, 12.0f, false, false, 300},
    {"spawn squares", 3u, 60, 10.0f, true, false, 240},
    {"crowded square", 4u, 150, 8.0f, true, false, 160},
    {"open field", 5u, 200, 80.0f, false, false, 160},
    {"dense melee", 6u, 300, 20.0f, false, false, 120},
    {"odd teams and strays", 7u, 120, 30.0f, false, true, 200},
    {"whole places with strays", 8u, 180, 14.0f, true, true, 160},
    {"wide army", 9u, 400, 60.0f, false, false, 90},
    {"lone clerics", 10u, 40, 50.0f, true, true, 200},
    {"giants in the crowd", 11u, 250, 16.0f, false, false, 150},
    {"giants on whole places", 12u, 200, 12.0f, true, false, 150},
};

std::vector<UnitTemplate*> makeKinds()
{
    static std::vector<Model*> parts(4, nullptr);
    std::vector<UnitTemplate*> kinds;
    for (const Kind& k : kKinds) {
        UnitTemplate* kind = new UnitTemplate();
        kind->name = k.name;
        kind->hitPoints = k.hitPoints;
        kind->acceleration = k.acceleration;
        kind->power = k.power;
        kind->range = k.range;
        kind->cooldown = k.cooldown;
        kind->mass = k.mass;
        kind->radius = k.radius;
        kind->parts = &parts;
        kinds.push_back(kind);
    }
    return kinds;
}

HeightGrid::Table randomGround(std::mt19937& random)
{
    std::uniform_real_distribution<float> height(0.0f, 1.0f);
    HeightGrid::Table table(256, std::vector<float>(256, 0.0f));
    for (auto& row : table)
        for (float& h : row)
            h = height(random);
    return table;
}

// One unit as both worlds get it.
struct Placement {
    int kind = 0;
    int team = 1;
    glm::vec3 position = glm::vec3(0.0f);
    int wounds = 0;
    float sinceAction = 1000.0f;
};

std::vector<Placement> placements(const Scene& scene, std::mt19937& random)
{
    std::uniform_real_distribution<float> spot(0.0f, scene.spread);
    std::uniform_int_distribution<int> place(0, static_cast<int>(scene.spread));
    std::uniform_int_distribution<int> kind(0, kKindCount - 3);
    std::uniform_int_distribution<int> coin(0, 3);
    std::uniform_real_distribution<float> rest(0.0f, 2.0f);
    std::vector<Placement> list;
    for (int i = 0; i < scene.units; ++i) {
        Placement p;
        p.kind = kind(random);
        if (p.kind >= kAncient)
            p.kind += 1;
        // One ancient per team among the first units, wherever the army stands, and more among the oddballs.
        if (i < 2 || (scene.oddballs && i % 37 == 5))
            p.kind = kAncient;
        else if (i % 23 == 7)
            p.kind = kGiant;
        p.team = i % 2 == 0 ? 1 : 2;
        if (scene.oddballs && coin(random) == 0)
            p.team = 3 + coin(random);
        const float baseX = p.team == 1 ? 40.0f : 40.0f + scene.spread * 0.6f;
        const float baseZ = 40.0f;
        if (scene.wholePlaces)
            p.position =
                glm::vec3(baseX + static_cast<float>(place(random)), 0.0f, baseZ + static_cast<float>(place(random)));
        else
            p.position = glm::vec3(baseX + spot(random), 0.0f, baseZ + spot(random));
        p.wounds = coin(random) == 0 ? coin(random) + 1 : 0;
        p.sinceAction = coin(random) == 0 ? rest(random) : 1000.0f;
        list.push_back(p);
    }
    if (scene.oddballs) {
        // Far off the field: outside any box the indexes would draw around the armies.
        Placement far;
        far.kind = 0;
        far.team = 2;
        far.position = glm::vec3(5000.0f, 0.0f, -3000.0f);
        list.push_back(far);
        Placement below = far;
        below.team = 1;
        below.kind = 2;
        below.position = glm::vec3(-700.0f, 0.0f, 90000.0f);
        list.push_back(below);
    }
    return list;
}

struct Battle {
    ScreenSize screen = ScreenSize(1280, 720);
    World world = World(&screen, World::NoLoading{});
    // Every unit ever placed, in placement order, to name targets across the two worlds.
    std::map<const unit*, int> ids;

    Battle(const std::vector<UnitTemplate*>& kinds, const std::vector<Placement>& list, const HeightGrid::Table& ground,
           bool plain)
    {
        world.heightGrid = ground;
        world.plainScan = plain;
        // Every army, however small, goes through the indexes.
        world.indexedFrom = 0;
        world.matchRunning = true;
        for (const Placement& p : list) {
            unit* u = kinds[static_cast<size_t>(p.kind)]->spawn(p.team);
            u->getDrawable()->setPosition(p.position);
            u->hitPoints -= p.wounds;
            u->sinceAction = p.sinceAction;
            ids[u] = static_cast<int>(ids.size());
            world.units.push_back(u);
        }
    }

    ~Battle()
    {
        for (unit* u : world.units)
            delete u;
        for (unit* u : world.graveyard)
            delete u;
        for (projectile* shot : world.projectiles)
            delete shot;
    }

    int idOf(const unit* u) const
    {
        if (u == nullptr)
            return -1;
        const auto found = ids.find(u);
        return found == ids.end() ? -2 : found->second;
    }
};

uint32_t bits(float value)
{
    uint32_t b = 0;
    std::memcpy(&b, &value, sizeof(b));
    return b;
}

// Exact comparison of everything the frame's steps write; the first difference is reported with its place.
void expectSame(const Battle& plain, const Battle& indexed, const std::string& where)
{
    const World& a = plain.world;
    const World& b = indexed.world;
    ASSERT_EQ(a.units.size(), b.units.size()) << where;
    for (size_t i = 0; i < a.units.size(); ++i) {
        const unit& u = *a.units[i];
        const unit& v = *b.units[i];
        const std::string at = where + ", unit " + std::to_string(i) + " (" + u.name + ")";
        ASSERT_EQ(plain.idOf(&u), indexed.idOf(&v)) << at;
        ASSERT_EQ(plain.idOf(u.target), indexed.idOf(v.target)) << at << ": target";
        ASSERT_EQ(bits(u.targetDistance), bits(v.targetDistance)) << at << ": target distance";
        ASSERT_EQ(bits(u.velocity.x), bits(v.velocity.x)) << at << ": velocity x";
        ASSERT_EQ(bits(u.velocity.y), bits(v.velocity.y)) << at << ": velocity z";
        ASSERT_EQ(bits(u.steering.x), bits(v.steering.x)) << at << ": steering x";
        ASSERT_EQ(bits(u.steering.y), bits(v.steering.y)) << at << ": steering z";
        const glm::vec3 p = u.position();
        const glm::vec3 q = v.position();
        ASSERT_EQ(bits(p.x), bits(q.x)) << at << ": x";
        ASSERT_EQ(bits(p.y), bits(q.y)) << at << ": y";
        ASSERT_EQ(bits(p.z), bits(q.z)) << at << ": z";
        ASSERT_EQ(bits(u.heading), bits(v.heading)) << at << ": heading";
        ASSERT_EQ(bits(u.sinceAction), bits(v.sinceAction)) << at << ": time since action";
        ASSERT_EQ(u.hitPoints, v.hitPoints) << at << ": hit points";
        ASSERT_EQ(u.dead, v.dead) << at << ": dead";
    }
    ASSERT_EQ(a.graveyard.size(), b.graveyard.size()) << where;
    ASSERT_EQ(a.projectiles.size(), b.projectiles.size()) << where;
    for (size_t i = 0; i < a.projectiles.size(); ++i) {
        const projectile& s = *a.projectiles[i];
        const projectile& t = *b.projectiles[i];
        const std::string at = where + ", projectile " + std::to_string(i);
        const glm::vec3 p = s.position();
        const glm::vec3 q = t.position();
        ASSERT_EQ(bits(p.x), bits(q.x)) << at;
        ASSERT_EQ(bits(p.y), bits(q.y)) << at;
        ASSERT_EQ(bits(p.z), bits(q.z)) << at;
        ASSERT_EQ(bits(s.velocity.x), bits(t.velocity.x)) << at;
        ASSERT_EQ(bits(s.velocity.y), bits(t.velocity.y)) << at;
        ASSERT_EQ(bits(s.velocity.z), bits(t.velocity.z)) << at;
        ASSERT_EQ(bits(s.age), bits(t.age)) << at;
        ASSERT_EQ(s.finished, t.finished) << at;
        ASSERT_EQ(s.team, t.team) << at;
    }
}

void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

class CombatIndexEquivalence : public ::testing::TestWithParam<Scene> {};

TEST_P(CombatIndexEquivalence, IndexedFramesEqualWholeListFrames)
{
    const Scene& scene = GetParam();
    std::mt19937 random(scene.seed);
    const std::vector<UnitTemplate*> kinds = makeKinds();
    const HeightGrid::Table ground = randomGround(random);
    const std::vector<Placement> list = placements(scene, random);
    Battle plain(kinds, list, ground, true);
    Battle indexed(kinds, list, ground, false);
    expectSame(plain, indexed, "before the first frame");

    std::uniform_real_distribution<float> frameTime(0.004f, 0.05f);
    bool anyShot = false;
    for (int frame = 0; frame < scene.frames; ++frame) {
        const float dt = frame % 3 == 0 ? 1.0f / 60.0f : frameTime(random);
        plain.world.advance(dt);
        indexed.world.advance(dt);
        anyShot = anyShot || !plain.world.projectiles.empty();
        expectSame(plain, indexed, std::string(scene.name) + ", frame " + std::to_string(frame));
        if (HasFatalFailure())
            return;
    }
    // Every fight but the smallest sees ranged units shoot, so hits through the grid are compared too.
    if (scene.units >= 40)
        EXPECT_TRUE(anyShot) << scene.name;
    for (UnitTemplate* kind : kinds)
        delete kind;
}

INSTANTIATE_TEST_SUITE_P(RandomisedFights, CombatIndexEquivalence, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Positions no frame would produce (not finite) and exact ties, asked of the index directly.
TEST(UnitIndexShortlist, GivesTheWholeListChoiceForTiesAndPositionsThatAreNoNumbers)
{
    const std::vector<UnitTemplate*> kinds = makeKinds();
    std::mt19937 random(99u);
    std::uniform_int_distribution<int> coordinate(-3, 3);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> team(1, 3);
    std::uniform_int_distribution<int> oddity(0, 19);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (int round = 0; round < 200; ++round) {
        std::vector<unit*> units;
        const int count = 1 + round % 40;
        for (int i = 0; i < count; ++i) {
            unit* u = kinds[static_cast<size_t>(kind(random))]->spawn(team(random));
            glm::vec3 p(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random) % 2),
                        static_cast<float>(coordinate(random)));
            const int odd = oddity(random);
            if (odd == 0)
                p.x = nan;
            else if (odd == 1)
                p.z = inf;
            else if (odd == 2)
                p.y = -inf;
            u->getDrawable()->setPosition(p);
            if (oddity(random) < 5)
                u->hitPoints -= 1;
            units.push_back(u);
        }
        UnitIndex index;
        index.build(units);
        std::vector<unit*> shortlist;
        for (unit* self : units) {
            unit* before = units[static_cast<size_t>(round) % units.size()];
            self->target = before;
            self->selectTarget(units);
            unit* wholeTarget = self->target;
            const uint32_t wholeDistance = bits(self->targetDistance);

            self->target = before;
            if (!index.shortlist(*self, shortlist))
                shortlist = units;
            self->selectTarget(shortlist);
            EXPECT_EQ(self->target, wholeTarget) << "round " << round;
            EXPECT_EQ(bits(self->targetDistance), wholeDistance) << "round " << round;
        }
        for (unit* u : units)
            delete u;
    }
    for (UnitTemplate* k : kinds)
        delete k;
}

}  // namespace
