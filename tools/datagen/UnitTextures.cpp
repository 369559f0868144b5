/*
 * Paints the atlas pictures that dress the units, and the crystal's two pictures, pixel by pixel
 * from arithmetic and seeded noise. lookOf turns a kind and a team into a set of colours, and
 * makeUnitTexture hands that set to painters which each fill one atlas box through fillBox.
 * makeUnitSpecular fills the same boxes with grey levels, so one set of texture coordinates serves
 * both pictures. The painters share nothing but the image they write to and the base seed. The
 * crystal's pictures do not use the atlas and loop over their own 256 by 256 pixels.
 */
#include "tools/datagen/UnitTextures.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/Atlas.h"
#include "tools/datagen/Noise.h"

namespace {

// Painters add their own offset to this base so that materials do not share a pattern. paintPlain
// also uses the seed after the one it is given, which matters when choosing a new offset.
const uint32_t kUnitSeed = 4409;

// The colours that depend on team or kind. The hem colour also draws the chevrons, and the two
// glow colours also light the runes in the stone.
struct Look {
    Colour cloth;
    Colour hem;
    Colour trimLight;
    Colour trimDark;
    Colour glowCore;
    Colour glowEdge;
    bool chevrons = false;
};

// Trim, hem and glow follow the team alone; the kind changes nothing but the cloth. Melee and
// ancient have no case of their own and take the default cloth.
Look lookOf(UnitKind kind, Team team)
{
    Look look;
    if (team == Team::red) {
        look.trimLight = rgb(255, 222, 110);
        look.trimDark = rgb(190, 130, 30);
        look.hem = rgb(235, 185, 60);
        look.glowCore = rgb(255, 235, 170);
        look.glowEdge = rgb(235, 70, 30);
        switch (kind) {
        case UnitKind::ranged:
            look.cloth = rgb(150, 32, 28);
            break;
        case UnitKind::cleric:
            look.cloth = rgb(205, 58, 52);
            break;
        case UnitKind::brute:
            look.cloth = rgb(125, 24, 22);
            break;
        default:
            look.cloth = rgb(180, 30, 30);
            break;
        }
    } else {
        look.trimLight = rgb(250, 252, 255);
        look.trimDark = rgb(170, 185, 210);
        look.hem = rgb(245, 248, 255);
        look.glowCore = rgb(215, 255, 255);
        look.glowEdge = rgb(40, 130, 255);
        look.chevrons = true;
        switch (kind) {
        case UnitKind::ranged:
            look.cloth = rgb(28, 62, 150);
            break;
        case UnitKind::cleric:
            look.cloth = rgb(62, 108, 205);
            break;
        case UnitKind::brute:
            look.cloth = rgb(24, 44, 125);
            break;
        default:
            look.cloth = rgb(32, 72, 185);
            break;
        }
    }
    return look;
}

// Calls paint for every pixel of a box with coordinates relative to the box (0..1).
template <typename Paint> void fillBox(Image& image, const atlas::Box& box, Paint paint)
{
    // The box is half open: column x1 and row y1 are left alone, so neighbouring boxes may share a
    // border value without overwriting each other.
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            // The added half samples pixel centres, so s and t stay strictly between 0 and 1. In a
            // box 64 pixels wide s runs from 0.5 / 64 = 0.008 to 63.5 / 64 = 0.992.
            float s = (x - box.x0 + 0.5f) / static_cast<float>(box.x1 - box.x0);
            float t = (y - box.y0 + 0.5f) / static_cast<float>(box.y1 - box.y0);
            image.at(x, y) = paint(x, y, s, t);
        }
    }
}

// The frequency is the noise distance covered per pixel: at 0.08 one noise unit spans 12.5 pixels.
float grain(int x, int y, float frequency, uint32_t seed)
{
    return fractalNoise(x * frequency, y * frequency, 1024, 3, 0.5f, seed);
}

// Maps the lowest eight bits of the hash to -0.5..0.5, so a factor of 0.04 in a painter shifts the
// tone by at most 0.02 either way.
float speckle(int x, int y, uint32_t seed)
{
    return (hash3(x, y, seed) & 255u) / 255.0f - 0.5f;
}

// Layers are laid in order: weave and folds, then chevrons, then hems. The hems replace the colour
// instead of mixing with it, so they cut the chevrons off cleanly at both edges.
void paintCloth(Image& image, const Look& look)
{
    const atlas::Box box = atlas::clothBox;
    fillBox(image, box, [&](int x, int y, float, float) {
        // A woven look: fine cross-hatching and soft folds.
        float weave = ((x + y) % 4 == 0 ? -0.05f : 0.0f) + ((x - y + 512) % 4 == 0 ? -0.04f : 0.0f);
        float folds = 0.08f * grain(x, y, 0.08f, kUnitSeed + 1);
        Colour c = scaled(look.cloth, 0.95f + weave + folds + 0.04f * speckle(x, y, kUnitSeed + 2));
        // Both counters start at 0 on the outermost row of their edge.
        int local = y - box.y0;
        int fromBottom = box.y1 - 1 - y;
        if (look.chevrons) {
            // Bold white chevrons, four across the region, pointing down.
            float px = static_cast<float>((x - box.x0) % 32) - 15.5f;
            // The stripe repeats every 24 rows and is delayed by 0.9 rows per pixel away from the
            // tile's middle, which bends it into a V. Adding 200 keeps the argument positive (at
            // least 200 - 13.95), since std::fmod returns negative results for negative input and
            // those would pass the test below.
            float band = std::fmod(static_cast<float>(local) + 200.0f - std::fabs(px) * 0.9f, 24.0f);
            if (band < 8.0f)
                c = mix(c, look.hem, band < 1.0f || band > 7.0f ? 0.6f : 0.95f);
        }
        // Hems along the top and bottom edges.
        if ((fromBottom >= 3 && fromBottom < 12) || (local >= 2 && local < 7)) {
            // The bottom hem is brightest on row 7 and fades to 1 - 4 / 6 = 0.33 on rows 3 and 11,
            // which makes it look rounded. The narrower top hem has an even 0.8.
            float shine = fromBottom >= 3 && fromBottom < 12 ? 1.0f - std::fabs(fromBottom - 7.0f) / 6.0f : 0.8f;
            c = mix(scaled(look.hem, 0.75f), look.hem, shine);
        }
        return c;
    });
}

void paintTrim(Image& image, const Look& look)
{
    const atlas::Box box = atlas::trimBox;
    fillBox(image, box, [&](int x, int y, float, float t) {
        // Polished metal: a bright band across the middle, darker towards the edges.
        float shine = 1.0f - std::fabs(t - 0.4f) * 1.6f;
        // The highlight peaks at t = 0.4 and is off centre: near t = 0 the shine is still 0.36,
        // near t = 1 only 0.04.
        Colour c = mix(look.trimDark, look.trimLight, std::clamp(shine, 0.0f, 1.0f));
        return scaled(c, 1.0f + 0.05f * speckle(x, y, kUnitSeed + 3));
    });
}

void paintGlow(Image& image, const Look& look)
{
    const atlas::Box box = atlas::glowBox;
    fillBox(image, box, [&](int x, int y, float s, float t) {
        // Facets of light: a bright core with crisp streaks.
        float core = 1.0f - std::min(1.0f, std::hypot(s - 0.5f, t - 0.5f) * 1.6f);
        // The high power thins the sine's peaks to narrow lines. The sum s * 3 + t * 5 goes from 0
        // to 8 across the box, and each whole unit holds one streak.
        float streak = std::pow(std::fabs(std::sin((s * 3.0f + t * 5.0f) * 3.14159f)), 12.0f);
        // Core and streak alone can add up to 1.25, so the clamp is needed to keep the mix between
        // the two glow colours.
        float amount = std::clamp(core * 0.8f + streak * 0.45f + 0.15f * grain(x, y, 0.15f, kUnitSeed + 4), 0.0f, 1.0f);
        return mix(look.glowEdge, look.glowCore, amount);
    });
}

// One noise value sets the strength of both layers: the grain gets all of it, the speckle half.
void paintPlain(Image& image, const atlas::Box& box, Colour base, float noise, float frequency, uint32_t seed)
{
    fillBox(image, box, [&](int x, int y, float, float) {
        return scaled(base, 1.0f + noise * grain(x, y, frequency, seed) + noise * 0.5f * speckle(x, y, seed + 1));
    });
}

void paintLeather(Image& image)
{
    const atlas::Box box = atlas::leatherBox;
    // Stitches are dashes three pixels long with gaps of three, on the fifth row in from either
    // edge.
    fillBox(image, box, [&](int x, int y, float, float t) {
        Colour c = scaled(rgb(112, 72, 42),
                          1.0f + 0.15f * grain(x, y, 0.2f, kUnitSeed + 5) + 0.08f * speckle(x, y, kUnitSeed + 6));
        // Stitches near the edges.
        if ((t < 0.2f || t > 0.8f) && (x % 6) < 3 && (y - box.y0 == 4 || box.y1 - y == 5))
            c = rgb(210, 190, 150);
        return c;
    });
}

void paintFur(Image& image)
{
    // Noise moves seven times faster across x (0.35) than down y (0.05), which stretches its spots
    // into hairs.
    fillBox(image, atlas::furBox, [&](int x, int y, float, float) {
        // Streaks running down, light tips and dark roots.
        float streak = fractalNoise(x * 0.35f, y * 0.05f, 1024, 3, 0.5f, kUnitSeed + 7);
        return mix(rgb(70, 55, 40), rgb(175, 150, 115), std::clamp(0.5f + streak * 0.9f, 0.0f, 1.0f));
    });
}

void paintMetal(Image& image, const atlas::Box& box, Colour dark, Colour light, uint32_t seed)
{
    fillBox(image, box, [&](int x, int y, float, float t) {
        // Brushed streaks along the length and a highlight band.
        float brushed = fractalNoise(x * 0.6f, y * 0.03f, 1024, 2, 0.5f, seed);
        // The highlight is centred on t = 0.35 and reaches zero about 0.45 away, so beyond t = 0.8
        // the plain dark colour remains.
        float shine = std::clamp(1.0f - std::fabs(t - 0.35f) * 2.2f, 0.0f, 1.0f);
        return scaled(mix(dark, light, shine), 1.0f + 0.1f * brushed);
    });
}

void paintWood(Image& image)
{
    // The sine depends on x, with a ring about every seven pixels; the slow noise added to its
    // phase makes the lines wander.
    fillBox(image, atlas::woodBox, [&](int x, int y, float, float) {
        // Grain runs along v, the length of every rod.
        float rings = std::sin(x * 0.9f + 3.0f * fractalNoise(x * 0.05f, y * 0.05f, 1024, 2, 0.5f, kUnitSeed + 8));
        return scaled(rgb(140, 96, 54), 0.9f + 0.1f * rings + 0.05f * speckle(x, y, kUnitSeed + 9));
    });
}

void paintStone(Image& image, const Look& look)
{
    const atlas::Box box = atlas::stoneBox;
    fillBox(image, box, [&](int x, int y, float, float) {
        int lx = x - box.x0;
        int ly = y - box.y0;
        // Ashlar blocks in courses, every other course shifted by half a block.
        int course = ly / 20;
        // Blocks are 42 by 20 pixels including a joint of 2, and 21 is half a block. For lx = 30,
        // ly = 25 the course is 1, shifted is 51, and the pixel lies 9 columns into block 1.
        int shifted = lx + (course % 2) * 21;
        bool joint = ly % 20 < 2 || shifted % 42 < 2;
        // Hashing the block's position rather than the pixel's gives all pixels of a block the
        // same value. The low eight bits pick its tone and the bits above them decide on a rune,
        // so the two choices use separate bits.
        uint32_t block = hash3(shifted / 42, course, kUnitSeed + 10);
        float tone = 0.88f + 0.12f * ((block & 255u) / 255.0f) + 0.08f * grain(x, y, 0.3f, kUnitSeed + 11) +
            0.06f * speckle(x, y, kUnitSeed + 12);
        Colour c = scaled(rgb(150, 144, 134), tone);
        if (joint)
            c = rgb(70, 66, 62);
        // Some blocks carry a carved rune that glows faintly in the team's colour.
        if (!joint && (block >> 8) % 3 == 0) {
            int rx = shifted % 42 - 21;
            int ry = ly % 20 - 10;
            // Three strokes around the block's middle: an upright bar, a diagonal, and a crossbar.
            // With whole numbers, abs(ry + 5) < 1 holds for the single row ry = -5.
            bool rune = (std::abs(rx) < 2 && std::abs(ry) < 6) || (std::abs(rx - ry) < 2 && std::abs(rx) < 5) ||
                (std::abs(ry + 5) < 1 && std::abs(rx) < 5);
            if (rune)
                c = mix(look.glowEdge, look.glowCore, 0.3f);
        }
        return c;
    });
}

void paintRock(Image& image)
{
    fillBox(image, atlas::rockBox, [&](int x, int y, float, float) {
        float tone = 0.9f + 0.12f * grain(x, y, 0.12f, kUnitSeed + 15) + 0.08f * speckle(x, y, kUnitSeed + 16);
        return scaled(rgb(146, 140, 130), tone);
    });
}

void paintFace(Image& image)
{
    const atlas::Box box = atlas::faceBox;
    Colour skin = rgb(228, 182, 142);
    // Features are placed by v, which runs opposite to t. Later layers overwrite earlier ones.
    fillBox(image, box, [&](int x, int y, float s, float t) {
        Colour c = scaled(skin, 1.0f + 0.04f * speckle(x, y, kUnitSeed + 13));
        // u = 0.5 is the front of a head; v = 0.5 (t = 0.5) its equator.
        float v = 1.0f - t;
        // Each feature is an ellipse: offsets are divided by the half axes and the point is inside
        // when the squares sum to less than 1. Eyes sit at s = 0.44 and 0.56 and end at v = 0.62,
        // just below the brows, which start at 0.63.
        for (float side : {-1.0f, 1.0f}) {
            float ex = (s - 0.5f - side * 0.06f) / 0.022f;
            float ey = (v - 0.55f) / 0.07f;
            if (ex * ex + ey * ey < 1.0f)
                c = rgb(30, 24, 22);
            float bx = (s - 0.5f - side * 0.06f) / 0.04f;
            float by = (v - 0.66f) / 0.03f;
            if (bx * bx + by * by < 1.0f)
                c = rgb(90, 60, 40);
        }
        // The hair painted after the mouth covers the sides only where s is more than 0.3 from the
        // middle, so it leaves the eyes and mouth free.
        float mx = (s - 0.5f) / 0.04f;
        float my = (v - 0.38f) / 0.02f;
        if (mx * mx + my * my < 1.0f)
            c = rgb(150, 80, 70);
        // Hair on the crown and the back of the head.
        if (v > 0.8f || (v > 0.45f && std::fabs(s - 0.5f) > 0.3f))
            c = scaled(rgb(95, 62, 38), 1.0f + 0.1f * speckle(x, y, kUnitSeed + 14));
        return c;
    });
}

}  // namespace

// Pixels outside the boxes keep the mid grey. Only cloth, trim, glow and stone receive the look;
// the other materials come out the same for every kind and team.
Image makeUnitTexture(UnitKind kind, Team team)
{
    Look look = lookOf(kind, team);
    Image image(atlas::size, atlas::size, rgb(128, 128, 128));
    paintCloth(image, look);
    paintTrim(image, look);
    paintGlow(image, look);
    // Same skin colour as in paintFace, so that bare skin matches the head.
    paintPlain(image, atlas::skinBox, rgb(228, 182, 142), 0.05f, 0.2f, kUnitSeed + 20);
    paintLeather(image);
    paintFur(image);
    paintPlain(image, atlas::parchmentBox, rgb(238, 228, 198), 0.05f, 0.3f, kUnitSeed + 21);
    paintMetal(image, atlas::steelBox, rgb(120, 126, 138), rgb(225, 230, 238), kUnitSeed + 22);
    paintMetal(image, atlas::ironBox, rgb(52, 52, 60), rgb(120, 120, 130), kUnitSeed + 23);
    paintWood(image);
    paintStone(image, look);
    paintRock(image);
    paintFace(image);
    paintPlain(image, atlas::darkBox, rgb(58, 50, 48), 0.08f, 0.2f, kUnitSeed + 24);
    return image;
}

// The boxes listed here are the ones makeUnitTexture paints; a material added there needs a level
// here, or it keeps the dull base of 20.
Image makeUnitSpecular()
{
    Image image(atlas::size, atlas::size, rgb(20, 20, 20));
    auto level = [&image](const atlas::Box& box, int grey) {
        fillBox(image, box, [grey](int x, int y, float, float) {
            // The speckle moves the grey by up to 0.025, about six levels of 255, to break up even
            // highlights.
            float g = std::clamp(grey / 255.0f + 0.05f * speckle(x, y, kUnitSeed + 30), 0.0f, 1.0f);
            return Colour{g, g, g, 1.0f};
        });
    };
    level(atlas::clothBox, 30);
    level(atlas::trimBox, 200);
    level(atlas::glowBox, 240);
    level(atlas::skinBox, 50);
    level(atlas::leatherBox, 80);
    level(atlas::furBox, 15);
    level(atlas::parchmentBox, 25);
    level(atlas::steelBox, 230);
    level(atlas::ironBox, 150);
    level(atlas::woodBox, 35);
    level(atlas::stoneBox, 45);
    level(atlas::rockBox, 40);
    level(atlas::faceBox, 50);
    level(atlas::darkBox, 25);
    return image;
}

Image makeShardTexture()
{
    const int size = 256;
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float s = x / static_cast<float>(size);
            float t = y / static_cast<float>(size);
            // u runs around the crystal (six faces), v from its lower tip to its upper tip.
            float facet = std::fmod(s * 6.0f, 1.0f);
            // Distance to the nearer border of a face, from 0 to 0.5. A face is about 43 pixels
            // wide, so the 0.03 limit below lights little more than a pixel on either side of a
            // border.
            float edge = std::min(facet, 1.0f - facet);
            // 1 at the crystal's waist, 0 at its tips, which makes the middle brightest.
            float height = 1.0f - std::fabs(t - 0.5f) * 2.0f;
            Colour deep = rgb(70, 40, 150);
            Colour bright = rgb(120, 230, 255);
            float amount =
                std::clamp(0.25f + 0.6f * height + 0.25f * fractalNoise(s * 6.0f, t * 6.0f, 6, 3, 0.5f, kUnitSeed + 40),
                           0.0f, 1.0f);
            Colour c = mix(deep, bright, amount);
            // Light catches the crystal's edges.
            if (edge < 0.03f)
                c = mix(c, rgb(240, 255, 255), 0.8f);
            // The factor 9 on s must stay whole: the absolute sine repeats at every whole step, so
            // the streaks meet where the picture wraps around the crystal.
            float streak = std::pow(std::fabs(std::sin((s * 9.0f - t * 4.0f) * 3.14159f)), 30.0f);
            image.at(x, y) = mix(c, rgb(255, 255, 255), streak * 0.5f);
        }
    }
    return image;
}

Image makeShardSpecular()
{
    const int size = 256;
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Centred on a high 0.75 so the whole crystal shines, with slow variation: one noise
            // unit covers 32 pixels, eight across the picture.
            float g = 0.75f + 0.2f * fractalNoise(x / 32.0f, y / 32.0f, 8, 2, 0.5f, kUnitSeed + 41);
            image.at(x, y) = Colour{g, g, g, 1.0f};
        }
    }
    return image;
}
