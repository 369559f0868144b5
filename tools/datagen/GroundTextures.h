#pragma once

#include "tools/datagen/Image.h"

// Tileable ground pictures for the terrain: seamless at every edge, detailed on several scales.
Image makeGrass(int size);
Image makeStone(int size);
