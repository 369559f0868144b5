#include "tools/datagen/Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "game/DesignFacts.h"
#include "tools/datagen/Image.h"
#include "tools/datagen/Noise.h"

namespace {

// Places the game puts things (world x, z).
const glm::vec2 kRedAncient = design::redAncientPlace;
const glm::vec2 kBlueAncient = design::blueAncientPlace;
const glm::vec2 kRedSpawnCentre = design::redSpawnCorner + 0.5f * static_cast<float>(design::spawnSpread);
const glm::vec2 kBlueSpawnCentre = design::blueSpawnCorner + 0.5f * static_cast<float>(design::spawnSpread);
// The corner where the start-up scenery stands.
const glm::vec2 kSceneryCorner(0.0f, 0.0f);

const uint32_t kTerrainSeed = 7301;

float smooth(float edge0, float edge1, float x)
{
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float distanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b)
{
    glm::vec2 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// How far a point lies outside the land the armies walk on (0 inside).
float outsideBattlefield(glm::vec2 p)
{
    // The corridor between the ancients is wide enough for the crowd to push about in.
    float corridor = distanceToSegment(p, kRedAncient, kBlueAncient) - 19.0f;
    float redBase = glm::length(p - kRedAncient) - 17.0f;
    float blueBase = glm::length(p - kBlueAncient) - 17.0f;
    float spawns = std::min(glm::length(p - kRedSpawnCentre), glm::length(p - kBlueSpawnCentre)) - 13.0f;
    // A wobbly border looks less drawn with a ruler.
    float wobble = 4.0f * gradientNoise(p.x / 17.0f, p.y / 17.0f, 64, kTerrainSeed + 5);
    return std::max(0.0f, std::min(std::min(corridor, spawns), std::min(redBase, blueBase)) + wobble);
}

// Flat steps with steep risers: rocky ledges on the hillsides.
float terraced(float height, float stepHeight)
{
    float level = std::floor(height / stepHeight);
    float within = height / stepHeight - level;
    float riser = smooth(0.55f, 0.9f, within);
    return (level + riser) * stepHeight * 0.45f + height * 0.55f;
}

// Heights above `knee` grow ever slower, so the peaks stay inside the picture's range.
float softCeiling(float height, float knee, float ceiling)
{
    if (height <= knee)
        return height;
    float room = ceiling - knee;
    float over = height - knee;
    return knee + room * over / (over + room);
}

// World height of the logic ground at (x, z), before rounding to bytes.
float designHeight(float x, float z)
{
    glm::vec2 p(x, z);
    // Gently rolling plain around world height 2.
    float plain = 2.0f + 1.1f * fractalNoise(x / 40.0f, z / 40.0f, 64, 3, 0.45f, kTerrainSeed) +
        0.25f * gradientNoise(x / 9.0f, z / 9.0f, 64, kTerrainSeed + 1);

    float outside = outsideBattlefield(p);
    float ridges = ridgedNoise(x / 42.0f, z / 42.0f, 64, 4, kTerrainSeed + 2);
    float rolling = 0.5f + 0.5f * fractalNoise(x / 26.0f, z / 26.0f, 64, 4, 0.5f, kTerrainSeed + 3);

    // Foothills begin at the edge of the battlefield, mountains further out.
    float foothills = smooth(0.0f, 14.0f, outside) * (1.0f + 5.0f * rolling);
    float reach = 22.0f + 12.0f * gradientNoise(x / 30.0f, z / 30.0f, 64, kTerrainSeed + 8);
    float mountains = smooth(4.0f, 4.0f + reach, outside) * 16.0f * std::pow(ridges, 1.6f);

    // A rim of high ground along the far edges closes the view.
    float toEdge = std::min(std::min(x, 128.0f - x), std::min(z, 128.0f - z));
    float rim = smooth(18.0f, 0.0f, toEdge) * (4.0f + 9.0f * ridges);

    // A flat-topped mesa with steep rocky flanks north-east of the battle.
    float mesaDistance = glm::length((p - glm::vec2(92.0f, 96.0f)) * glm::vec2(1.0f, 1.3f)) +
        3.0f * gradientNoise(x / 6.0f, z / 6.0f, 64, kTerrainSeed + 4);
    float mesa = 9.0f * smooth(14.0f, 11.0f, mesaDistance);

    // A lone rocky knoll on the red side, seen from the overview.
    float knollDistance =
        glm::length(p - glm::vec2(100.0f, 60.0f)) + 2.0f * gradientNoise(x / 5.0f, z / 5.0f, 64, kTerrainSeed + 6);
    float knoll = 8.0f * smooth(11.0f, 4.0f, knollDistance);

    // Ledges of uneven height, only on the high ground.
    float ledge = 3.0f + 1.2f * gradientNoise(x / 20.0f, z / 20.0f, 64, kTerrainSeed + 7);
    float high = mountains + rim;
    // The ledges are cut into a tilted copy of the ground, so they cross the slopes instead of ringing them.
    float tilt = 2.5f * gradientNoise(x / 14.0f, z / 14.0f, 64, kTerrainSeed + 10);
    float ledged = terraced(high + tilt, ledge) - tilt;
    float relief = foothills + high + (ledged - high) * smooth(0.5f, 3.0f, high);
    relief = std::max(relief, std::max(mesa, knoll) * smooth(0.0f, 5.0f, outside));

    // The scenery corner stays level with a gentle slope up to the hills around it. The start-up camera's eye
    // is at height 0 above (0, 5): the drawn ground (1.5 below this one) must stay clearly beneath it.
    const float cornerGround = 0.5f;
    float cornerCalm = smooth(40.0f, 10.0f, glm::length(p - kSceneryCorner));
    float height = plain + relief * (1.0f - cornerCalm);
    height = height * (1.0f - cornerCalm) + cornerGround * cornerCalm;
    // A faint ripple below one byte breaks the rounding into irregular edges instead of contour lines.
    height += 0.07f * gradientNoise(x * 1.3f, z * 1.3f, 166, kTerrainSeed + 9);
    return softCeiling(height, 13.0f, 19.5f);
}

unsigned char toByte(float worldHeight)
{
    float value = (worldHeight - Terrain::lowest) / Terrain::range * 255.0f;
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

}  // namespace

Terrain::Terrain() : bytes(static_cast<size_t>(size) * size, 0)
{
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Sample the middle of the cell a unit standing in it reads.
            float x = (column + 0.5f) / cellsPerUnit;
            float z = (row + 0.5f) / cellsPerUnit;
            bytes[static_cast<size_t>(row) * size + column] = toByte(designHeight(x, z));
        }
    }
}

unsigned char Terrain::byteAt(int row, int column) const
{
    return bytes[static_cast<size_t>(std::clamp(row, 0, size - 1)) * size + std::clamp(column, 0, size - 1)];
}

float Terrain::groundAt(float x, float z) const
{
    int column = static_cast<int>(std::floor(x * cellsPerUnit));
    int row = static_cast<int>(std::floor(z * cellsPerUnit));
    return byteAt(row, column) / 255.0f * range + lowest;
}

bool Terrain::save(const std::string& dataDir) const
{
    Image picture(size, size);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            float v = byteAt(row, column) / 255.0f;
            // Grid row 0 is the bottom row of the picture.
            picture.at(column, size - 1 - row) = Colour{v, v, v, 1.0f};
        }
    }
    bool ok = picture.save(dataDir + "/base/Heightmap.bmp", 1);

    // The drawn terrain sits 1.5 units below the ground units walk on; lifting its height picture by
    // 13 levels (13 / 255 * 30 = 1.53 units) puts the drawn ground under the units' feet again.
    Image drawn(size, size);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            float v = std::min(255, byteAt(row, column) + drawnGroundLift) / 255.0f;
            drawn.at(column, size - 1 - row) = Colour{v, v, v, 1.0f};
        }
    }
    // The terrain texture takes RGB: a one-channel picture has no core-profile texture format.
    ok = drawn.save(dataDir + "/base/test.png", 3) && ok;
    return ok;
}

bool Terrain::savePreview(const std::string& path) const
{
    Image map(size * 2, size * 2);
    glm::vec3 sun = glm::normalize(glm::vec3(30.0f, 40.0f, 30.0f));
    for (int y = 0; y < map.height; ++y) {
        for (int x = 0; x < map.width; ++x) {
            // North (+z) up in the preview.
            int column = x / 2;
            int row = size - 1 - y / 2;
            float h = byteAt(row, column) / 255.0f * range;
            float hx = (byteAt(row, column + 1) - byteAt(row, column - 1)) / 255.0f * range;
            float hz = (byteAt(row + 1, column) - byteAt(row - 1, column)) / 255.0f * range;
            glm::vec3 normal = glm::normalize(glm::vec3(-hx, 2.0f / cellsPerUnit, -hz));
            float light = 0.35f + 0.65f * std::max(0.0f, glm::dot(normal, sun));
            float slope = 1.0f - normal.y;
            Colour grass = mix(rgb(70, 120, 50), rgb(120, 140, 70), std::clamp(h / 20.0f, 0.0f, 1.0f));
            Colour ground = mix(grass, rgb(120, 115, 110), std::clamp((slope - 0.25f) / 0.2f, 0.0f, 1.0f));
            map.at(x, y) = scaled(ground, light);
        }
    }
    auto mark = [&map](glm::vec2 p, Colour c, float radius) {
        map.ring(p.x * 4.0f, (128.0f - p.y) * 4.0f, radius, 2.0f, c);
    };
    mark(kRedAncient, rgb(255, 40, 40), 12.0f);
    mark(kBlueAncient, rgb(40, 80, 255), 12.0f);
    auto area = [&map](glm::vec2 corner, Colour c) {
        const float spread = static_cast<float>(design::spawnSpread);
        map.fillRect(corner.x * 4.0f, (128.0f - corner.y - spread) * 4.0f, (corner.x + spread) * 4.0f,
                     (128.0f - corner.y) * 4.0f, c);
    };
    area(design::redSpawnCorner, rgb(255, 40, 40, 0.3f));
    area(design::blueSpawnCorner, rgb(40, 80, 255, 0.3f));
    map.line(kRedAncient.x * 4, (128 - kRedAncient.y) * 4, kBlueAncient.x * 4, (128 - kBlueAncient.y) * 4, 1.5f,
             rgb(255, 255, 255, 0.6f));
    // The overview eye and the first ground it sees.
    map.fillCircle(design::overviewEye.x * 4.0f, (128.0f - design::overviewEye.z) * 4.0f, 5, rgb(255, 255, 0));
    return map.save(path, 3);
}

void Terrain::report() const
{
    int steepest = 0;
    float minimum = 100.0f;
    float maximum = -100.0f;
    // Walk the straight line between the ancients cell by cell.
    glm::vec2 step = (kBlueAncient - kRedAncient) / 400.0f;
    float previous = groundAt(kRedAncient.x, kRedAncient.y);
    for (int i = 1; i <= 400; ++i) {
        glm::vec2 p = kRedAncient + step * static_cast<float>(i);
        float h = groundAt(p.x, p.y);
        steepest = std::max(steepest, static_cast<int>(std::lround(std::fabs(h - previous) / range * 255.0f)));
        minimum = std::min(minimum, h);
        maximum = std::max(maximum, h);
        previous = h;
    }
    int spawnStep = 0;
    const int spread = design::spawnSpread;
    for (glm::vec2 corner : {design::redSpawnCorner, design::blueSpawnCorner}) {
        const int x = static_cast<int>(corner.x);
        const int z = static_cast<int>(corner.y);
        for (int row = z * 2 - 4; row < (z + spread) * 2 + 4; ++row)
            for (int column = x * 2 - 4; column < (x + spread) * 2 + 4; ++column)
                spawnStep = std::max({spawnStep, std::abs(byteAt(row, column) - byteAt(row, column + 1)),
                                      std::abs(byteAt(row, column) - byteAt(row + 1, column))});
    }
    std::printf("battle line: heights %.2f .. %.2f, steepest step %d (bytes); spawn areas steepest step %d\n", minimum,
                maximum, steepest, spawnStep);
    std::printf("ancients stand at %.2f (red) and %.2f (blue); scenery corner at %.2f\n",
                groundAt(kRedAncient.x, kRedAncient.y), groundAt(kBlueAncient.x, kBlueAncient.y), groundAt(0.5f, 0.5f));
}

std::vector<PreviewVertex> Terrain::triangles(int step) const
{
    // The tessellated terrain is placed 1.5 below the ground the units stand on.
    const float drawnDrop = 1.5f;
    auto vertex = [this, drawnDrop](int row, int column) {
        PreviewVertex v;
        float h = byteAt(row, column) / 255.0f * range + lowest - drawnDrop;
        v.position = glm::vec3(column / cellsPerUnit, h, row / cellsPerUnit);
        float hx = (byteAt(row, column + 1) - byteAt(row, column - 1)) / 255.0f * range;
        float hz = (byteAt(row + 1, column) - byteAt(row - 1, column)) / 255.0f * range;
        v.normal = glm::normalize(glm::vec3(-hx, 2.0f / cellsPerUnit, -hz));
        v.uv = glm::vec2(column / cellsPerUnit, row / cellsPerUnit);
        return v;
    };
    std::vector<PreviewVertex> result;
    for (int row = 0; row + step < size; row += step) {
        for (int column = 0; column + step < size; column += step) {
            PreviewVertex a = vertex(row, column);
            PreviewVertex b = vertex(row, column + step);
            PreviewVertex c = vertex(row + step, column);
            PreviewVertex d = vertex(row + step, column + step);
            // Counter-clockwise seen from above.
            result.insert(result.end(), {a, c, b, b, c, d});
        }
    }
    return result;
}
