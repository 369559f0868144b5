#pragma once

#include <string>
#include <vector>

class Model;
class UnitTemplate;
class World;

// Armies for the benchmarks: two teams of mixed unit kinds facing each other across the middle of the battlefield,
// close enough to fight within the first second.
class BattleScene {
public:
    // The kinds of the unit configuration file at path with their real statistics but no pictures or programs,
    // for simulation without GL. Every kind shares one parts list of four null models, so archers still shoot.
    // Empty when the file cannot be read.
    static std::vector<UnitTemplate*> kindsWithoutGraphics(const std::string& unitConfigPath);

    // Puts count units into world.units: the two ancients behind their armies and the rest spread over card
    // kinds 0 to 3 (each unit's kind set as a card would), alternating teams, in a list order shuffled by seed. Red stands east of the line x = centreX,
    // blue west of it, both around z = centreZ. Heights come from world.heightGrid.
    static void deploy(World& world, const std::vector<UnitTemplate*>& kinds, int count, unsigned seed,
                       float centreX = 64.0f, float centreZ = 64.0f);

    // Frees every unit and projectile the world holds and empties its lists.
    static void clear(World& world);
};
