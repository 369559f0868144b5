/*
 * Carries each fighter through a step: pick a target, steer, act, move and show a pose.
 * selectTarget stores target and targetDistance, attack turns them into steering and perhaps an
 * action, move turns steering into velocity and a new position, and updatePose reads target and
 * sinceAction. Target selection therefore has to come before attack, and attack before move, for a
 * step to work on fresh values. takeHit is called on the victim and adds to its velocity, which
 * its next move carries out. The only position kept is the drawable's.
 */
#include "game/unit.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "game/DesignFacts.h"
#include "game/projectile.h"
#include "render/CelShadedGameObject.h"

namespace {
// Crowd pushing: velocity gained per second per unit of overlap.
constexpr float kCrowdStiffness = 10.0f;

// Pose animation lengths and constants, in seconds after an action.
constexpr float kMeleeSwingTime = 0.4f;
constexpr float kMeleeTurnTime = 0.2f;
constexpr float kRangedDrawTime = 0.3f;
constexpr double kRangedHalfDraw = 0.6;
constexpr float kClericRaiseTime = 0.6f;

// Height is ignored, so units on a slope crowd each other by their distance on the map, while
// selectTarget measures in all three dimensions.
float groundDistance(glm::vec3 a, glm::vec3 b)
{
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// Team and kind come from the actor, but where may be another unit's place: a Strike carries the
// striker's team and the position of its victim.
void report(MatchEvents* events, MatchEventKind kind, const unit& actor, glm::vec3 where)
{
    if (events != nullptr)
        events->push_back(MatchEvent{kind, actor.team, actor.kind, where});
}
}  // namespace

// hitPoints fills both the current and the maximum value, so a new unit is at full health and does
// not count as wounded in selectTarget.
unit::unit(int team, int hitPoints, float acceleration, int power, float range, float cooldown, int projectileTag,
           int mass, float radius, std::vector<Model*>* parts, glm::vec3 position, Shaderprogram* shader,
           BackfaceCelShader* outlineShader, Texture* diffuse, Texture* specular, const std::string& name)
    : name(name),
      team(team),
      hitPoints(hitPoints),
      maxHitPoints(hitPoints),
      acceleration(acceleration),
      power(power),
      range(range),
      cooldown(cooldown),
      projectileTag(projectileTag),
      mass(mass),
      radius(radius)
{
    drawable = new CelShadedGameObject(parts, position, shader, outlineShader, diffuse, specular, glm::mat4(1.0f));
}

unit::~unit()
{
    delete drawable;
}

CelShadedGameObject* unit::getDrawable()
{
    return drawable;
}

glm::vec3 unit::position() const
{
    return drawable->position;
}

bool unit::choosesFriends() const
{
    return name == "cleric";
}

void unit::selectTarget(const std::vector<unit*>& units)
{
    glm::vec3 self = position();
    if (!choosesFriends()) {
        // Starting from the limit makes each call judge the distances afresh. When no enemy is
        // found the old target stays, but its distance reads 100000, out of reach for any ordinary
        // range.
        targetDistance = noTargetDistance;
        for (unit* u : units) {
            if (u->team == team) {
                continue;
            }
            float d = glm::length(u->position() - self);
            // Strict: of equally near candidates the first in the list wins.
            if (d < targetDistance) {
                targetDistance = d;
                target = u;
            }
        }
        return;
    }
    // First the nearest wounded friend (itself included), then any nearest friend; a lone cleric keeps the first result.
    targetDistance = noTargetDistance;
    for (unit* u : units) {
        if (u->team != team || u->hitPoints == u->maxHitPoints) {
            continue;
        }
        float d = glm::length(u->position() - self);
        if (d < targetDistance) {
            targetDistance = d;
            target = u;
        }
    }
    targetDistance = noTargetDistance;
    for (unit* u : units) {
        if (u->team != team || u == this) {
            continue;
        }
        float d = glm::length(u->position() - self);
        if (d < targetDistance) {
            targetDistance = d;
            target = u;
        }
    }
}

projectile* unit::attack(float dt, MatchEvents* events)
{
    // Time runs on even without a target, so a unit can finish its cooldown while idle. The field
    // starts at 1000, which lets a new unit with a shorter cooldown act at once.
    sinceAction += dt;
    if (target == nullptr || target->dead) {
        steering = glm::vec2(0.0f);
        return nullptr;
    }
    glm::vec3 self = position();
    glm::vec3 other = target->position();
    glm::vec2 toTarget(other.x - self.x, other.z - self.z);

    bool melee = name == "melee";
    bool ranged = name == "ranged";
    bool cleric = name == "cleric";
    if (melee) {
        steering = targetDistance > range ? toTarget : glm::vec2(0.0f);
    } else if (ranged) {
        // Right after a shot a ranged unit stands still for half its cooldown.
        bool rested = sinceAction > cooldown * 0.5f;
        // With a range of 10 and a rested unit, it closes in beyond 10, backs away below 5 and
        // stands still from 5 to 10.
        if (targetDistance > range && rested) {
            steering = toTarget;
        } else if (range * 0.5f > targetDistance && rested) {
            steering = -toTarget;
        } else {
            steering = glm::vec2(0.0f);
        }
    } else if (cleric) {
        // In range a cleric steers against its own velocity and so brakes actively, where the
        // other kinds drop their steering and coast until drag slows them.
        steering = targetDistance > range ? toTarget : -velocity;
    }

    // Steering stops at range, but an action reaches to range plus the target's radius.
    if (!(range > targetDistance - target->radius && sinceAction > cooldown)) {
        return nullptr;
    }
    if (melee) {
        // Reported before the blow lands, so that a Death caused by it follows its Strike in the
        // event list.
        report(events, MatchEventKind::Strike, *this, other);
        target->takeHit(power, toTarget, events);
        sinceAction = 0.0f;
        return nullptr;
    }
    if (ranged) {
        sinceAction = 0.0f;
        report(events, MatchEventKind::Shot, *this, self);
        return projectile::launch(*this);
    }
    if (cleric) {
        // Healing stops at the maximum: 95 of 100 hit points healed with power 10 gives 100. A
        // dead target has already been turned away above, so healing does not raise the fallen.
        target->hitPoints = std::min(target->maxHitPoints, target->hitPoints + power);
        sinceAction = 0.0f;
        report(events, MatchEventKind::Heal, *this, other);
    }
    return nullptr;
}

void unit::takeHit(int blowPower, glm::vec2 direction, MatchEvents* events)
{
    // Has to be read before the blow can set dead, or a first fall could not be told from a later
    // blow. A fallen unit still loses hit points and is still shoved; only the reports are
    // skipped.
    const bool wasDead = dead;
    hitPoints -= std::max(blowPower, 1);
    // The direction is not normalized, so its length counts: direction (3, 4), power 10 and mass 5
    // add (6, 8). A blow of power 0 costs one hit point but shoves nothing. The mass must not be
    // 0.
    velocity += direction * (static_cast<float>(blowPower) / static_cast<float>(mass));
    if (hitPoints < 1) {
        dead = true;
    }
    // A unit already down this frame can be struck again; it does not fall twice.
    if (wasDead) {
        return;
    }
    const bool ancient = name == "ancient";
    if (dead) {
        report(events, MatchEventKind::Death, *this, position());
    }
    // A killing blow on an ancient gives two events, Death first and then AncientFell.
    if (ancient) {
        report(events, dead ? MatchEventKind::AncientFell : MatchEventKind::AncientHit, *this, position());
    }
}

void unit::move(float dt, const std::vector<unit*>& units, const HeightGrid::Table& heightGrid, float gridScale)
{
    // Normalizing a zero vector would put NaN into the velocity and from there into the position.
    // Only the direction of steering matters, so attack may pass vectors of any length.
    if (steering != glm::vec2(0.0f)) {
        velocity += glm::normalize(steering) * acceleration * dt;
    }

    glm::vec3 self = position();
    for (unit* u : units) {
        glm::vec3 other = u->position();
        float d = groundDistance(self, other);
        float r = u->radius + radius;
        // Units on the very same spot (or this unit itself) have no direction to push along.
        if (d < r && d != 0.0f) {
            // Only a neighbour at least as heavy pushes, and never harder than factor 1.
            int f = u->mass / mass;
            // The integer division does the choosing: against mass 5, a neighbour of mass 3 gives
            // 0, one of 5 gives 1, and one of 10 gives 2, cut to 1.
            int factor = f > 1 ? 1 : f;
            float push = (r - d) * factor * kCrowdStiffness * dt;
            velocity += glm::vec2(self.x - other.x, self.z - other.z) / d * push;
        }
    }

    // Drag grows with the square of the speed: at speed 2 and dt 0.1, k is 1 - 4 * 0.05 = 0.8,
    // leaving speed 1.6. It comes after drive and pushes, so it damps those too.
    float k = 1.0f - (velocity.x * velocity.x + velocity.y * velocity.y) * (dt * 0.5f);
    velocity *= k;

    float x = self.x + velocity.x * dt;
    float z = self.z + velocity.y * dt;
    float y = HeightGrid::groundHeight(heightGrid, gridScale, x, z);
    drawable->setPosition(glm::vec3(x, y, z));
}

void unit::updatePose()
{
    glm::mat4 identity(1.0f);
    glm::mat4 headingRotation(1.0f);
    glm::vec3 self = position();
    // A dead target still counts here, so the unit keeps facing where it fell; the target must
    // therefore stay allocated as long as this pointer refers to it.
    if (target != nullptr) {
        glm::vec3 other = target->position();
        // With x as the first argument, angle 0 faces along +z and a target straight along +x
        // gives a quarter turn, which matches a rotation about the y axis.
        heading = static_cast<float>(
            std::atan2(static_cast<double>(other.x) - self.x, static_cast<double>(other.z) - self.z));
        headingRotation = glm::rotate(identity, heading, glm::vec3(0.0f, 1.0f, 0.0f));
    }

    float t = sinceAction;
    glm::vec3 firstDisplacement(0.0f);
    glm::mat4 firstRotation(1.0f);
    glm::vec3 secondDisplacement(0.0f);
    glm::mat4 secondRotation(1.0f);
    if (name == "melee") {
        // Two full turns of the weapon while it thrusts forward.
        if (t < kMeleeSwingTime) {
            firstRotation = glm::rotate(identity, t / kMeleeTurnTime * 2.0f * 3.14f, glm::vec3(1.0f, 0.0f, 0.0f));
            firstDisplacement = glm::vec3(0.0f, 0.0f, t);
        }
        secondRotation = glm::rotate(identity, design::meleeShieldAngle, glm::vec3(0.0f, 1.0f, 0.0f));
    } else if (name == "ranged") {
        // The string is drawn back by up to 0.3 and released.
        if (t < kRangedDrawTime) {
            // The smaller of a rising and a falling line: 0.2 at t = 0.1, the peak of 0.3 at t =
            // 0.15, and back to 0 at t = 0.3, so the pose ends without a jump.
            double pull = std::min(2.0 * t, kRangedHalfDraw - 2.0 * t);
            firstDisplacement = glm::vec3(0.0f, 0.0f, static_cast<float>(-pull));
        }
        secondDisplacement = design::quiverDisplacement;
    } else if (name == "cleric") {
        // The staff is raised by up to 0.6 and lowered again.
        if (t < kClericRaiseTime) {
            firstDisplacement = glm::vec3(0.0f, 2.0f * std::min(t, kClericRaiseTime - t), 0.0f);
        }
    }
    drawable->setPart1Pose(firstDisplacement, firstRotation, headingRotation);
    drawable->setPart2Pose(secondDisplacement, secondRotation, headingRotation);
}
