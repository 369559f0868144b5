#pragma once

#include "tools/datagen/Image.h"

enum class UnitKind { melee, ranged, cleric, brute, ancient };
enum class Team { red, blue };

// A unit's diffuse picture in the shared layout of Atlas.h. Red is plain cloth with gold trim,
// blue carries white chevrons and silver trim, so the teams differ in pattern as well as in colour.
Image makeUnitTexture(UnitKind kind, Team team);
// The specular map shared by every unit: bright metal and crystal, dull cloth and skin.
Image makeUnitSpecular();
// The spinning crystal's picture and its specular map.
Image makeShardTexture();
Image makeShardSpecular();
