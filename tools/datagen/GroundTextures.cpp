#include "tools/datagen/GroundTextures.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/Noise.h"

namespace {

const uint32_t kGrassSeed = 1201;
const uint32_t kStoneSeed = 2203;

// Draws a stroke and its copies across the edges, so the picture stays seamless.
void wrappedLine(Image& image, float x0, float y0, float x1, float y1, float thickness, const Colour& c)
{
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            float dx = static_cast<float>(ox * image.width);
            float dy = static_cast<float>(oy * image.height);
            float left = std::min(x0, x1) + dx - thickness;
            float right = std::max(x0, x1) + dx + thickness;
            float top = std::min(y0, y1) + dy - thickness;
            float bottom = std::max(y0, y1) + dy + thickness;
            if (right < 0.0f || bottom < 0.0f || left > image.width || top > image.height)
                continue;
            image.line(x0 + dx, y0 + dy, x1 + dx, y1 + dy, thickness, c);
        }
    }
}

}  // namespace

Image makeGrass(int size)
{
    Image image(size, size);
    const float cells = static_cast<float>(size);
    // Ground colour: broad patches of lush and dry grass, then finer mottling.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = x / cells;
            float v = y / cells;
            float patches = fractalNoise(u * 3.0f, v * 3.0f, 3, 4, 0.55f, kGrassSeed);
            float mottle = fractalNoise(u * 16.0f, v * 16.0f, 16, 3, 0.5f, kGrassSeed + 1);
            Colour lush = rgb(62, 112, 40);
            Colour dry = rgb(104, 124, 52);
            // Broad patches stay faint: they would show the tiling when the picture repeats across the field.
            Colour base = mix(lush, dry, std::clamp(0.45f + patches * 0.35f + mottle * 0.25f, 0.0f, 1.0f));
            image.at(x, y) = scaled(base, 0.8f + 0.14f * mottle);
        }
    }
    // Thousands of short blades in many shades, lit from one side.
    Random random(kGrassSeed + 7);
    const int blades = size * size / 18;
    for (int i = 0; i < blades; ++i) {
        float x = random.uniform(0.0f, cells);
        float y = random.uniform(0.0f, cells);
        float angle = random.uniform(-0.7f, 0.7f) - 1.5708f;
        float length = random.uniform(3.0f, 9.0f) * cells / 512.0f;
        float dryness =
            std::clamp(0.45f + 0.3f * fractalNoise(x / cells * 3.0f, y / cells * 3.0f, 3, 3, 0.5f, kGrassSeed) +
                           random.uniform(-0.45f, 0.45f),
                       0.0f, 1.0f);
        Colour tip = mix(rgb(90, 150, 55), rgb(150, 160, 75), dryness);
        Colour shade = scaled(tip, random.uniform(0.6f, 1.1f));
        shade.a = random.uniform(0.35f, 0.75f);
        wrappedLine(image, x, y, x + std::cos(angle) * length, y + std::sin(angle) * length,
                    random.uniform(0.8f, 1.6f) * cells / 512.0f, shade);
    }
    // A few tiny flowers and dark roots, too small to repeat visibly.
    for (int i = 0; i < size / 3; ++i) {
        float x = random.uniform(0.0f, cells);
        float y = random.uniform(0.0f, cells);
        bool flower = random.below(3) == 0;
        Colour c = flower ? (random.below(2) == 0 ? rgb(235, 225, 120, 0.8f) : rgb(230, 230, 225, 0.7f))
                          : rgb(40, 60, 25, 0.5f);
        wrappedLine(image, x, y, x + 0.5f, y + 0.5f, flower ? 2.0f : 2.5f, c);
    }
    return image;
}

Image makeStone(int size)
{
    Image image(size, size);
    const float cells = static_cast<float>(size);
    const int blocks = 5;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float u = x / cells;
            float v = y / cells;
            // Layered rock: warped strata, broken into irregular slabs by a few cracks.
            float warpX = 0.35f * fractalNoise(u * 3.0f, v * 3.0f, 3, 4, 0.55f, kStoneSeed + 1);
            float warpY = 0.35f * fractalNoise(u * 3.0f, v * 3.0f, 3, 4, 0.55f, kStoneSeed + 2);
            CellSample cell = cellNoise(u * blocks + warpX, v * blocks + warpY, blocks, kStoneSeed);
            float edge = cell.second - cell.nearest;
            // Cracks only where a second noise lets them through, so slabs merge here and there.
            float crackMask =
                std::clamp(0.6f + fractalNoise(u * 6.0f, v * 6.0f, 6, 2, 0.5f, kStoneSeed + 6), 0.0f, 1.0f);
            float crack = (1.0f - std::clamp((edge - 0.01f) / 0.035f, 0.0f, 1.0f)) * crackMask;
            float strata = std::sin(
                (v * 9.0f + warpY * 3.0f + 0.4f * fractalNoise(u * 8.0f, v * 8.0f, 8, 2, 0.5f, kStoneSeed + 7)) *
                6.2831853f);
            float slabTone = ((cell.id >> 8) & 255u) / 255.0f;
            float grain = fractalNoise(u * 48.0f, v * 48.0f, 48, 3, 0.6f, kStoneSeed + 3);
            float medium = fractalNoise(u * 12.0f, v * 12.0f, 12, 3, 0.5f, kStoneSeed + 8);
            Colour cool = rgb(112, 114, 120);
            Colour warm = rgb(146, 134, 116);
            Colour rock = mix(cool, warm, std::clamp(0.5f + 0.6f * medium + (slabTone - 0.5f) * 0.5f, 0.0f, 1.0f));
            // Each slab is lit a little brighter away from its cracks, like a rounded face.
            float bulge = std::clamp(edge * 2.5f, 0.0f, 1.0f);
            float fine = fractalNoise(u * 128.0f, v * 128.0f, 128, 2, 0.5f, kStoneSeed + 9);
            // Per-pixel speckle of mineral grains keeps the rock crisp up close.
            float speck = (hash3(x, y, kStoneSeed + 10) & 255u) / 255.0f - 0.5f;
            float tone = 0.72f + 0.13f * grain + 0.08f * fine + 0.07f * speck + 0.06f * strata + 0.12f * bulge;
            Colour c = scaled(rock, tone);
            c = mix(c, rgb(52, 48, 46), crack * 0.75f);
            // Specks of lichen in sheltered spots.
            float lichen = fractalNoise(u * 10.0f, v * 10.0f, 10, 3, 0.6f, kStoneSeed + 5);
            if (lichen > 0.4f)
                c = mix(c, rgb(122, 132, 72), std::clamp((lichen - 0.4f) * 2.5f, 0.0f, 0.4f));
            image.at(x, y) = c;
        }
    }
    return image;
}
