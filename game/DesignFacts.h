#pragma once

#include <glm/glm.hpp>

// Numbers of the game's design that other programs build on as well: the data generator (tools/datagen) shapes the
// models, the card pictures and the terrain around them, and the tools and benchmarks look at the battlefield the
// way the game does. Each is written here once and everyone includes it. Free of GL.
namespace design {

// Where a unit's first and second hand pieces sit on its body at rest, in the body's model space.
constexpr glm::vec3 partOffsets[2] = {glm::vec3(0.9f, 0.5f, 0.2f), glm::vec3(-0.7f, 0.0f, 0.6f)};
// A melee unit holds its second piece (shield or buckler) turned this far about the vertical axis, in radians.
constexpr float meleeShieldAngle = 0.5233334f;
// A ranged unit carries its second piece (the quiver) this far from where a second piece sits.
constexpr glm::vec3 quiverDisplacement(0.7f, 1.7f, -0.8f);

// The team numbers that units, cards, events and recordings carry.
constexpr int redTeam = 1;
constexpr int blueTeam = 2;

// Kinds of cards a hand is dealt from (the first unit kinds of the unit file), and the unit kind each team defends.
constexpr int cardKinds = 4;
constexpr int ancientKind = 4;

// Where each team's ancient stands, world x and z (the ground gives y).
constexpr glm::vec2 redAncientPlace(70.0f, 40.0f);
constexpr glm::vec2 blueAncientPlace(20.0f, 90.0f);

// Each team's spawn area: spawnSpread by spawnSpread whole-number places from its corner, world x and z.
constexpr glm::vec2 redSpawnCorner(60.0f, 50.0f);
constexpr glm::vec2 blueSpawnCorner(30.0f, 80.0f);
constexpr int spawnSpread = 10;

// The overview X jumps to: an eye above the red side looking along +x (the camera's yaw), pitched down by this many
// radians.
constexpr glm::vec3 overviewEye(21.0f, 38.0f, 44.0f);
constexpr float overviewYaw = 7.85f;
constexpr float overviewPitch = -0.488f;

// Mana a card costs, by card kind: swordsman (melee), archer (ranged), cleric, brute.
constexpr int cardCosts[cardKinds] = {2, 3, 4, 4};

}  // namespace design
