#include "tools/datagen/Models.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/datagen/Atlas.h"

namespace {

const float pi = 3.14159265f;

glm::mat4 moved(glm::vec3 offset)
{
    return glm::translate(glm::mat4(1.0f), offset);
}

glm::mat4 turned(float angle, glm::vec3 axis)
{
    return glm::rotate(glm::mat4(1.0f), angle, axis);
}

// A limb or rod through the given points, its radius running from r0 to r1. Ends that sit inside another solid
// need no caps.
void limb(Mesh& mesh, const std::vector<glm::vec3>& points, float r0, float r1, int sides, const UvRect& uv,
          bool caps = true)
{
    std::vector<glm::vec2> radii;
    for (size_t i = 0; i < points.size(); ++i) {
        float t = points.size() > 1 ? static_cast<float>(i) / static_cast<float>(points.size() - 1) : 0.0f;
        float r = r0 + (r1 - r0) * t;
        radii.emplace_back(r, r);
    }
    mesh.tube(points, radii, sides, uv, caps);
}

// Small round parts: a few rings are enough for a unit seen from the battlefield's cameras.
void ball(Mesh& mesh, glm::vec3 centre, glm::vec3 radii, const UvRect& uv, int rings = 3, int sides = 6)
{
    mesh.ellipsoid(centre, radii, rings, sides, uv);
}

// A crystal: two pyramids joined at their widest ring, optionally with a prism between them.
Mesh crystal(float bottom, float waistLow, float waistHigh, float top, float radius, int sides, const UvRect& uv)
{
    Mesh mesh;
    std::vector<Ring> rings{{bottom, 0.0f, 0.0f}, {waistLow, radius, radius}};
    if (waistHigh > waistLow)
        rings.push_back(Ring{waistHigh, radius, radius});
    rings.push_back(Ring{top, 0.0f, 0.0f});
    mesh.lathe(rings, sides, uv, false);
    return mesh;
}

void boots(Mesh& mesh, float spread, float size)
{
    UvRect leather = atlas::region(atlas::leatherBox);
    for (float side : {-1.0f, 1.0f})
        mesh.box(glm::vec3(side * spread, 0.09f * size, 0.07f * size), glm::vec3(0.13f, 0.09f, 0.21f) * size, leather);
}

// Both ends hide in the boots and the clothes above.
void legs(Mesh& mesh, float spread, float top, float radius)
{
    UvRect dark = atlas::region(atlas::darkBox);
    for (float side : {-1.0f, 1.0f})
        limb(mesh, {{side * spread, 0.12f, 0.0f}, {side * spread, top, 0.0f}}, radius, radius * 1.12f, 4, dark, false);
}

}  // namespace

Mesh meleeBody()
{
    Mesh m;
    UvRect cloth = atlas::region(atlas::clothBox);
    UvRect trim = atlas::region(atlas::trimBox);
    UvRect steel = atlas::region(atlas::steelBox);
    UvRect skin = atlas::region(atlas::skinBox);
    UvRect face = atlas::region(atlas::faceBox);
    UvRect leather = atlas::region(atlas::leatherBox);

    legs(m, 0.2f, 0.8f, 0.15f);
    boots(m, 0.2f, 1.0f);
    // Tunic from the knees to the shoulders.
    m.lathe(
        {{0.5f, 0.46f, 0.38f}, {0.95f, 0.36f, 0.28f}, {1.2f, 0.41f, 0.3f}, {1.42f, 0.45f, 0.31f}, {1.53f, 0.2f, 0.16f}},
        7, cloth, true);
    // Belt with a buckle; its ends lie inside the tunic.
    m.lathe({{0.9f, 0.38f, 0.3f}, {1.02f, 0.385f, 0.305f}}, 7, leather, false);
    m.box(glm::vec3(0.0f, 0.96f, 0.3f), glm::vec3(0.07f, 0.06f, 0.03f), trim);
    // Pauldrons in the team's trim: gold or white is what the overview camera sees first.
    for (float side : {-1.0f, 1.0f})
        ball(m, glm::vec3(side * 0.45f, 1.42f, 0.0f), glm::vec3(0.19f, 0.16f, 0.19f), trim);
    // Sword arm reaching to the grip of part 1, shield arm to the back of part 2.
    limb(m, {{0.45f, 1.38f, 0.0f}, {0.64f, 1.0f, 0.06f}, {0.8f, 0.68f, 0.17f}}, 0.11f, 0.09f, 4, cloth, false);
    ball(m, glm::vec3(0.87f, 0.58f, 0.2f), glm::vec3(0.1f), skin, 2, 5);
    limb(m, {{-0.45f, 1.38f, 0.0f}, {-0.62f, 1.05f, 0.18f}, {-0.62f, 0.84f, 0.4f}}, 0.11f, 0.09f, 4, cloth, false);
    ball(m, glm::vec3(-0.62f, 0.8f, 0.46f), glm::vec3(0.09f), skin, 2, 5);
    // Head (its chin hides the neck) and a crested helmet.
    ball(m, glm::vec3(0.0f, 1.7f, 0.02f), glm::vec3(0.2f, 0.22f, 0.2f), face, 3, 7);
    m.lathe({{1.74f, 0.225f, 0.235f},
             {1.84f, 0.24f, 0.25f},
             {1.94f, 0.19f, 0.2f},
             {2.0f, 0.09f, 0.1f},
             {2.02f, 0.0f, 0.0f}},
            7, steel, true);
    m.box(glm::vec3(0.0f, 2.04f, -0.03f), glm::vec3(0.035f, 0.07f, 0.2f), trim);
    return m;
}

Mesh sword()
{
    Mesh m;
    UvRect steel = atlas::region(atlas::steelBox);
    UvRect trim = atlas::region(atlas::trimBox);
    ball(m, glm::vec3(0.0f, -0.15f, 0.0f), glm::vec3(0.06f), trim, 2, 5);
    limb(m, {{0.0f, -0.12f, 0.0f}, {0.0f, 0.1f, 0.0f}}, 0.045f, 0.045f, 4, atlas::region(atlas::leatherBox), false);
    // Cross-guard across the blade's width.
    m.box(glm::vec3(0.0f, 0.13f, 0.0f), glm::vec3(0.05f, 0.035f, 0.2f), trim);
    // The blade's flat faces look sideways (x), so a swing about x cuts edge first.
    Mesh blade;
    blade.extrude({{-0.08f, 0.16f}, {0.08f, 0.16f}, {0.07f, 1.05f}, {0.0f, 1.28f}, {-0.07f, 1.05f}}, 0.05f, steel,
                  steel);
    m.append(blade, turned(pi * 0.5f, glm::vec3(0, 1, 0)));
    return m;
}

namespace {

// A heater shield outline, counter-clockwise, scaled about its centre.
std::vector<glm::vec2> heaterOutline(float scale)
{
    const glm::vec2 centre(0.0f, 0.75f);
    std::vector<glm::vec2> points{{-0.4f, 1.3f},  {-0.4f, 0.78f}, {-0.33f, 0.48f}, {-0.18f, 0.26f}, {0.0f, 0.12f},
                                  {0.18f, 0.26f}, {0.33f, 0.48f}, {0.4f, 0.78f},   {0.4f, 1.3f},    {0.0f, 1.34f}};
    for (glm::vec2& p : points)
        p = centre + (p - centre) * scale;
    return points;
}

std::vector<glm::vec2> circleOutline(float radius, int sides)
{
    std::vector<glm::vec2> points;
    for (int i = 0; i < sides; ++i) {
        float a = 2.0f * pi * static_cast<float>(i) / static_cast<float>(sides);
        points.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return points;
}

}  // namespace

Mesh shield()
{
    Mesh m;
    UvRect cloth = atlas::region(atlas::clothBox);
    UvRect trim = atlas::region(atlas::trimBox);
    // A metal-rimmed board: the rim plate behind, the painted face in front of it.
    m.extrude(heaterOutline(1.0f), 0.06f, trim, trim);
    Mesh front;
    front.extrude(heaterOutline(0.84f), 0.04f, cloth, trim);
    m.append(front, moved(glm::vec3(0.0f, 0.0f, 0.04f)));
    ball(m, glm::vec3(0.0f, 0.86f, 0.06f), glm::vec3(0.1f, 0.1f, 0.06f), atlas::region(atlas::steelBox), 2, 6);
    return m;
}

Mesh rangedBody()
{
    Mesh m;
    UvRect cloth = atlas::region(atlas::clothBox);
    UvRect leather = atlas::region(atlas::leatherBox);
    UvRect skin = atlas::region(atlas::skinBox);
    UvRect face = atlas::region(atlas::faceBox);
    UvRect trim = atlas::region(atlas::trimBox);

    legs(m, 0.17f, 0.78f, 0.13f);
    boots(m, 0.17f, 0.9f);
    // Tunic, leather jerkin over the chest, belt.
    m.lathe(
        {{0.55f, 0.38f, 0.32f}, {0.8f, 0.34f, 0.28f}, {1.05f, 0.33f, 0.26f}, {1.3f, 0.38f, 0.28f}, {1.4f, 0.2f, 0.16f}},
        7, cloth, true);
    // A leather strap across the chest.
    m.tube({{0.3f, 0.9f, 0.3f}, {0.0f, 1.12f, 0.32f}, {-0.3f, 1.34f, 0.27f}},
           {{0.015f, 0.06f}, {0.015f, 0.06f}, {0.015f, 0.06f}}, 4, leather, true);
    m.lathe({{0.86f, 0.35f, 0.285f}, {0.95f, 0.35f, 0.285f}}, 7, trim, false);
    // A short cape hangs from the shoulders.
    Mesh cape;
    cape.extrude({{-0.3f, -0.5f}, {0.0f, -0.62f}, {0.3f, -0.5f}, {0.33f, 0.45f}, {-0.33f, 0.45f}}, 0.04f, cloth, cloth);
    m.append(cape, moved(glm::vec3(0.0f, 0.9f, -0.31f)) * turned(0.12f, glm::vec3(1, 0, 0)));
    // Bow arm raised forward to the grip of the bow, drawing hand at the chest.
    limb(m, {{0.36f, 1.33f, 0.0f}, {0.6f, 1.15f, 0.14f}, {0.8f, 1.03f, 0.22f}}, 0.09f, 0.075f, 4, cloth, false);
    limb(m, {{0.66f, 1.12f, 0.17f}, {0.8f, 1.03f, 0.22f}}, 0.085f, 0.085f, 4, leather, false);
    ball(m, glm::vec3(0.86f, 1.0f, 0.2f), glm::vec3(0.085f), skin, 2, 5);
    limb(m, {{-0.36f, 1.33f, 0.0f}, {-0.46f, 1.1f, 0.2f}, {-0.22f, 1.12f, 0.36f}}, 0.09f, 0.075f, 4, cloth, false);
    ball(m, glm::vec3(-0.16f, 1.12f, 0.38f), glm::vec3(0.08f), skin, 2, 5);
    for (float side : {-1.0f, 1.0f})
        ball(m, glm::vec3(side * 0.36f, 1.36f, 0.0f), glm::vec3(0.13f, 0.11f, 0.13f), leather);
    // Head in a pointed hood that leaves the face free; the hood hides the neck.
    ball(m, glm::vec3(0.0f, 1.62f, 0.04f), glm::vec3(0.18f, 0.2f, 0.18f), face, 3, 7);
    ball(m, glm::vec3(0.0f, 1.66f, -0.04f), glm::vec3(0.225f, 0.24f, 0.2f), cloth, 3, 7);
    limb(m, {{0.0f, 1.78f, -0.12f}, {0.0f, 1.9f, -0.26f}, {0.0f, 1.94f, -0.38f}}, 0.12f, 0.0f, 4, cloth, false);
    return m;
}

Mesh bow()
{
    Mesh m;
    UvRect wood = atlas::region(atlas::woodBox);
    // Limbs bend forward (+z) from the grip; the string runs straight between the tips.
    std::vector<glm::vec3> limbPath;
    std::vector<glm::vec2> radii;
    const int points = 7;
    for (int i = 0; i < points; ++i) {
        float t = static_cast<float>(i) / (points - 1);
        float y = -0.15f + 1.3f * t;
        float fromGrip = (y - 0.5f) / 0.65f;
        float bend = 0.22f * (1.0f - fromGrip * fromGrip);
        limbPath.emplace_back(0.0f, y, bend);
        float r = 0.05f - 0.022f * std::fabs(fromGrip);
        radii.emplace_back(r, r);
    }
    m.tube(limbPath, radii, 4, wood, true);
    limb(m, {{0.0f, 0.4f, 0.22f}, {0.0f, 0.6f, 0.22f}}, 0.062f, 0.062f, 4, atlas::region(atlas::leatherBox));
    limb(m, {{0.0f, -0.14f, 0.0f}, {0.0f, 1.14f, 0.0f}}, 0.013f, 0.013f, 3, atlas::region(atlas::parchmentBox), false);
    return m;
}

Mesh quiver()
{
    Mesh m;
    UvRect leather = atlas::region(atlas::leatherBox);
    UvRect trim = atlas::region(atlas::trimBox);
    // Slung across the back: the attachment point sits at the nape of the neck.
    glm::vec3 bottom(0.2f, -0.8f, -0.16f);
    glm::vec3 top(-0.08f, -0.05f, -0.16f);
    glm::vec3 along = glm::normalize(top - bottom);
    limb(m, {bottom, top}, 0.1f, 0.11f, 5, leather);
    for (float t : {0.15f, 0.85f})
        limb(m, {bottom + (top - bottom) * t, bottom + (top - bottom) * (t + 0.06f)}, 0.118f, 0.118f, 5, trim, false);
    // Fletched arrows standing out of the top.
    for (int i = 0; i < 3; ++i) {
        glm::vec3 side(std::cos(i * 2.1f) * 0.05f, 0.0f, std::sin(i * 2.1f) * 0.05f);
        glm::vec3 start = top + side;
        limb(m, {start, start + along * 0.2f}, 0.02f, 0.02f, 3, atlas::region(atlas::woodBox), false);
        Mesh feather;
        feather.box(glm::vec3(0.0f), glm::vec3(0.05f, 0.07f, 0.012f), trim);
        glm::mat4 place =
            moved(start + along * 0.15f) * turned(0.36f, glm::vec3(0, 0, 1)) * turned(i * 1.05f, glm::vec3(0, 1, 0));
        m.append(feather, place);
    }
    return m;
}

Mesh arrow()
{
    Mesh m;
    limb(m, {{0.0f, -0.44f, 0.0f}, {0.0f, 0.32f, 0.0f}}, 0.035f, 0.035f, 5, atlas::region(atlas::woodBox));
    m.lathe({{0.3f, 0.085f, 0.085f}, {0.52f, 0.0f, 0.0f}}, 4, atlas::region(atlas::steelBox), true);
    UvRect trim = atlas::region(atlas::trimBox);
    for (int i = 0; i < 3; ++i) {
        Mesh feather;
        feather.box(glm::vec3(0.0f, 0.0f, 0.055f), glm::vec3(0.008f, 0.09f, 0.035f), trim);
        m.append(feather, moved(glm::vec3(0.0f, -0.34f, 0.0f)) * turned(i * 2.0944f, glm::vec3(0, 1, 0)));
    }
    return m;
}

Mesh clericBody()
{
    Mesh m;
    UvRect cloth = atlas::region(atlas::clothBox);
    UvRect trim = atlas::region(atlas::trimBox);
    UvRect skin = atlas::region(atlas::skinBox);
    UvRect face = atlas::region(atlas::faceBox);

    // A long robe down to the ground.
    m.lathe(
        {{0.0f, 0.5f, 0.46f}, {0.9f, 0.36f, 0.31f}, {1.2f, 0.34f, 0.28f}, {1.42f, 0.38f, 0.3f}, {1.52f, 0.18f, 0.15f}},
        7, cloth, true);
    m.lathe({{0.92f, 0.36f, 0.305f}, {1.02f, 0.355f, 0.3f}}, 7, trim, false);
    // A stole hanging down the front.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec3> path{
            {side * 0.12f, 0.25f, 0.445f}, {side * 0.12f, 0.9f, 0.325f}, {side * 0.12f, 1.38f, 0.315f}};
        m.tube(path, {{0.012f, 0.06f}, {0.012f, 0.06f}, {0.012f, 0.06f}}, 4, trim, true);
    }
    // Wide sleeves to the staff hand and the book hand.
    limb(m, {{0.36f, 1.38f, 0.0f}, {0.56f, 1.12f, 0.12f}, {0.76f, 0.98f, 0.2f}}, 0.1f, 0.14f, 4, cloth);
    ball(m, glm::vec3(0.86f, 0.96f, 0.2f), glm::vec3(0.085f), skin, 2, 5);
    limb(m, {{-0.36f, 1.38f, 0.0f}, {-0.52f, 1.08f, 0.22f}, {-0.56f, 0.92f, 0.42f}}, 0.1f, 0.14f, 4, cloth);
    ball(m, glm::vec3(-0.6f, 0.86f, 0.5f), glm::vec3(0.085f), skin, 2, 5);
    // Head (its chin hides the neck) with a tall mitre.
    ball(m, glm::vec3(0.0f, 1.68f, 0.02f), glm::vec3(0.19f, 0.21f, 0.19f), face, 3, 7);
    m.lathe({{1.78f, 0.2f, 0.2f}, {1.86f, 0.21f, 0.2f}}, 7, trim, true);
    m.lathe({{1.86f, 0.2f, 0.19f}, {2.1f, 0.15f, 0.12f}, {2.24f, 0.0f, 0.0f}}, 7, cloth, false);
    m.box(glm::vec3(0.0f, 2.02f, 0.16f), glm::vec3(0.02f, 0.1f, 0.02f), trim);
    m.box(glm::vec3(0.0f, 2.04f, 0.16f), glm::vec3(0.07f, 0.02f, 0.02f), trim);
    return m;
}

Mesh staff()
{
    Mesh m;
    UvRect iron = atlas::region(atlas::ironBox);
    limb(m, {{0.0f, -0.45f, 0.0f}, {0.0f, 1.55f, 0.0f}}, 0.04f, 0.048f, 4, atlas::region(atlas::woodBox));
    // Four prongs hold a glowing crystal.
    for (int i = 0; i < 4; ++i) {
        float a = i * pi * 0.5f + pi * 0.25f;
        glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        limb(m, {{0.0f, 1.5f, 0.0f}, out * 0.12f + glm::vec3(0, 1.64f, 0), out * 0.09f + glm::vec3(0, 1.86f, 0)},
             0.035f, 0.015f, 3, iron, false);
    }
    limb(m, {{0.0f, 1.45f, 0.0f}, {0.0f, 1.56f, 0.0f}}, 0.07f, 0.07f, 4, atlas::region(atlas::trimBox));
    m.append(crystal(1.56f, 1.74f, 1.78f, 2.02f, 0.12f, 6, atlas::region(atlas::glowBox)), glm::mat4(1.0f));
    return m;
}

Mesh book()
{
    Mesh m;
    UvRect leather = atlas::region(atlas::leatherBox);
    UvRect parchment = atlas::region(atlas::parchmentBox);
    UvRect trim = atlas::region(atlas::trimBox);
    Mesh open;
    // Two thick covers in a shallow V with their pages on top, big enough to read from afar.
    for (float side : {-1.0f, 1.0f}) {
        Mesh half;
        half.box(glm::vec3(side * 0.16f, 0.0f, 0.0f), glm::vec3(0.16f, 0.025f, 0.21f), leather);
        half.box(glm::vec3(side * 0.15f, 0.055f, 0.0f), glm::vec3(0.14f, 0.035f, 0.19f), parchment);
        half.box(glm::vec3(side * 0.27f, 0.0f, 0.17f), glm::vec3(0.045f, 0.03f, 0.045f), trim);
        open.append(half, turned(side * 0.18f, glm::vec3(0, 0, 1)));
    }
    // Held in front of the chest, pages turned up towards the reader.
    m.append(open, moved(glm::vec3(0.06f, 0.94f, -0.04f)) * turned(-0.55f, glm::vec3(1, 0, 0)));
    return m;
}

Mesh bruteBody()
{
    Mesh m;
    UvRect cloth = atlas::region(atlas::clothBox);
    UvRect trim = atlas::region(atlas::trimBox);
    UvRect skin = atlas::region(atlas::skinBox);
    UvRect face = atlas::region(atlas::faceBox);
    UvRect iron = atlas::region(atlas::ironBox);
    UvRect fur = atlas::region(atlas::furBox);
    UvRect parchment = atlas::region(atlas::parchmentBox);

    legs(m, 0.32f, 0.72f, 0.21f);
    boots(m, 0.32f, 1.35f);
    // A barrel of a body, widest at the shoulders.
    m.lathe({{0.55f, 0.56f, 0.46f},
             {0.9f, 0.64f, 0.52f},
             {1.3f, 0.74f, 0.56f},
             {1.62f, 0.8f, 0.56f},
             {1.82f, 0.42f, 0.34f}},
            8, cloth, true);
    m.lathe({{0.78f, 0.62f, 0.51f}, {0.94f, 0.655f, 0.53f}}, 8, atlas::region(atlas::leatherBox), false);
    m.box(glm::vec3(0.0f, 0.87f, 0.53f), glm::vec3(0.12f, 0.1f, 0.04f), trim);
    // A mantle in the team's cloth with a fur collar, and trimmed shoulder plates, all seen from above.
    m.lathe({{1.55f, 0.84f, 0.6f}, {1.68f, 0.9f, 0.66f}, {1.8f, 0.66f, 0.5f}}, 8, cloth, true);
    m.lathe({{1.78f, 0.6f, 0.46f}, {1.86f, 0.52f, 0.42f}, {1.92f, 0.3f, 0.26f}}, 8, fur, true);
    for (float side : {-1.0f, 1.0f})
        ball(m, glm::vec3(side * 0.75f, 1.68f, 0.0f), glm::vec3(0.28f, 0.22f, 0.28f), trim, 3, 7);
    // Heavy arms: hammer hand at the grip of part 1, buckler hand behind part 2.
    limb(m, {{0.75f, 1.6f, 0.0f}, {0.95f, 1.1f, 0.05f}, {1.03f, 0.72f, 0.18f}}, 0.18f, 0.14f, 5, skin, false);
    limb(m, {{0.97f, 1.0f, 0.08f}, {1.03f, 0.74f, 0.18f}}, 0.16f, 0.16f, 5, iron);
    ball(m, glm::vec3(1.05f, 0.6f, 0.2f), glm::vec3(0.14f), skin, 2, 5);
    limb(m, {{-0.75f, 1.6f, 0.0f}, {-0.95f, 1.15f, 0.2f}, {-0.86f, 0.9f, 0.42f}}, 0.18f, 0.14f, 5, skin, false);
    limb(m, {{-0.94f, 1.08f, 0.26f}, {-0.87f, 0.92f, 0.4f}}, 0.16f, 0.16f, 5, iron);
    ball(m, glm::vec3(-0.84f, 0.85f, 0.47f), glm::vec3(0.13f), skin, 2, 5);
    // A small head thrust forward under a horned helmet.
    ball(m, glm::vec3(0.0f, 1.93f, 0.24f), glm::vec3(0.21f, 0.22f, 0.21f), face, 3, 7);
    Mesh helmet;
    helmet.lathe({{0.0f, 0.235f, 0.235f}, {0.1f, 0.235f, 0.235f}, {0.2f, 0.17f, 0.17f}, {0.26f, 0.0f, 0.0f}}, 7, iron,
                 true);
    m.append(helmet, moved(glm::vec3(0.0f, 1.97f, 0.22f)));
    for (float side : {-1.0f, 1.0f})
        limb(m, {{side * 0.2f, 2.05f, 0.22f}, {side * 0.38f, 2.14f, 0.24f}, {side * 0.45f, 2.34f, 0.16f}}, 0.07f, 0.0f,
             4, parchment, false);
    return m;
}

Mesh hammer()
{
    Mesh m;
    UvRect iron = atlas::region(atlas::ironBox);
    UvRect trim = atlas::region(atlas::trimBox);
    // Held a little further out than the other hand pieces: the brute's hands sit wider.
    const float out = 0.15f;
    limb(m, {{out, -0.35f, 0.0f}, {out, 1.2f, 0.0f}}, 0.065f, 0.06f, 4, atlas::region(atlas::woodBox), false);
    ball(m, glm::vec3(out, -0.38f, 0.0f), glm::vec3(0.08f), iron, 2, 5);
    m.box(glm::vec3(out, 1.32f, 0.0f), glm::vec3(0.17f, 0.17f, 0.3f), iron);
    for (float side : {-1.0f, 1.0f})
        m.box(glm::vec3(out, 1.32f, side * 0.2f), glm::vec3(0.185f, 0.185f, 0.035f), trim);
    return m;
}

Mesh buckler()
{
    Mesh m;
    Mesh disc;
    disc.extrude(circleOutline(0.42f, 8), 0.05f, atlas::region(atlas::ironBox), atlas::region(atlas::ironBox));
    Mesh face;
    face.extrude(circleOutline(0.34f, 8), 0.04f, atlas::region(atlas::clothBox), atlas::region(atlas::trimBox));
    disc.append(face, moved(glm::vec3(0.0f, 0.0f, 0.035f)));
    disc.ellipsoid(glm::vec3(0.0f, 0.0f, 0.06f), glm::vec3(0.1f, 0.1f, 0.07f), 2, 5, atlas::region(atlas::trimBox));
    m.append(disc, moved(glm::vec3(-0.15f, 0.88f, 0.0f)));
    return m;
}

Mesh ancient()
{
    Mesh m;
    UvRect stone = atlas::region(atlas::stoneBox);
    UvRect glow = atlas::region(atlas::glowBox);
    UvRect cloth = atlas::region(atlas::clothBox);
    UvRect trim = atlas::region(atlas::trimBox);

    // A stepped plinth on a foundation reaching below y = 0: the drawn ground lies 1.5 below the ground
    // units stand on, and the monument must not hover over it.
    m.lathe({{-1.8f, 2.9f, 2.9f},
             {0.0f, 3.0f, 3.0f},
             {0.45f, 3.0f, 3.0f},
             {0.46f, 2.55f, 2.55f},
             {0.85f, 2.55f, 2.55f},
             {0.86f, 1.75f, 1.75f}},
            8, stone, true);
    // The monolith, tapering upwards with a lip at the crown.
    m.lathe({{0.8f, 1.7f, 1.7f}, {2.5f, 1.45f, 1.45f}, {4.8f, 1.15f, 1.15f}, {5.15f, 1.3f, 1.3f}, {5.4f, 0.95f, 0.95f}},
            6, stone, true);
    // Glowing rune bands.
    m.lathe({{2.9f, 1.4f, 1.4f}, {3.12f, 1.37f, 1.37f}}, 6, glow, true);
    m.lathe({{4.3f, 1.22f, 1.22f}, {4.48f, 1.2f, 1.2f}}, 6, glow, true);
    // Stone buttresses leaning on the monolith like roots.
    // They meet the monolith's edges; the banners hang on its faces between them.
    for (int i = 0; i < 6; ++i) {
        float a = i * pi / 3.0f;
        glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
        std::vector<glm::vec3> path{out * 2.7f + glm::vec3(0, 0.5f, 0), out * 2.1f + glm::vec3(0, 1.3f, 0),
                                    out * 1.5f + glm::vec3(0, 2.4f, 0)};
        m.tube(path, {{0.38f, 0.28f}, {0.3f, 0.22f}, {0.0f, 0.0f}}, 4, stone, true);
    }
    // Team banners on three faces, one of them turned to -x, towards the overview camera.
    for (int i = 0; i < 3; ++i) {
        float a = pi / 6.0f + i * 2.0f * pi / 3.0f;
        Mesh banner;
        banner.extrude({{-0.5f, 1.1f}, {-0.5f, -0.95f}, {0.0f, -1.3f}, {0.5f, -0.95f}, {0.5f, 1.1f}}, 0.05f, cloth,
                       trim);
        limb(banner, {{-0.62f, 1.12f, 0.0f}, {0.62f, 1.12f, 0.0f}}, 0.06f, 0.06f, 6, trim);
        // Leaning in at the top, following the taper of the monolith.
        glm::mat4 place =
            turned(a, glm::vec3(0, 1, 0)) * moved(glm::vec3(0.0f, 3.55f, 1.24f)) * turned(-0.13f, glm::vec3(1, 0, 0));
        m.append(banner, place);
    }
    // A crown of stone prongs around the team crystal.
    for (int i = 0; i < 5; ++i) {
        float a = i * 2.0f * pi / 5.0f;
        glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
        m.tube({out * 0.85f + glm::vec3(0, 5.2f, 0), out * 1.15f + glm::vec3(0, 5.9f, 0),
                out * 0.95f + glm::vec3(0, 6.5f, 0)},
               {{0.24f, 0.2f}, {0.18f, 0.15f}, {0.0f, 0.0f}}, 4, stone, true);
    }
    m.append(crystal(5.2f, 6.3f, 6.6f, 7.6f, 0.85f, 6, glow), glm::mat4(1.0f));
    return m;
}

Mesh shard()
{
    Mesh m;
    UvRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    m.append(crystal(-1.5f, -0.25f, 0.45f, 1.5f, 0.55f, 6, whole), glm::mat4(1.0f));
    // Three small crystals float around the big one.
    for (int i = 0; i < 3; ++i) {
        float a = i * 2.0f * pi / 3.0f + 0.4f;
        glm::mat4 place = moved(glm::vec3(std::cos(a) * 0.95f, -0.3f + 0.3f * i, std::sin(a) * 0.95f)) *
            turned(0.5f, glm::vec3(std::sin(a), 0.0f, -std::cos(a)));
        m.append(crystal(-0.4f, -0.05f, 0.05f, 0.45f, 0.18f, 5, whole), place);
    }
    return m;
}
