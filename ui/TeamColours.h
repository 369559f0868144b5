#pragma once

#include <glm/glm.hpp>

#include "game/DesignFacts.h"

// The colour a team's marks are drawn in on the screen: the computer's cue and the health bars.
inline glm::vec3 teamColour(int team)
{
    return team == design::redTeam ? glm::vec3(1.0f, 0.3f, 0.25f) : glm::vec3(0.3f, 0.6f, 1.0f);
}
