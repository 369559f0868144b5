/*
 * Places a new unit of a kind on the ground at a random spot beside its team's spawn corner,
 * dressed in the team's textures; the overload without a generator forwards to the other.
 */
#include "game/UnitTemplate.h"

#include <glm/glm.hpp>

#include "game/DesignFacts.h"
#include "game/RandomSource.h"
#include "game/unit.h"

unit* UnitTemplate::spawn(int team) const
{
    return spawn(team, RandomSource::cLibrary());
}

unit* UnitTemplate::spawn(int team, RandomSource& random) const
{
    // The first random number decides z, the second x.
    int a = random.next();
    // Drawn in its own statement because function arguments have no fixed evaluation order, which
    // could swap x and z for the same random sequence.
    int b = random.next();
    glm::vec3 position(0.0f);
    Texture* diffuse = nullptr;
    Texture* specularMap = nullptr;
    if (team == 1) {
        // The corner's y is used as ground z. With a spread of 10, a draw of 37 adds 7.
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
    // Nothing here keeps the new unit; only the caller holds the returned pointer.
    return new unit(team, hitPoints, acceleration, power, range, cooldown, projectileTag, mass, radius, parts, position,
                    shader, outlineShader, diffuse, specularMap, name);
}
