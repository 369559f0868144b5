/*
 * Builds the tree and the stone head from simple solids and paints the tree's two pictures pixel
 * by pixel. The bark and leaf regions chosen for the tree's parts must match the split at x = 128
 * that both painting loops use, so the geometry and the pictures depend on each other. The stone
 * head takes its regions from the shared atlas instead. Noise draws on fixed seeds, offset for
 * each use, so a clump or pattern can be changed without disturbing the others.
 */
#include "tools/datagen/Scenery.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/datagen/Atlas.h"
#include "tools/datagen/Noise.h"

namespace {

// Offsets 0 to 4 shape the crown's clumps and 10 to 14 feed the pictures; a new use needs an
// unused offset, or its pattern will correlate with an existing one.
const uint32_t kScenerySeed = 5507;
const int kTreePictureSize = 256;

// The left half of the tree picture; widening it means moving the x < 128 tests in both picture
// functions too.
UvRect bark()
{
    return atlasRegion(kTreePictureSize, 0, 0, 128, 256);
}

UvRect leaves()
{
    return atlasRegion(kTreePictureSize, 128, 0, 256, 256);
}

// A lumpy ball of leaves: every vertex pushed in or out by noise of its position, so shared corners stay shared.
Mesh leafClump(glm::vec3 centre, glm::vec3 radii, uint32_t seed)
{
    Mesh ball;
    ball.ellipsoid(centre, radii, 5, 8, leaves());
    for (Mesh::Corner& corner : ball.corners) {
        glm::vec3 p = corner.position;
        // Sampling by position rather than by corner index gives corners at the same place the
        // same push, so the surface doesn't crack.
        float n = gradientNoise(p.x * 2.3f + p.z * 0.7f, p.y * 2.3f - p.z * 1.1f, 4096, seed);
        glm::vec3 out = p - centre;
        float length = glm::length(out);
        // A corner at the centre has no outward direction, and dividing by its length would give
        // NaN. The push scales with radii.x on every axis: with radii.x = 1.35, a noise value of
        // 0.5 moves a corner 0.1485 outwards.
        if (length > 1e-4f)
            corner.position = p + out / length * (n * 0.22f * radii.x);
    }
    return ball;
}

}  // namespace

Mesh tree()
{
    Mesh m;
    // A slightly bent trunk with a flared foot.
    m.tube({{0.0f, -0.2f, 0.0f}, {0.04f, 0.9f, 0.0f}, {-0.03f, 1.9f, 0.04f}, {0.02f, 2.7f, 0.0f}},
           {{0.36f, 0.36f}, {0.27f, 0.27f}, {0.22f, 0.22f}, {0.14f, 0.14f}}, 8, bark(), true);
    // The foot's last radius, 0.3 at height 0.35, lies just inside the trunk, whose listed radii
    // interpolate to about 0.315 there, so the flare merges without a step.
    m.lathe({{-0.2f, 0.55f, 0.55f}, {0.0f, 0.52f, 0.52f}, {0.35f, 0.3f, 0.3f}}, 8, bark(), false);
    // Branches reaching into the crown.
    const glm::vec3 forks[3] = {{0.9f, 2.7f, 0.3f}, {-0.8f, 2.8f, -0.3f}, {0.1f, 3.0f, -0.9f}};
    // Each fork ends near the centre of one of the side clumps below, which hides its tip; move a
    // fork and its clump together. Lifting the midpoint by 0.15 arches the branch: the first one
    // passes through (0.45, 2.4, 0.15).
    for (const glm::vec3& fork : forks) {
        glm::vec3 start(0.0f, 1.8f, 0.0f);
        m.tube({start, (start + fork) * 0.5f + glm::vec3(0.0f, 0.15f, 0.0f), fork},
               {{0.12f, 0.12f}, {0.09f, 0.09f}, {0.05f, 0.05f}}, 5, bark(), true);
    }
    // The crown: several overlapping clumps of leaves.
    m.append(leafClump(glm::vec3(0.0f, 3.3f, 0.0f), glm::vec3(1.35f, 1.1f, 1.35f), kScenerySeed), glm::mat4(1.0f));
    m.append(leafClump(glm::vec3(0.85f, 2.75f, 0.35f), glm::vec3(0.85f, 0.7f, 0.85f), kScenerySeed + 1),
             glm::mat4(1.0f));
    m.append(leafClump(glm::vec3(-0.75f, 2.85f, -0.35f), glm::vec3(0.9f, 0.72f, 0.9f), kScenerySeed + 2),
             glm::mat4(1.0f));
    // The topmost clump sets the tree's height: 4.0 + 0.7 = 4.7 before the noise.
    m.append(leafClump(glm::vec3(0.1f, 4.0f, -0.15f), glm::vec3(0.85f, 0.7f, 0.85f), kScenerySeed + 3), glm::mat4(1.0f));
    m.append(leafClump(glm::vec3(0.15f, 2.9f, -0.9f), glm::vec3(0.75f, 0.62f, 0.75f), kScenerySeed + 4),
             glm::mat4(1.0f));
    return m;
}

// The face looks along +z, so the brow, nose, mouth and eyes all sit at positive z.
Mesh stoneHead()
{
    Mesh m;
    UvRect stone = atlas::region(atlas::rockBox);
    UvRect glow = atlas::region(atlas::glowBox);
    UvRect dark = atlas::region(atlas::darkBox);
    // A long-faced head on a short neck, like the old island statues.
    m.lathe({{-0.95f, 0.5f, 0.42f},
             {-0.7f, 0.46f, 0.4f},
             {-0.55f, 0.4f, 0.42f},
             {0.1f, 0.44f, 0.42f},
             {0.7f, 0.44f, 0.4f},
             {0.86f, 0.36f, 0.33f},
             {0.93f, 0.0f, 0.0f}},
            8, stone, true);
    // Heavy brow, long nose, thin mouth, ears.
    m.box(glm::vec3(0.0f, 0.36f, 0.37f), glm::vec3(0.4f, 0.07f, 0.1f), stone);
    Mesh nose;
    nose.extrude({{-0.09f, -0.25f}, {0.09f, -0.25f}, {0.05f, 0.25f}, {-0.05f, 0.25f}}, 0.2f, stone, stone);
    // The rotation applies first, about the nose's own origin, and tips its top forward by 0.12
    // radians; the translation then sets it on the face.
    m.append(nose,
             glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.05f, 0.43f)) *
                 glm::rotate(glm::mat4(1.0f), 0.12f, glm::vec3(1, 0, 0)));
    m.box(glm::vec3(0.0f, -0.33f, 0.42f), glm::vec3(0.2f, 0.03f, 0.03f), dark);
    // Mirrors one eye and one ear across x = 0.
    for (float side : {-1.0f, 1.0f}) {
        m.ellipsoid(glm::vec3(side * 0.19f, 0.22f, 0.39f), glm::vec3(0.09f, 0.05f, 0.04f), 3, 6, glow);
        m.box(glm::vec3(side * 0.46f, 0.15f, 0.0f), glm::vec3(0.06f, 0.28f, 0.11f), stone);
    }
    return m;
}

Image makeTreeTexture()
{
    Image image(kTreePictureSize, kTreePictureSize);
    for (int y = 0; y < kTreePictureSize; ++y) {
        for (int x = 0; x < kTreePictureSize; ++x) {
            float s = x / static_cast<float>(kTreePictureSize);
            float t = y / static_cast<float>(kTreePictureSize);
            if (x < 128) {
                // Bark: deep furrows running up the trunk.
                float furrow = std::fabs(std::sin(
                    (s * 10.0f + 0.6f * fractalNoise(s * 4.0f, t * 4.0f, 4, 3, 0.5f, kScenerySeed + 10)) * 3.14159f));
                // Four times as many noise steps across as along stretch the grain up the trunk.
                float rough = fractalNoise(s * 24.0f, t * 6.0f, 24, 3, 0.5f, kScenerySeed + 11);
                Colour c = mix(rgb(58, 40, 28), rgb(122, 92, 64), std::clamp(furrow * 0.9f + rough * 0.3f, 0.0f, 1.0f));
                image.at(x, y) = c;
            } else {
                // Leaves: clusters in several greens with light catching the tops.
                CellSample cell = cellNoise(s * 24.0f, t * 24.0f, 24, kScenerySeed + 12);
                // One byte of the cell's id gives the whole cell a single tone: id 0x7F0 yields
                // 127, about 0.5.
                float tone = ((cell.id >> 4) & 255u) / 255.0f;
                // The two distances are equal on a cell's border, so edge is 0 there and reaches 1
                // once they differ by 0.25. Brightness thus runs from 0.65 at the border to 1.1
                // inside.
                float edge = std::clamp((cell.second - cell.nearest) * 4.0f, 0.0f, 1.0f);
                Colour c = mix(rgb(38, 88, 34), rgb(104, 160, 58), tone);
                c = scaled(c, 0.65f + 0.45f * edge);
                float broad = fractalNoise(s * 3.0f, t * 3.0f, 3, 3, 0.5f, kScenerySeed + 13);
                image.at(x, y) = scaled(c, 0.95f + 0.15f * broad);
            }
        }
    }
    return image;
}

// Integer division by 6 gives each 6 by 6 block of leaf pixels one shared hash, so the sheen
// varies in patches between 0.3 and 0.45.
Image makeTreeSpecular()
{
    Image image(kTreePictureSize, kTreePictureSize);
    for (int y = 0; y < kTreePictureSize; ++y) {
        for (int x = 0; x < kTreePictureSize; ++x) {
            // Bark is dull, leaves have a waxy sheen.
            float g = x < 128 ? 0.08f : 0.3f + 0.15f * ((hash3(x / 6, y / 6, kScenerySeed + 14) & 255u) / 255.0f);
            image.at(x, y) = Colour{g, g, g, 1.0f};
        }
    }
    return image;
}
