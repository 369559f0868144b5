#pragma once

#include "tools/datagen/Mesh.h"

// The layout shared by every unit texture (256 by 256): each model maps its parts to these regions,
// and each kind and team paints them in its own colours. Boxes are pixels from the picture's top-left.
namespace atlas {

constexpr int size = 256;

struct Box {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// Team cloth with the team's pattern: plain with gold hems for red, white chevrons for blue.
constexpr Box clothBox{0, 0, 128, 96};
// Accent metal: gold for red, white silver for blue.
constexpr Box trimBox{128, 0, 256, 32};
// Glowing crystal in the team's colour.
constexpr Box glowBox{128, 32, 256, 96};
constexpr Box skinBox{0, 96, 64, 128};
constexpr Box leatherBox{64, 96, 128, 128};
constexpr Box furBox{128, 96, 192, 128};
constexpr Box parchmentBox{192, 96, 256, 128};
constexpr Box steelBox{0, 128, 128, 176};
constexpr Box ironBox{128, 128, 256, 176};
constexpr Box woodBox{0, 176, 128, 216};
// Dressed stone blocks with carved runes, and plain weathered rock below them.
constexpr Box stoneBox{128, 176, 256, 236};
constexpr Box rockBox{128, 236, 256, 256};
// Skin with a face in the middle of the box: eyes at u = 0.5.
constexpr Box faceBox{0, 216, 64, 256};
constexpr Box darkBox{64, 216, 128, 256};

UvRect region(const Box& box);

}  // namespace atlas
