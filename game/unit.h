#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/LogicObject.h"
#include "game/MatchEvent.h"
#include "terrain/HeightGrid.h"

class BackfaceCelShader;
class Model;
class Shaderprogram;
class Texture;
class projectile;

// One fighter on the field. Its kind name picks the behaviour: "melee", "ranged", "cleric"; any other kind never acts.
// Ground-plane vectors (steering, velocity) hold world x in .x and world z in .y.
class unit : public LogicObject {
public:
    // targetDistance when target selection found no candidate; only candidates nearer than this are chosen.
    static constexpr float noTargetDistance = 100000.0f;
    // The kind names the rules give a behaviour: the three that act and the ancient each team defends.
    static constexpr const char* behaviourNames[] = {"melee", "ranged", "cleric", "ancient"};

    std::string name;
    // Owned; its position is the unit's position.
    CelShadedGameObject* drawable = nullptr;
    int team = 0;
    float heading = 0.0f;
    glm::vec2 steering = glm::vec2(0.0f);
    glm::vec2 velocity = glm::vec2(0.0f);
    // Never cleared once chosen; may point to a unit that has died and left the list.
    unit* target = nullptr;
    float targetDistance = 0.0f;
    bool dead = false;
    int hitPoints = 0;
    int maxHitPoints = 0;
    float acceleration = 0.0f;
    int power = 0;
    float range = 0.0f;
    float cooldown = 0.0f;
    float sinceAction = 1000.0f;
    int projectileTag = 0;
    int mass = 1;
    float radius = 0.0f;
    // Index of the unit's kind among the unit templates, set by whoever deploys it; -1 when not known.
    int kind = -1;

    unit(int team, int hitPoints, float acceleration, int power, float range, float cooldown, int projectileTag,
         int mass, float radius, std::vector<Model*>* parts, glm::vec3 position, Shaderprogram* shader,
         BackfaceCelShader* outlineShader, Texture* diffuse, Texture* specular, const std::string& name);
    // Frees the drawable; the world keeps removed units alive while another unit may still target them.
    ~unit() override;
    unit(const unit&) = delete;
    unit& operator=(const unit&) = delete;

    CelShadedGameObject* getDrawable() override;
    glm::vec3 position() const;
    // A cleric chooses among its friends; every other kind among its enemies.
    bool choosesFriends() const;

    // Nearest enemy (a cleric: nearest friend); ties go to the earlier unit in the list.
    void selectTarget(const std::vector<unit*>& units);
    // Steers and, when in reach and rested, strikes, shoots or heals, reporting the action (and what the blow did) to
    // events when given. Returns a new projectile or null.
    projectile* attack(float dt, MatchEvents* events = nullptr);
    // A blow or a shot: max(power, 1) hit points lost, a shove of direction * power / mass, death below 1 hit point.
    // Reports a death, and an ancient hit or fallen, to events when given.
    void takeHit(int power, glm::vec2 direction, MatchEvents* events);
    // Drive, crowd pushing and drag in the ground plane; the height comes from the height grid.
    void move(float dt, const std::vector<unit*>& units, const HeightGrid::Table& heightGrid, float gridScale);
    // Turns the hand parts towards the target and animates them after an action.
    void updatePose();
};
