/*
 * Fills a World with two armies and empties it again. kindsWithoutGraphics turns the records of a
 * unit configuration into templates, deploy spawns units from such a list and sets them on the
 * ground, and clear deletes what the World's lists hold. deploy appends to world.units, so units
 * already there stay. A template's index in the list becomes the kind number of its units, so the
 * order of the list matters.
 */
#include "bench/BattleScene.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/glm.hpp>

#include "game/DesignFacts.h"
#include "base/DataText.h"
#include "app/World.h"
#include "game/UnitConfig.h"
#include "game/UnitTemplate.h"
#include "game/projectile.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"
#include "terrain/HeightGrid.h"

namespace {

// Ground between two neighbours of an army: a little more than two bodies, so ranks touch once they close up.
const float kSpacing = 1.6f;
// Both armies stand this far from the middle line at the start.
const float kHalfGap = 2.0f;
// Models in a kind's parts list: body, two hand parts and the projectile.
const int kPartsPerKind = 4;

}  // namespace

std::vector<UnitTemplate*> BattleScene::kindsWithoutGraphics(const std::string& unitConfigPath)
{
    std::vector<UnitTemplate*> kinds;
    std::string text;
    if (!readDataFile(unitConfigPath, text))
        return kinds;
    const UnitConfig config = UnitConfig::parse(text);
    auto* parts = new std::vector<Model*>(kPartsPerKind, nullptr);
    for (const UnitConfig::Record& record : config.records) {
        UnitTemplate* kind = new UnitTemplate();
        UnitConfig::copyStatistics(record, *kind);
        kind->parts = parts;
        kinds.push_back(kind);
    }
    return kinds;
}

void BattleScene::deploy(World& world, const std::vector<UnitTemplate*>& kinds, int count, unsigned seed, float centreX,
                         float centreZ)
{
    // The ancient kind is indexed directly below and two places are kept for the ancients; with
    // less than that the world stays unchanged.
    if (static_cast<int>(kinds.size()) <= World::ancientKind || count < 2)
        return;
    std::mt19937 random(seed);
    const int fighters = count - 2;
    // Rounded up, since red takes the even indices and so gets the odd fighter.
    const int perTeam = (fighters + 1) / 2;
    // A square with kSpacing squared of ground per fighter on average: 200 units leave 99 fighters
    // a team, so the side is about 9.95 * 1.6 = 15.9.
    const float side = std::sqrt(static_cast<float>(std::max(perTeam, 1))) * kSpacing;
    std::uniform_real_distribution<float> depth(0.0f, side);
    std::uniform_real_distribution<float> across(centreZ - side * 0.5f, centreZ + side * 0.5f);

    auto place = [&world](unit* fighter, float x, float z) {
        const float y = HeightGrid::groundHeight(world.heightGrid, world.gridScale, x, z);
        fighter->getDrawable()->setPosition(glm::vec3(x, y, z));
    };

    std::vector<unit*> army;
    for (int i = 0; i < fighters; ++i) {
        const int team = i % 2 == 0 ? design::redTeam : design::blueTeam;
        // Halving i gives a red fighter and the blue one after it the same kind, so the teams'
        // mixes match.
        const int kind = (i / 2) % design::cardKinds;
        unit* fighter = kinds[kind]->spawn(team);
        fighter->kind = kind;
        const float offset = kHalfGap + depth(random);
        place(fighter, team == design::redTeam ? centreX + offset : centreX - offset, across(random));
        army.push_back(fighter);
    }
    // Breaks up the strict red, blue alternation of the spawning; the same generator is used, so
    // the seed fixes places and order together.
    std::shuffle(army.begin(), army.end(), random);

    // Fighters stand at most kHalfGap + side from the middle line, so the ancients are 3 units
    // behind the deepest possible one.
    const float behind = kHalfGap + side + 3.0f;
    unit* redAncient = kinds[World::ancientKind]->spawn(design::redTeam);
    place(redAncient, centreX + behind, centreZ);
    unit* blueAncient = kinds[World::ancientKind]->spawn(design::blueTeam);
    redAncient->kind = World::ancientKind;
    blueAncient->kind = World::ancientKind;
    place(blueAncient, centreX - behind, centreZ);

    world.units.push_back(redAncient);
    world.units.push_back(blueAncient);
    world.units.insert(world.units.end(), army.begin(), army.end());
}

void BattleScene::clear(World& world)
{
    for (unit* fighter : world.units)
        delete fighter;
    for (unit* fallen : world.graveyard)
        delete fallen;
    for (projectile* shot : world.projectiles)
        delete shot;
    world.units.clear();
    world.graveyard.clear();
    world.projectiles.clear();
}
