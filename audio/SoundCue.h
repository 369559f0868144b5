#pragma once

#include <glm/glm.hpp>

#include "audio/SoundTable.h"

// One sound to start: what, and where on the battlefield (or at the listener, when it is not positional).
struct SoundCue {
    SoundId sound = SoundId::Strike;
    glm::vec3 where = glm::vec3(0.0f);
    bool positional = true;
};
