#include "game/UnitTemplate.h"

#include <cstdlib>

#include <glm/glm.hpp>

#include "game/unit.h"

namespace {
// Spawn areas: a 10 by 10 square of whole-number places per team.
constexpr float redSpawnX = 60.0f;
constexpr float redSpawnZ = 50.0f;
constexpr float blueSpawnX = 30.0f;
constexpr float blueSpawnZ = 80.0f;
constexpr int spawnSpread = 10;
}  // namespace

unit* UnitTemplate::spawn(int team) const
{
    // The first random number decides z, the second x.
    int a = std::rand();
    int b = std::rand();
    glm::vec3 position(0.0f);
    Texture* diffuse = nullptr;
    Texture* specularMap = nullptr;
    if (team == 1) {
        position = glm::vec3(redSpawnX + b % spawnSpread, 0.0f, redSpawnZ + a % spawnSpread);
        diffuse = redTexture;
        specularMap = redSpecular;
    } else {
        position = glm::vec3(blueSpawnX + b % spawnSpread, 0.0f, blueSpawnZ + a % spawnSpread);
        diffuse = blueTexture;
        specularMap = blueSpecular;
    }
    return new unit(team, hitPoints, acceleration, power, range, cooldown, projectileTag, mass, radius, parts, position,
                    shader, outlineShader, diffuse, specularMap, name);
}
