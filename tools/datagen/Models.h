#pragma once

#include "tools/datagen/Mesh.h"

// The unit models. Model space: y up, standing on y = 0, facing +z. Hand pieces are modelled around
// the point where the game attaches them (part 1 at (0.9, 0.5, 0.2), part 2 at (-0.7, 0, 0.6) from the
// unit), so that at those offsets they meet the body's hands. All map into the unit texture layout (Atlas.h).
Mesh meleeBody();
Mesh sword();
Mesh shield();
Mesh rangedBody();
Mesh bow();
Mesh quiver();
// Points along +y (tip up), centred on the origin, about one unit long.
Mesh arrow();
Mesh clericBody();
Mesh staff();
Mesh book();
Mesh bruteBody();
Mesh hammer();
Mesh buckler();
// The far versions of the unit bodies and hand pieces, drawn once a unit stands only a few dozen pixels tall: the same
// size, origin, outline and picture regions as the near ones, with three or four sides to round parts and without the
// small parts (buckles, belts, straps, bands, fletching, bosses, hands) that cover no pixel of their own at that size.
Mesh meleeBodyFar();
Mesh swordFar();
Mesh shieldFar();
Mesh rangedBodyFar();
Mesh bowFar();
Mesh quiverFar();
Mesh clericBodyFar();
Mesh staffFar();
Mesh bookFar();
Mesh bruteBodyFar();
Mesh hammerFar();
Mesh bucklerFar();
// The guardian each team defends: about 7 high and 3 in radius.
Mesh ancient();
// The floating crystal that spins over the field, centred on the origin; maps the whole shard picture.
Mesh shard();
