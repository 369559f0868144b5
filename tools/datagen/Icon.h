#pragma once

#include "tools/datagen/Image.h"

// The game's icon for menus and the package: a floating crystal over a badge split into red and blue, 512 pixels a
// side with straight alpha; every size the package installs is a reduction of it (Image::resized).
Image makeIcon();
