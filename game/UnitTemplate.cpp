#include "game/UnitTemplate.h"

#include <cstdlib>

#include <glm/glm.hpp>

#include "game/DesignFacts.h"
#include "game/unit.h"

unit* UnitTemplate::spawn(int team) const
{
    // The first random number decides z, the second x.
    int a = std::rand();
    int b = std::rand();
    glm::vec3 position(0.0f);
    Texture* diffuse = nullptr;
    Texture* specularMap = nullptr;
    if (team == 1) {
        position = glm::vec3(design::redSpawnCorner.x + b % design::spawnSpread, 0.0f,
                             design::redSpawnCorner.y + a % design::spawnSpread);
        diffuse = redTexture;
        specularMap = redSpecular;
    } else {
        position = glm::vec3(design::blueSpawnCorner.x + b % design::spawnSpread, 0.0f,
                             design::blueSpawnCorner.y + a % design::spawnSpread);
        diffuse = blueTexture;
        specularMap = blueSpecular;
    }
    return new unit(team, hitPoints, acceleration, power, range, cooldown, projectileTag, mass, radius, parts, position,
                    shader, outlineShader, diffuse, specularMap, name);
}
