#pragma once

// Unit kinds made in code for the rules tests, without the unit configuration file or any GL.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/UnitTemplate.h"
#include "game/unit.h"
#include "render/CelShadedGameObject.h"

// A kind with the given name and fighting numbers; acceleration 4, mass 1, radius 1, no textures or programs.
inline UnitTemplate* makeKind(const std::string& name, int hitPoints, float range, int power, float cooldown,
                              std::vector<Model*>* parts)
{
    UnitTemplate* kind = new UnitTemplate();
    kind->name = name;
    kind->hitPoints = hitPoints;
    kind->acceleration = 4.0f;
    kind->power = power;
    kind->range = range;
    kind->cooldown = cooldown;
    kind->mass = 1;
    kind->radius = 1.0f;
    kind->parts = parts;
    return kind;
}

// A new unit of kinds[kind] for the team, standing at where and added to the units.
inline unit* placeUnit(std::vector<unit*>& units, const std::vector<UnitTemplate*>& kinds, int kind, int team,
                       glm::vec3 where)
{
    unit* fighter = kinds[static_cast<std::size_t>(kind)]->spawn(team);
    fighter->getDrawable()->setPosition(where);
    units.push_back(fighter);
    return fighter;
}
