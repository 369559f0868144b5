#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "game/LogicObject.h"
#include "game/MatchEvent.h"

class BackfaceCelShader;
class Model;
class Shaderprogram;
class Texture;
class unit;

// The missile of a ranged unit: a ballistic arc that hurts every enemy it passes over, done after its first hit or 10 s.
class projectile : public LogicObject {
public:
    static constexpr float launchSpeed = 10.0f;
    static constexpr float launchBoost = 3.0f;
    static constexpr float gravity = 4.0f;
    static constexpr float lifetime = 10.0f;
    static constexpr float turnAngle = 1.57f;

    // Owned; its position is the projectile's position.
    CelShadedGameObject* drawable = nullptr;
    int team = 0;
    glm::vec3 velocity = glm::vec3(0.0f);
    int power = 0;
    int projectileTag = 0;
    float age = 0.0f;
    bool finished = false;
    // The one-entry model list made by launch; null when the caller owns the list.
    std::vector<Model*>* ownModels = nullptr;

    // A direction of length 0 launches straight up.
    projectile(glm::vec3 direction, int power, int projectileTag, int team, float speed, std::vector<Model*>* models,
               glm::vec3 position, Shaderprogram* shader, BackfaceCelShader* outlineShader, Texture* diffuse,
               Texture* specular);
    // Frees the drawable and the model list made by launch.
    ~projectile() override;
    projectile(const projectile&) = delete;
    projectile& operator=(const projectile&) = delete;

    // A new projectile from the shooter towards its current target, carrying the fourth model of the shooter's kind.
    static projectile* launch(const unit& shooter);

    CelShadedGameObject* getDrawable() override;
    glm::vec3 position() const;

    // Reports ShotHitGround to events (when given) in the step that ends the flight by age.
    void fly(float dt, MatchEvents* events = nullptr);
    // Reports each unit hit, and what the hit did to it, to events when given.
    void hitTest(const std::vector<unit*>& units, MatchEvents* events = nullptr);
};
