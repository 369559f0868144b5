#include "game/projectile.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "game/unit.h"
#include "render/CelShadedGameObject.h"

namespace {
// Index of the projectile model in a kind's parts list.
constexpr std::size_t kProjectileModelIndex = 3;
}  // namespace

projectile::projectile(glm::vec3 direction, int power, int projectileTag, int team, float speed,
                       std::vector<Model*>* models, glm::vec3 position, Shaderprogram* shader,
                       BackfaceCelShader* outlineShader, Texture* diffuse, Texture* specular)
    : team(team), power(power), projectileTag(projectileTag)
{
    drawable = new CelShadedGameObject(models, position, shader, outlineShader, diffuse, specular, glm::mat4(1.0f));
    float length = glm::length(direction);
    // A target on the shooter's very spot gives no direction: the shot goes straight up.
    if (length > 0.0f) {
        velocity = direction / length * speed;
    } else {
        velocity = glm::vec3(0.0f, speed, 0.0f);
    }
    velocity.y += launchBoost;
}

projectile* projectile::launch(const unit& shooter)
{
    // A kind without a projectile model still shoots, unseen.
    auto* models = new std::vector<Model*>();
    std::vector<Model*>* parts = shooter.drawable->parts;
    if (parts != nullptr && parts->size() > kProjectileModelIndex) {
        models->push_back((*parts)[kProjectileModelIndex]);
    }
    glm::vec3 direction = shooter.target->position() - shooter.position();
    CelShadedGameObject* look = shooter.drawable;
    auto* shot = new projectile(direction, shooter.power, shooter.projectileTag, shooter.team, launchSpeed, models,
                                shooter.position(), look->shader, look->outlineShader, look->diffuse, look->specular);
    shot->ownModels = models;
    return shot;
}

projectile::~projectile()
{
    delete drawable;
    delete ownModels;
}

CelShadedGameObject* projectile::getDrawable()
{
    return drawable;
}

glm::vec3 projectile::position() const
{
    return drawable->position;
}

void projectile::fly(float dt, MatchEvents* events)
{
    // The step still runs once the lifetime is over; the world drops the projectile afterwards.
    if (age > lifetime) {
        if (!finished && events != nullptr) {
            events->push_back(MatchEvent{MatchEventKind::ShotHitGround, team, -1, position()});
        }
        finished = true;
    }
    velocity.y -= gravity * dt;
    drawable->setPosition(position() + velocity * dt);
    // Tip the model along its flight; setPosition has just rebuilt the matrix, so the turn never accumulates.
    if (velocity.x != 0.0f || velocity.z != 0.0f) {
        glm::vec3 axis = glm::normalize(glm::vec3(velocity.z, 0.0f, -velocity.x));
        drawable->model = drawable->model * glm::rotate(glm::mat4(1.0f), turnAngle, axis);
    }
    age += dt;
}

void projectile::hitTest(const std::vector<unit*>& units, MatchEvents* events)
{
    glm::vec3 self = position();
    for (unit* u : units) {
        if (u->team == team) {
            continue;
        }
        glm::vec3 other = u->position();
        // Height is ignored: a shot passing high over a unit still hits it.
        float d = glm::length(glm::vec2(other.x - self.x, other.z - self.z));
        if (u->radius > d) {
            if (events != nullptr) {
                events->push_back(MatchEvent{MatchEventKind::ShotHitUnit, team, -1, self});
            }
            u->takeHit(power, glm::vec2(velocity.x, velocity.z), events);
            finished = true;
        }
    }
}
