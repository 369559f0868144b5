#pragma once

#include "tools/datagen/Image.h"
#include "tools/datagen/Mesh.h"

// The start-up scenery beside the battlefield's corner.

// A leafy tree about 4.7 high on y = 0, mapped to the tree picture: bark left half, leaves right half.
Mesh tree();
// A stone head floating in the air, centred on the origin; mapped to the unit layout (stone, glowing eyes).
Mesh stoneHead();
// The tree's bark and leaves picture and its specular map.
Image makeTreeTexture();
Image makeTreeSpecular();
