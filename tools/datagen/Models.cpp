#include "tools/datagen/Models.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/datagen/Atlas.h"

namespace {

const float kPi = 3.14159265f;

// Sides of the units' round bodies, heads and helmets: an odd count puts a flat face (not an edge) at the front, where
// faces, buckles and stoles sit.
const int kBodySides = 5;

// The regions of the unit picture that the models' parts map to.
const UvRect kCloth = atlas::region(atlas::clothBox);
const UvRect kTrim = atlas::region(atlas::trimBox);
const UvRect kGlow = atlas::region(atlas::glowBox);
const UvRect kSkin = atlas::region(atlas::skinBox);
const UvRect kFace = atlas::region(atlas::faceBox);
const UvRect kLeather = atlas::region(atlas::leatherBox);
const UvRect kFur = atlas::region(atlas::furBox);
const UvRect kParchment = atlas::region(atlas::parchmentBox);
const UvRect kSteel = atlas::region(atlas::steelBox);
const UvRect kIron = atlas::region(atlas::ironBox);
const UvRect kWood = atlas::region(atlas::woodBox);
const UvRect kStone = atlas::region(atlas::stoneBox);
const UvRect kDark = atlas::region(atlas::darkBox);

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

// Small round parts: with cel shading and outlines a few rings and sides read as round on the battlefield.
void ball(Mesh& mesh, glm::vec3 centre, glm::vec3 radii, const UvRect& uv, int rings, int sides)
{
    mesh.ellipsoid(centre, radii, rings, sides, uv);
}

// A head whose crown lies inside a helmet or hood: a ball of three rings without its top cone. Its rows of the picture
// are those the whole ball would give them, so the face sits where it always did.
void headUnderCrown(Mesh& mesh, glm::vec3 centre, glm::vec3 radii, const UvRect& uv)
{
    std::vector<Ring> rings;
    for (int k = 0; k <= 2; ++k) {
        float phi = kPi * static_cast<float>(k) / 3.0f;
        rings.push_back(Ring{-std::cos(phi) * radii.y, std::sin(phi) * radii.x, std::sin(phi) * radii.z});
    }
    UvRect lower = uv;
    lower.v1 = uv.v0 + (uv.v1 - uv.v0) * (2.0f / 3.0f);
    Mesh shape;
    shape.lathe(rings, kBodySides, lower, false);
    mesh.append(shape, moved(centre));
}

// The cross-section of a solid of revolution at height y, between its rings.
Ring ringAt(const std::vector<Ring>& rings, float y)
{
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        if (y <= rings[i + 1].y || i + 2 == rings.size()) {
            float t = (y - rings[i].y) / (rings[i + 1].y - rings[i].y);
            return Ring{y, rings[i].radiusX + (rings[i + 1].radiusX - rings[i].radiusX) * t,
                        rings[i].radiusZ + (rings[i + 1].radiusZ - rings[i].radiusZ) * t};
        }
    }
    return rings.front();
}

// How far in front of the axis the front face of a body lathed with `kBodySides` sides lies at height y.
float frontAt(const std::vector<Ring>& rings, float y)
{
    return ringAt(rings, y).radiusZ * std::cos(kPi / static_cast<float>(kBodySides));
}

// A flat band through the points, `halfWidth` to either side along `across`. Only its face towards `outward` is made:
// it lies on a surface that hides its back.
void ribbon(Mesh& mesh, const std::vector<glm::vec3>& points, glm::vec3 across, float halfWidth, glm::vec3 outward,
            const UvRect& uv)
{
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        float v0 = static_cast<float>(i) / static_cast<float>(points.size() - 1);
        float v1 = static_cast<float>(i + 1) / static_cast<float>(points.size() - 1);
        Mesh::Corner a{points[i] - across * halfWidth, uv.at(0.0f, v0)};
        Mesh::Corner b{points[i] + across * halfWidth, uv.at(1.0f, v0)};
        Mesh::Corner c{points[i + 1] + across * halfWidth, uv.at(1.0f, v1)};
        Mesh::Corner d{points[i + 1] - across * halfWidth, uv.at(0.0f, v1)};
        if (glm::dot(glm::cross(b.position - a.position, c.position - a.position), outward) >= 0.0f)
            mesh.quad(a, b, c, d);
        else
            mesh.quad(a, d, c, b);
    }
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

// How a unit stands: its legs' distance from the middle, the height where they end inside the clothes, their radius
// at the ankle, and the scale of its boots.
struct Stance {
    float spread = 0.0f;
    float top = 0.0f;
    float radius = 0.0f;
    float bootSize = 1.0f;
};

// A leg from `bottom` to the stance's top, widening a little upwards; both ends hide in other parts.
void leg(Mesh& mesh, const Stance& stance, float side, float bottom, int sides)
{
    limb(mesh, {{side * stance.spread, bottom, 0.0f}, {side * stance.spread, stance.top, 0.0f}}, stance.radius,
         stance.radius * 1.12f, sides, kDark, false);
}

// The boot on one side (-1 left, 1 right), made of the faces given.
void boot(Mesh& mesh, const Stance& stance, float side, unsigned faces)
{
    mesh.box(glm::vec3(side * stance.spread, 0.09f * stance.bootSize, 0.07f * stance.bootSize),
             glm::vec3(0.13f, 0.09f, 0.21f) * stance.bootSize, kLeather, faces);
}

// Boots; those of a unit that only ever stands on the ground need no soles.
void boots(Mesh& mesh, const Stance& stance, bool soles)
{
    for (float side : {-1.0f, 1.0f})
        boot(mesh, stance, side, soles ? boxAll : boxAll & ~boxBottom);
}

// Legs from inside the boots up.
void legs(Mesh& mesh, const Stance& stance)
{
    for (float side : {-1.0f, 1.0f})
        leg(mesh, stance, side, 0.12f, 4);
}

// A round part given by its centre and radii; for a pair (pauldrons, shoulder plates) the right one's, x > 0.
struct Ellipsoid {
    glm::vec3 centre{0.0f};
    glm::vec3 radii{0.0f};
};

// An arm from the shoulder to the centre of the hand, its radius running from shoulder to wrist.
struct Arm {
    glm::vec3 shoulder{0.0f};
    glm::vec3 hand{0.0f};
    float shoulderRadius = 0.0f;
    float wristRadius = 0.0f;
};

// The right-hand point of a mirrored pair moved to the given side (-1 left, 1 right).
glm::vec3 mirrored(glm::vec3 right, float side)
{
    return glm::vec3(side * right.x, right.y, right.z);
}

// The first and last of a profile or path: how a far model cuts a bend or taper down to one straight piece.
template <typename T> std::vector<T> ends(const std::vector<T>& points)
{
    return {points.front(), points.back()};
}

// A cone from a round base to a point: the boss of a shield.
void boss(Mesh& mesh, glm::vec3 base, glm::vec3 tip, float radius, int sides, const UvRect& uv)
{
    mesh.tube({base, tip}, {{radius, radius}, {0.0f, 0.0f}}, sides, uv, false);
}

// The swordsman's measurements, shared by his near and far models.
namespace meleeShape {

// Legs and boots.
const Stance stance{0.2f, 0.8f, 0.15f, 1.0f};
// The tunic's profile from the knees to the shoulders, which slope into the neck inside the head.
const std::vector<Ring> tunic{{0.5f, 0.46f, 0.38f}, {0.95f, 0.36f, 0.28f}, {1.42f, 0.45f, 0.31f}, {1.62f, 0.0f, 0.0f}};
// The right pauldron.
const Ellipsoid pauldron{{0.45f, 1.42f, 0.0f}, {0.19f, 0.16f, 0.19f}};
// The sword arm to the hand at the grip of part 1.
const Arm swordArm{{0.45f, 1.38f, 0.0f}, {0.87f, 0.58f, 0.2f}, 0.11f, 0.09f};
// The shield arm to the hand behind part 2.
const Arm shieldArm{{-0.45f, 1.38f, 0.0f}, {-0.62f, 0.8f, 0.46f}, 0.11f, 0.09f};
// The head (its chin hides the neck).
const Ellipsoid head{{0.0f, 1.7f, 0.02f}, {0.2f, 0.22f, 0.2f}};
// The helmet's profile from its brim to its top.
const std::vector<Ring> helmet{{1.74f, 0.235f, 0.245f}, {1.9f, 0.21f, 0.22f}, {2.02f, 0.0f, 0.0f}};

}  // namespace meleeShape

}  // namespace

Mesh meleeBody()
{
    using namespace meleeShape;
    Mesh m;
    // The start-up view looks up at this model from below its feet, so everything is closed underneath.
    legs(m, stance);
    boots(m, stance, true);
    m.lathe(tunic, kBodySides, kCloth, true);
    // Belt with a buckle on its front face; the belt's ends lie inside the tunic.
    const std::vector<Ring> belt{{0.9f, 0.38f, 0.3f}, {1.02f, 0.385f, 0.305f}};
    m.lathe(belt, kBodySides, kLeather, false);
    m.box(glm::vec3(0.0f, 0.96f, frontAt(belt, 0.96f) + 0.02f), glm::vec3(0.07f, 0.06f, 0.03f), kTrim,
          boxAll & ~boxBack);
    // Pauldrons in the team's trim: gold or white is what the overview camera sees first.
    for (float side : {-1.0f, 1.0f})
        ball(m, mirrored(pauldron.centre, side), pauldron.radii, kTrim, 2, 5);
    // Sword arm reaching to the grip of part 1, shield arm bent to the back of part 2; the sleeves end inside the hands.
    limb(m, {swordArm.shoulder, {0.8f, 0.68f, 0.17f}}, swordArm.shoulderRadius, swordArm.wristRadius, 4, kCloth, false);
    ball(m, swordArm.hand, glm::vec3(0.1f), kSkin, 2, 4);
    limb(m, {shieldArm.shoulder, {-0.62f, 1.05f, 0.18f}, {-0.62f, 0.84f, 0.4f}}, shieldArm.shoulderRadius,
         shieldArm.wristRadius, 4, kCloth, false);
    ball(m, shieldArm.hand, glm::vec3(0.09f), kSkin, 2, 4);
    // Head under a crested helmet.
    headUnderCrown(m, head.centre, head.radii, kFace);
    m.lathe(helmet, kBodySides, kSteel, true);
    m.box(glm::vec3(0.0f, 2.04f, -0.03f), glm::vec3(0.035f, 0.07f, 0.2f), kTrim);
    return m;
}

namespace {

// The sword blade's outline in the x-y plane: its base corners at the guard, where the edges turn in, and its tip.
const std::vector<glm::vec2> kSwordBlade{
    {-0.08f, 0.16f}, {0.08f, 0.16f}, {0.07f, 1.05f}, {0.0f, 1.28f}, {-0.07f, 1.05f}};

// A blade of the given outline; its flat faces look sideways (x), so a swing about x cuts edge first.
void addBlade(Mesh& mesh, const std::vector<glm::vec2>& outline)
{
    Mesh blade;
    blade.extrude(outline, 0.05f, kSteel, kSteel);
    mesh.append(blade, turned(kPi * 0.5f, glm::vec3(0, 1, 0)));
}

}  // namespace

Mesh sword()
{
    Mesh m;
    ball(m, glm::vec3(0.0f, -0.15f, 0.0f), glm::vec3(0.06f), kTrim, 2, 3);
    limb(m, {{0.0f, -0.12f, 0.0f}, {0.0f, 0.1f, 0.0f}}, 0.045f, 0.045f, 3, kLeather, false);
    // Cross-guard across the blade's width.
    m.box(glm::vec3(0.0f, 0.13f, 0.0f), glm::vec3(0.05f, 0.035f, 0.2f), kTrim);
    addBlade(m, kSwordBlade);
    return m;
}

namespace {

// The heater shield's outline, counter-clockwise: its top corners, where its sides turn in, the curve of its lower
// edges and its point.
const std::vector<glm::vec2> kHeaterCorners{{-0.4f, 1.31f}, {-0.4f, 0.78f}, {-0.27f, 0.4f}, {0.0f, 0.12f},
                                           {0.27f, 0.4f},  {0.4f, 0.78f},  {0.4f, 1.31f}};

// An outline scaled about the heater shield's centre.
std::vector<glm::vec2> heaterScaled(std::vector<glm::vec2> points, float scale)
{
    const glm::vec2 centre(0.0f, 0.75f);
    for (glm::vec2& p : points)
        p = centre + (p - centre) * scale;
    return points;
}

// A metal-rimmed board of the given outline: the rim plate, the painted face just in front of it.
void heaterBoard(Mesh& mesh, const std::vector<glm::vec2>& outline)
{
    mesh.extrude(outline, 0.06f, kTrim, kTrim);
    mesh.panel(heaterScaled(outline, 0.84f), 0.04f, kCloth);
}

// A regular polygon about the origin, counter-clockwise from its corner on +x.
std::vector<glm::vec2> circleOutline(float radius, int sides)
{
    std::vector<glm::vec2> points;
    for (int i = 0; i < sides; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        points.emplace_back(radius * std::cos(a), radius * std::sin(a));
    }
    return points;
}

}  // namespace

Mesh shield()
{
    Mesh m;
    heaterBoard(m, kHeaterCorners);
    boss(m, glm::vec3(0.0f, 0.86f, 0.04f), glm::vec3(0.0f, 0.86f, 0.12f), 0.1f, 5, kSteel);
    return m;
}

namespace {

// Where a strap laid over the front of a body lathed with `kBodySides` sides meets its surface: the z of the foremost
// face at (x, y). x must lie within the body's width there.
float frontSurface(const std::vector<Ring>& rings, float x, float y)
{
    Ring ring = ringAt(rings, y);
    float best = -1e30f;
    for (int i = 0; i < kBodySides; ++i) {
        float a0 = kPi + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(kBodySides);
        float a1 = kPi + 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(kBodySides);
        glm::vec2 p(std::sin(a0) * ring.radiusX, std::cos(a0) * ring.radiusZ);
        glm::vec2 q(std::sin(a1) * ring.radiusX, std::cos(a1) * ring.radiusZ);
        if ((x - p.x) * (x - q.x) > 0.0f || p.x == q.x)
            continue;
        best = std::max(best, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x));
    }
    return best;
}

// The archer's measurements, shared by his near and far models.
namespace rangedShape {

// Legs and boots.
const Stance stance{0.17f, 0.78f, 0.13f, 0.9f};
// The tunic's profile, the shoulders sloping into the neck inside the hood.
const std::vector<Ring> tunic{{0.55f, 0.38f, 0.32f}, {1.05f, 0.33f, 0.26f}, {1.3f, 0.38f, 0.28f}, {1.51f, 0.0f, 0.0f}};
// Where the cape hangs from the shoulders, leaning back a little.
const glm::mat4 capePlace = moved(glm::vec3(0.0f, 0.9f, -0.31f)) * turned(0.12f, glm::vec3(1, 0, 0));
// The bow arm raised forward to the hand at the grip of the bow.
const Arm bowArm{{0.36f, 1.33f, 0.0f}, {0.86f, 1.0f, 0.2f}, 0.09f, 0.075f};
// The drawing arm to the hand at the chest.
const Arm drawArm{{-0.36f, 1.33f, 0.0f}, {-0.16f, 1.12f, 0.38f}, 0.09f, 0.075f};
// The head; the far one stands a little further forward (see rangedBodyFar).
const Ellipsoid head{{0.0f, 1.62f, 0.04f}, {0.18f, 0.2f, 0.18f}};
// The hood round the head, which leaves the face free and hides the neck.
const Ellipsoid hood{{0.0f, 1.66f, -0.04f}, {0.225f, 0.24f, 0.2f}};
// The hood's point, from the back of the head down the back, and its radius at the hood; it ends in a point.
const std::vector<glm::vec3> hoodPoint{{0.0f, 1.78f, -0.12f}, {0.0f, 1.9f, -0.26f}, {0.0f, 1.94f, -0.38f}};
const float hoodPointRadius = 0.12f;

}  // namespace rangedShape

}  // namespace

Mesh rangedBody()
{
    using namespace rangedShape;
    Mesh m;
    legs(m, stance);
    boots(m, stance, false);
    // The tunic with a belt round it.
    m.lathe(tunic, kBodySides, kCloth, true);
    m.lathe({{0.86f, 0.355f, 0.29f}, {0.95f, 0.35f, 0.285f}}, kBodySides, kTrim, false);
    // A leather strap across the chest, from the right hip to the left shoulder, following the tunic's faces.
    std::vector<glm::vec3> strap;
    for (float x : {0.28f, 0.19f, 0.0f, -0.19f, -0.28f}) {
        float y = 1.12f - x * 0.75f;
        strap.emplace_back(x, y, frontSurface(tunic, x, y) + 0.012f);
    }
    ribbon(m, strap, glm::normalize(glm::vec3(0.6f, 0.8f, 0.0f)), 0.045f, glm::vec3(0, 0, 1), kLeather);
    // A short cape hangs from the shoulders.
    Mesh cape;
    cape.extrude({{-0.3f, -0.5f}, {0.0f, -0.62f}, {0.3f, -0.5f}, {0.33f, 0.45f}, {-0.33f, 0.45f}}, 0.04f, kCloth, kCloth);
    m.append(cape, capePlace);
    // The bow arm with a leather bracer; the sleeves end inside the hands.
    limb(m, {bowArm.shoulder, {0.8f, 1.03f, 0.22f}}, bowArm.shoulderRadius, bowArm.wristRadius, 4, kCloth, false);
    limb(m, {{0.66f, 1.12f, 0.17f}, {0.8f, 1.03f, 0.22f}}, 0.085f, 0.085f, 4, kLeather, false);
    ball(m, bowArm.hand, glm::vec3(0.085f), kSkin, 2, 4);
    limb(m, {drawArm.shoulder, {-0.46f, 1.1f, 0.2f}, {-0.22f, 1.12f, 0.36f}}, drawArm.shoulderRadius,
         drawArm.wristRadius, 4, kCloth, false);
    ball(m, drawArm.hand, glm::vec3(0.08f), kSkin, 2, 4);
    for (float side : {-1.0f, 1.0f})
        ball(m, glm::vec3(side * 0.36f, 1.36f, 0.0f), glm::vec3(0.13f, 0.11f, 0.13f), kLeather, 2, 4);
    // Head in a pointed hood.
    ball(m, head.centre, head.radii, kFace, 3, kBodySides);
    ball(m, hood.centre, hood.radii, kCloth, 3, kBodySides);
    limb(m, hoodPoint, hoodPointRadius, 0.0f, 3, kCloth, false);
    return m;
}

namespace {

// The bow's stave through the given number of points (odd, so that one lies at the grip): its limbs bend forward (+z)
// from the grip to pointed tips.
void bowStave(Mesh& mesh, int points)
{
    std::vector<glm::vec3> limbPath;
    std::vector<glm::vec2> radii;
    for (int i = 0; i < points; ++i) {
        float t = static_cast<float>(i) / (points - 1);
        float y = -0.15f + 1.3f * t;
        float fromGrip = (y - 0.5f) / 0.65f;
        float bend = 0.22f * (1.0f - fromGrip * fromGrip);
        limbPath.emplace_back(0.0f, y, bend);
        float r = i == 0 || i == points - 1 ? 0.0f : 0.05f - 0.022f * std::fabs(fromGrip);
        radii.emplace_back(r, r);
    }
    mesh.tube(limbPath, radii, 3, kWood, false);
}

// The quiver's axis, from its bottom to its mouth, slung across the back: the attachment point sits at the nape of
// the neck.
const glm::vec3 kQuiverBottom(0.2f, -0.8f, -0.16f);
const glm::vec3 kQuiverTop(-0.08f, -0.05f, -0.16f);
// The quiver's radius at its bottom and at its mouth.
const float kQuiverBottomRadius = 0.1f;
const float kQuiverTopRadius = 0.11f;

}  // namespace

Mesh bow()
{
    Mesh m;
    // The string runs straight between the stave's tips.
    bowStave(m, 5);
    // The grip's ends lie flush on the limb.
    limb(m, {{0.0f, 0.4f, 0.22f}, {0.0f, 0.6f, 0.22f}}, 0.062f, 0.062f, 3, kLeather, false);
    limb(m, {{0.0f, -0.14f, 0.0f}, {0.0f, 1.14f, 0.0f}}, 0.013f, 0.013f, 3, kParchment, false);
    return m;
}

Mesh quiver()
{
    Mesh m;
    const glm::vec3 bottom = kQuiverBottom;
    const glm::vec3 top = kQuiverTop;
    glm::vec3 along = glm::normalize(top - bottom);
    limb(m, {bottom, top}, kQuiverBottomRadius, kQuiverTopRadius, 4, kLeather);
    for (float t : {0.15f, 0.85f})
        limb(m, {bottom + (top - bottom) * t, bottom + (top - bottom) * (t + 0.06f)}, 0.118f, 0.118f, 4, kTrim, false);
    // The fletching of three arrows standing out of the top: thin enough that its edges need no faces.
    for (int i = 0; i < 3; ++i) {
        glm::vec3 side(std::cos(i * 2.1f) * 0.05f, 0.0f, std::sin(i * 2.1f) * 0.05f);
        glm::vec3 start = top + side;
        Mesh feather;
        feather.box(glm::vec3(0.0f), glm::vec3(0.05f, 0.11f, 0.012f), kTrim, boxFront | boxBack);
        glm::mat4 place =
            moved(start + along * 0.11f) * turned(0.36f, glm::vec3(0, 0, 1)) * turned(i * 1.05f, glm::vec3(0, 1, 0));
        m.append(feather, place);
    }
    return m;
}

Mesh arrow()
{
    Mesh m;
    limb(m, {{0.0f, -0.44f, 0.0f}, {0.0f, 0.32f, 0.0f}}, 0.035f, 0.035f, 5, kWood);
    m.lathe({{0.3f, 0.085f, 0.085f}, {0.52f, 0.0f, 0.0f}}, 4, kSteel, true);
    for (int i = 0; i < 3; ++i) {
        Mesh feather;
        feather.box(glm::vec3(0.0f, 0.0f, 0.055f), glm::vec3(0.008f, 0.09f, 0.035f), kTrim);
        m.append(feather, moved(glm::vec3(0.0f, -0.34f, 0.0f)) * turned(i * 2.0944f, glm::vec3(0, 1, 0)));
    }
    return m;
}

namespace {

// The cleric's measurements, shared by her near and far models.
namespace clericShape {

// The robe's profile from the ground (which hides its hem's underside) to the shoulders, sloping into the neck.
const std::vector<Ring> robe{{0.0f, 0.5f, 0.46f}, {0.9f, 0.36f, 0.31f}, {1.42f, 0.38f, 0.3f}, {1.61f, 0.0f, 0.0f}};
// The stole's two bands: their distance from the middle, half width and lift off the robe, and the heights they run
// through from the hem up.
const float stoleX = 0.12f;
const float stoleHalfWidth = 0.06f;
const float stoleLift = 0.012f;
const std::vector<float> stoleHeights{0.25f, 0.9f, 1.38f};
// The sleeves from the shoulder to the elbow, to the staff hand and to the book hand; each model ends them at its own
// cuffs.
const std::vector<glm::vec3> staffSleeve{{0.36f, 1.38f, 0.0f}, {0.56f, 1.12f, 0.12f}};
const std::vector<glm::vec3> bookSleeve{{-0.36f, 1.38f, 0.0f}, {-0.52f, 1.08f, 0.22f}};
// The head (its chin hides the neck).
const Ellipsoid head{{0.0f, 1.68f, 0.02f}, {0.19f, 0.21f, 0.19f}};
// Where the trim band under the mitre starts, inside the head.
const float bandFoot = 1.77f;
// The mitre's profile from the top of the band.
const std::vector<Ring> mitre{{1.86f, 0.21f, 0.2f}, {2.1f, 0.15f, 0.12f}, {2.24f, 0.0f, 0.0f}};

}  // namespace clericShape

// A sleeve through the shared shoulder and elbow to the given cuff.
std::vector<glm::vec3> sleeveTo(const std::vector<glm::vec3>& shoulderToElbow, glm::vec3 cuff)
{
    std::vector<glm::vec3> path = shoulderToElbow;
    path.push_back(cuff);
    return path;
}

}  // namespace

Mesh clericBody()
{
    using namespace clericShape;
    Mesh m;
    // A long robe with a trim band at the waist.
    m.lathe(robe, kBodySides, kCloth, false);
    m.lathe({{0.92f, 0.37f, 0.32f}, {1.02f, 0.375f, 0.318f}}, kBodySides, kTrim, false);
    // A stole hanging down the robe's front face.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec3> path;
        for (float y : stoleHeights)
            path.emplace_back(side * stoleX, y, frontAt(robe, y) + stoleLift);
        ribbon(m, path, glm::vec3(1, 0, 0), stoleHalfWidth, glm::vec3(0, 0, 1), kTrim);
    }
    // Wide sleeves to the staff hand and the book hand, closed round the wrists.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec3> path =
            side > 0.0f ? sleeveTo(staffSleeve, {0.76f, 0.98f, 0.2f}) : sleeveTo(bookSleeve, {-0.56f, 0.92f, 0.42f});
        path.push_back(path[2] + glm::normalize(path[2] - path[1]) * 0.02f);
        m.tube(path, {{0.1f, 0.1f}, {0.12f, 0.12f}, {0.14f, 0.14f}, {0.0f, 0.0f}}, 4, kCloth, false);
    }
    ball(m, glm::vec3(0.86f, 0.96f, 0.2f), glm::vec3(0.085f), kSkin, 2, 4);
    ball(m, glm::vec3(-0.6f, 0.86f, 0.5f), glm::vec3(0.085f), kSkin, 2, 4);
    // Head under a tall mitre on a trim band.
    headUnderCrown(m, head.centre, head.radii, kFace);
    // The band's underside is a flat cone from inside the head; the mitre closes its top.
    m.lathe({{bandFoot, 0.0f, 0.0f}, {1.78f, 0.2f, 0.2f}, mitre.front()}, kBodySides, kTrim, false);
    m.lathe(mitre, kBodySides, kCloth, false);
    // A cross on the mitre's front, its bar a hair prouder than its post.
    std::vector<glm::vec3> post;
    for (float y : {1.92f, 2.12f})
        post.emplace_back(0.0f, y, frontAt(mitre, y) + 0.008f);
    ribbon(m, post, glm::vec3(1, 0, 0), 0.02f, glm::vec3(0, 0, 1), kTrim);
    const float barZ = frontAt(mitre, 2.04f) + 0.016f;
    ribbon(m, {{-0.07f, 2.04f, barZ}, {0.07f, 2.04f, barZ}}, glm::vec3(0, 1, 0), 0.02f, glm::vec3(0, 0, 1), kTrim);
    return m;
}

namespace {

// The staff's measurements, shared by its near and far models: the shaft's foot, its radius there and at its head, and
// the top of the collar, where the crystal sits.
namespace staffShape {

const float shaftFoot = -0.46f;
const float footRadius = 0.04f;
const float headRadius = 0.048f;
const float collarTop = 1.56f;

}  // namespace staffShape

// The staff's glowing crystal on top of the collar.
Mesh staffCrystal(int sides)
{
    return crystal(staffShape::collarTop, 1.76f, 1.76f, 2.02f, 0.12f, sides, kGlow);
}

}  // namespace

Mesh staff()
{
    using namespace staffShape;
    Mesh m;
    // The shaft's foot is closed; its head lies inside the collar.
    m.tube({{0.0f, shaftFoot, 0.0f}, {0.0f, -0.45f, 0.0f}, {0.0f, 1.5f, 0.0f}},
           {{0.0f, 0.0f}, {footRadius, footRadius}, {headRadius, headRadius}}, 4, kWood, false);
    // Three prongs hold a glowing crystal.
    for (int i = 0; i < 3; ++i) {
        float a = i * kPi * 2.0f / 3.0f + kPi * 0.5f;
        glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        m.tube({{0.0f, 1.5f, 0.0f}, out * 0.12f + glm::vec3(0, 1.64f, 0), out * 0.09f + glm::vec3(0, 1.86f, 0)},
               {{0.035f, 0.035f}, {0.025f, 0.025f}, {0.0f, 0.0f}}, 3, kIron, false);
    }
    // The collar's underside is seen only from below the staff's hand.
    m.tube({{0.0f, 1.45f, 0.0f}, {0.0f, collarTop, 0.0f}, {0.0f, 1.561f, 0.0f}},
           {{0.07f, 0.07f}, {0.07f, 0.07f}, {0.0f, 0.0f}}, 4, kTrim, false);
    m.append(staffCrystal(6), glm::mat4(1.0f));
    return m;
}

namespace {

// One half of the book (side -1 left, 1 right) before it is turned into the V: a cover from the spine out and the pages
// lying on it, made of the faces given.
Mesh bookHalf(float side, unsigned coverFaces, unsigned pageFaces)
{
    Mesh half;
    half.box(glm::vec3(side * 0.16f, 0.0f, 0.0f), glm::vec3(0.16f, 0.025f, 0.21f), kLeather, coverFaces);
    half.box(glm::vec3(side * 0.15f, 0.055f, 0.0f), glm::vec3(0.14f, 0.035f, 0.19f), kParchment, pageFaces);
    return half;
}

// The open book from the halves `makeHalf(side)` gives: each turned up from the spine into a shallow V, the whole held
// in front of the chest, pages turned up towards the reader.
template <typename MakeHalf> Mesh openBook(MakeHalf makeHalf)
{
    Mesh open;
    for (float side : {-1.0f, 1.0f})
        open.append(makeHalf(side), turned(side * 0.18f, glm::vec3(0, 0, 1)));
    Mesh m;
    m.append(open, moved(glm::vec3(0.06f, 0.94f, -0.04f)) * turned(-0.55f, glm::vec3(1, 0, 0)));
    return m;
}

}  // namespace

Mesh book()
{
    // Two thick covers with their pages on top, big enough to read from afar. The covers meet at the spine, the pages
    // lie on the covers, and the corner pieces wrap the covers' outer corners.
    return openBook([](float side) {
        const unsigned inner = side > 0.0f ? boxLeft : boxRight;
        const unsigned outer = side > 0.0f ? boxRight : boxLeft;
        Mesh half = bookHalf(side, boxAll & ~inner, boxAll & ~boxBottom);
        half.box(glm::vec3(side * 0.27f, 0.0f, 0.17f), glm::vec3(0.045f, 0.03f, 0.045f), kTrim,
                 outer | boxFront | boxTop);
        return half;
    });
}

namespace {

// An arm of the brute: bare from the shoulder to the elbow, in an iron bracer from there to the hand.
struct BruteArm {
    glm::vec3 shoulder{0.0f};
    glm::vec3 elbow{0.0f};
    glm::vec3 bracer{0.0f};
    glm::vec3 hand{0.0f};
};

// The brute's measurements, shared by his near and far models.
namespace bruteShape {

// Legs and boots.
const Stance stance{0.32f, 0.72f, 0.21f, 1.35f};
// The barrel of a body flaring into a mantle over the shoulders, in the team's cloth.
const std::vector<Ring> barrel{
    {0.55f, 0.56f, 0.46f}, {1.3f, 0.74f, 0.56f}, {1.68f, 0.9f, 0.66f}, {1.79f, 0.62f, 0.47f}};
// The fur collar closing the mantle.
const std::vector<Ring> collar{barrel.back(), {1.9f, 0.36f, 0.3f}, {1.93f, 0.0f, 0.0f}};
// The right shoulder plate.
const Ellipsoid shoulderPlate{{0.75f, 1.68f, 0.0f}, {0.28f, 0.22f, 0.28f}};
// The hammer arm to the hand at the grip of part 1, the buckler arm to the hand behind part 2.
const BruteArm hammerArm{{0.75f, 1.6f, 0.0f}, {0.965f, 1.03f, 0.075f}, {0.97f, 1.0f, 0.08f}, {1.05f, 0.6f, 0.2f}};
const BruteArm bucklerArm{
    {-0.75f, 1.6f, 0.0f}, {-0.935f, 1.06f, 0.27f}, {-0.94f, 1.08f, 0.26f}, {-0.84f, 0.85f, 0.47f}};
// The upper arms' radius at the shoulder and at the elbow, and the bracers' radius.
const float shoulderRadius = 0.18f;
const float elbowRadius = 0.15f;
const float bracerRadius = 0.16f;
// The small head, thrust forward.
const Ellipsoid head{{0.0f, 1.93f, 0.24f}, {0.21f, 0.22f, 0.21f}};
// The helmet's profile above its brim, and where its brim sits.
const std::vector<Ring> helmet{{0.0f, 0.235f, 0.235f}, {0.14f, 0.21f, 0.21f}, {0.26f, 0.0f, 0.0f}};
const glm::vec3 helmetBrim(0.0f, 1.97f, 0.22f);
// The right horn from the helmet to its tip, and its radius at the helmet; it ends in a point.
const std::vector<glm::vec3> horn{{0.2f, 2.05f, 0.22f}, {0.38f, 2.14f, 0.24f}, {0.45f, 2.34f, 0.16f}};
const float hornRadius = 0.07f;

}  // namespace bruteShape

// A right-hand path moved to the given side (-1 left, 1 right).
std::vector<glm::vec3> mirrored(const std::vector<glm::vec3>& right, float side)
{
    std::vector<glm::vec3> path;
    for (glm::vec3 p : right)
        path.push_back(mirrored(p, side));
    return path;
}

}  // namespace

Mesh bruteBody()
{
    using namespace bruteShape;
    Mesh m;
    legs(m, stance);
    boots(m, stance, false);
    // The barrel, closed underneath, with a belt and buckle, and the fur collar.
    std::vector<Ring> closedBarrel{{0.54f, 0.0f, 0.0f}};
    closedBarrel.insert(closedBarrel.end(), barrel.begin(), barrel.end());
    m.lathe(closedBarrel, kBodySides, kCloth, false);
    const std::vector<Ring> belt{{0.78f, 0.625f, 0.515f}, {0.94f, 0.66f, 0.535f}};
    m.lathe(belt, kBodySides, kLeather, false);
    m.box(glm::vec3(0.0f, 0.87f, frontAt(belt, 0.87f) + 0.03f), glm::vec3(0.12f, 0.1f, 0.04f), kTrim,
          boxAll & ~boxBack & ~boxBottom);
    m.lathe(collar, kBodySides, kFur, false);
    // Trimmed shoulder plates, seen from above.
    for (float side : {-1.0f, 1.0f})
        ball(m, mirrored(shoulderPlate.centre, side), shoulderPlate.radii, kTrim, 2, 5);
    // Heavy bare arms in iron bracers. Each upper arm ends inside its bracer, each bracer on its hand.
    limb(m, {hammerArm.shoulder, hammerArm.elbow}, shoulderRadius, elbowRadius, 4, kSkin, false);
    limb(m, {hammerArm.bracer, {1.03f, 0.74f, 0.18f}}, bracerRadius, bracerRadius, 4, kIron, false);
    ball(m, hammerArm.hand, glm::vec3(0.14f), kSkin, 2, 4);
    limb(m, {bucklerArm.shoulder, bucklerArm.elbow}, shoulderRadius, elbowRadius, 4, kSkin, false);
    limb(m, {bucklerArm.bracer, {-0.87f, 0.92f, 0.4f}}, bracerRadius, bracerRadius, 4, kIron, false);
    ball(m, bucklerArm.hand, glm::vec3(0.13f), kSkin, 2, 4);
    // The head under a horned helmet.
    headUnderCrown(m, head.centre, head.radii, kFace);
    Mesh helmetMesh;
    helmetMesh.lathe(helmet, kBodySides, kIron, true);
    m.append(helmetMesh, moved(helmetBrim));
    for (float side : {-1.0f, 1.0f})
        limb(m, mirrored(horn, side), hornRadius, 0.0f, 3, kParchment, false);
    return m;
}

namespace {

// The hammer's measurements, shared by its near and far models.
namespace hammerShape {

// Held a little further out than the other hand pieces: the brute's hands sit wider.
const float out = 0.15f;
// The top of the handle, inside the head.
const float handleTop = 1.2f;
// The head's centre and half sizes.
const glm::vec3 headCentre(out, 1.32f, 0.0f);
const glm::vec3 headHalf(0.17f, 0.17f, 0.3f);

}  // namespace hammerShape

// The hammer's handle from the given foot up into its head, tapering a little.
void hammerHandle(Mesh& mesh, float foot, int sides)
{
    using namespace hammerShape;
    limb(mesh, {{out, foot, 0.0f}, {out, handleTop, 0.0f}}, 0.065f, 0.06f, sides, kWood, false);
}

// Where the buckler's disc sits on the brute's arm.
const glm::vec3 kBucklerCentre(-0.15f, 0.88f, 0.0f);

// The buckler's disc of the given number of sides, centred on the origin: an iron rim, the painted face in front.
Mesh bucklerDisc(int sides)
{
    Mesh disc;
    disc.extrude(circleOutline(0.42f, sides), 0.05f, kIron, kIron);
    disc.panel(circleOutline(0.34f, sides), 0.035f, kCloth);
    return disc;
}

}  // namespace

Mesh hammer()
{
    using namespace hammerShape;
    Mesh m;
    hammerHandle(m, -0.35f, 4);
    ball(m, glm::vec3(out, -0.38f, 0.0f), glm::vec3(0.08f), kIron, 2, 3);
    m.box(headCentre, headHalf, kIron);
    // Bands round the head near its ends; their edges stand out by a hair and need no faces.
    for (float side : {-1.0f, 1.0f})
        m.box(glm::vec3(headCentre.x, headCentre.y, side * 0.2f), glm::vec3(0.185f, 0.185f, 0.035f), kTrim,
              boxLeft | boxRight | boxTop | boxBottom);
    return m;
}

Mesh buckler()
{
    Mesh m;
    Mesh disc = bucklerDisc(8);
    boss(disc, glm::vec3(0.0f, 0.0f, 0.035f), glm::vec3(0.0f, 0.0f, 0.13f), 0.1f, 5, kTrim);
    m.append(disc, moved(kBucklerCentre));
    return m;
}

Mesh ancient()
{
    Mesh m;
    // A stepped plinth on a foundation reaching below y = 0: the drawn ground lies 1.5 below the ground
    // units stand on, and the monument must not hover over it.
    m.lathe({{-1.8f, 2.9f, 2.9f},
             {0.0f, 3.0f, 3.0f},
             {0.45f, 3.0f, 3.0f},
             {0.46f, 2.55f, 2.55f},
             {0.85f, 2.55f, 2.55f},
             {0.86f, 1.75f, 1.75f}},
            8, kStone, true);
    // The monolith, tapering upwards with a lip at the crown.
    m.lathe({{0.8f, 1.7f, 1.7f}, {2.5f, 1.45f, 1.45f}, {4.8f, 1.15f, 1.15f}, {5.15f, 1.3f, 1.3f}, {5.4f, 0.95f, 0.95f}},
            6, kStone, true);
    // Glowing rune bands.
    m.lathe({{2.9f, 1.4f, 1.4f}, {3.12f, 1.37f, 1.37f}}, 6, kGlow, true);
    m.lathe({{4.3f, 1.22f, 1.22f}, {4.48f, 1.2f, 1.2f}}, 6, kGlow, true);
    // Stone buttresses leaning on the monolith like roots.
    // They meet the monolith's edges; the banners hang on its faces between them.
    for (int i = 0; i < 6; ++i) {
        float a = i * kPi / 3.0f;
        glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
        std::vector<glm::vec3> path{out * 2.7f + glm::vec3(0, 0.5f, 0), out * 2.1f + glm::vec3(0, 1.3f, 0),
                                    out * 1.5f + glm::vec3(0, 2.4f, 0)};
        m.tube(path, {{0.38f, 0.28f}, {0.3f, 0.22f}, {0.0f, 0.0f}}, 4, kStone, true);
    }
    // Team banners on three faces, one of them turned to -x, towards the overview camera.
    for (int i = 0; i < 3; ++i) {
        float a = kPi / 6.0f + i * 2.0f * kPi / 3.0f;
        Mesh banner;
        banner.extrude({{-0.5f, 1.1f}, {-0.5f, -0.95f}, {0.0f, -1.3f}, {0.5f, -0.95f}, {0.5f, 1.1f}}, 0.05f, kCloth,
                       kTrim);
        limb(banner, {{-0.62f, 1.12f, 0.0f}, {0.62f, 1.12f, 0.0f}}, 0.06f, 0.06f, 6, kTrim);
        // Leaning in at the top, following the taper of the monolith.
        glm::mat4 place =
            turned(a, glm::vec3(0, 1, 0)) * moved(glm::vec3(0.0f, 3.55f, 1.24f)) * turned(-0.13f, glm::vec3(1, 0, 0));
        m.append(banner, place);
    }
    // A crown of stone prongs around the team crystal.
    for (int i = 0; i < 5; ++i) {
        float a = i * 2.0f * kPi / 5.0f;
        glm::vec3 out(std::sin(a), 0.0f, std::cos(a));
        m.tube({out * 0.85f + glm::vec3(0, 5.2f, 0), out * 1.15f + glm::vec3(0, 5.9f, 0),
                out * 0.95f + glm::vec3(0, 6.5f, 0)},
               {{0.24f, 0.2f}, {0.18f, 0.15f}, {0.0f, 0.0f}}, 4, kStone, true);
    }
    m.append(crystal(5.2f, 6.3f, 6.6f, 7.6f, 0.85f, 6, kGlow), glm::mat4(1.0f));
    return m;
}

Mesh shard()
{
    Mesh m;
    UvRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    m.append(crystal(-1.5f, -0.25f, 0.45f, 1.5f, 0.55f, 6, whole), glm::mat4(1.0f));
    // Three small crystals float around the big one.
    for (int i = 0; i < 3; ++i) {
        float a = i * 2.0f * kPi / 3.0f + 0.4f;
        glm::mat4 place = moved(glm::vec3(std::cos(a) * 0.95f, -0.3f + 0.3f * i, std::sin(a) * 0.95f)) *
            turned(0.5f, glm::vec3(std::sin(a), 0.0f, -std::cos(a)));
        m.append(crystal(-0.4f, -0.05f, 0.05f, 0.45f, 0.18f, 5, whole), place);
    }
    return m;
}

namespace {

// Sides of round parts in the far models: four keep a body's width seen from any side.
const int kFarSides = 4;

// Far legs and boots: a three-sided leg from the ground up, a boot without sole or back in front of it.
void farLegs(Mesh& mesh, const Stance& stance)
{
    for (float side : {-1.0f, 1.0f}) {
        leg(mesh, stance, side, 0.0f, 3);
        boot(mesh, stance, side, boxAll & ~boxBottom & ~boxBack);
    }
}

// A far head: a four-sided ball from a point inside the neck to a ring inside the helmet or hood, showing the rows of
// the face picture the near head shows.
void farHead(Mesh& mesh, glm::vec3 centre, glm::vec3 radii, const UvRect& uv)
{
    UvRect lower = uv;
    lower.v1 = uv.v0 + (uv.v1 - uv.v0) * (2.0f / 3.0f);
    Mesh shape;
    shape.lathe({{-radii.y, 0.0f, 0.0f}, {0.0f, radii.x, radii.z}, {radii.y * 0.5f, radii.x * 0.87f, radii.z * 0.87f}},
                kFarSides, lower, false);
    mesh.append(shape, moved(centre));
}

}  // namespace

Mesh meleeBodyFar()
{
    using namespace meleeShape;
    Mesh m;
    farLegs(m, stance);
    m.lathe(tunic, kFarSides, kCloth, true);
    for (float side : {-1.0f, 1.0f})
        ball(m, mirrored(pauldron.centre, side), pauldron.radii, kTrim, 2, 3);
    // Straight arms from the shoulders into the near model's hands.
    for (const Arm& arm : {swordArm, shieldArm})
        limb(m, {arm.shoulder, arm.hand}, arm.shoulderRadius, arm.wristRadius, 3, kCloth, false);
    farHead(m, head.centre, head.radii, kFace);
    m.lathe(ends(helmet), kFarSides, kSteel, true);
    return m;
}

Mesh swordFar()
{
    const std::vector<glm::vec2>& blade = kSwordBlade;
    Mesh m;
    // One grip from the pommel's place to the blade's base, which runs straight to the tip.
    limb(m, {{0.0f, -0.2f, 0.0f}, {0.0f, blade[0].y, 0.0f}}, 0.05f, 0.05f, 3, kLeather, false);
    addBlade(m, {blade[0], blade[1], blade[3]});
    return m;
}

Mesh shieldFar()
{
    Mesh m;
    // The rimmed board and its painted face with five corners instead of seven: without the curve of the lower edges.
    heaterBoard(m, {kHeaterCorners[0], kHeaterCorners[1], kHeaterCorners[3], kHeaterCorners[5], kHeaterCorners[6]});
    return m;
}

Mesh rangedBodyFar()
{
    using namespace rangedShape;
    Mesh m;
    farLegs(m, stance);
    m.lathe(tunic, kFarSides, kCloth, true);
    // The cape as a thin board of two faces.
    Mesh cape;
    cape.box(glm::vec3(0.0f, -0.08f, 0.0f), glm::vec3(0.31f, 0.53f, 0.02f), kCloth, boxFront | boxBack);
    m.append(cape, capePlace);
    // Straight arms from the shoulders into the near model's hands.
    for (const Arm& arm : {bowArm, drawArm})
        limb(m, {arm.shoulder, arm.hand}, arm.shoulderRadius, arm.wristRadius, 3, kCloth, false);
    // The far head is the near one's size, its centre 0.02 further forward.
    farHead(m, glm::vec3(head.centre.x, head.centre.y, 0.06f), head.radii, kFace);
    ball(m, hood.centre, hood.radii, kCloth, 2, kFarSides);
    limb(m, ends(hoodPoint), hoodPointRadius, 0.0f, 3, kCloth, false);
    return m;
}

Mesh bowFar()
{
    Mesh m;
    // The stave through its tips and grip alone.
    bowStave(m, 3);
    return m;
}

Mesh quiverFar()
{
    Mesh m;
    limb(m, {kQuiverBottom, kQuiverTop}, kQuiverBottomRadius, kQuiverTopRadius, 3, kLeather);
    return m;
}

Mesh clericBodyFar()
{
    using namespace clericShape;
    Mesh m;
    m.lathe(robe, kFarSides, kCloth, false);
    // The stole on the robe's front edge, one band each side of it, straight from the hem to the shoulder.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec3> path;
        for (float y : ends(stoleHeights)) {
            const Ring ring = ringAt(robe, y);
            const float x = side * stoleX;
            path.emplace_back(x, y, ring.radiusZ * (1.0f - std::fabs(x) / ring.radiusX) + stoleLift);
        }
        ribbon(m, path, glm::vec3(1, 0, 0), stoleHalfWidth, glm::vec3(0, 0, 1), kTrim);
    }
    // Sleeves closing to a point inside the near model's hands.
    for (float side : {-1.0f, 1.0f}) {
        std::vector<glm::vec3> path =
            side > 0.0f ? sleeveTo(staffSleeve, {0.78f, 0.97f, 0.2f}) : sleeveTo(bookSleeve, {-0.58f, 0.9f, 0.45f});
        m.tube(path, {{0.1f, 0.1f}, {0.13f, 0.13f}, {0.0f, 0.0f}}, 3, kCloth, false);
    }
    farHead(m, head.centre, head.radii, kFace);
    // The mitre reaching down over the band.
    std::vector<Ring> farMitre = mitre;
    farMitre.front().y = bandFoot;
    m.lathe(farMitre, kFarSides, kCloth, true);
    return m;
}

Mesh staffFar()
{
    using namespace staffShape;
    Mesh m;
    // An open shaft up to the crystal, in place of the collar.
    m.tube({{0.0f, shaftFoot, 0.0f}, {0.0f, collarTop, 0.0f}}, {{footRadius, footRadius}, {headRadius, headRadius}}, 3,
           kWood, false);
    m.append(staffCrystal(kFarSides), glm::mat4(1.0f));
    return m;
}

Mesh bookFar()
{
    // Each half: the cover's underside and outer edges in leather, the pages' top face.
    return openBook([](float side) {
        const unsigned outer = side > 0.0f ? boxRight : boxLeft;
        return bookHalf(side, boxBottom | boxFront | outer, boxTop);
    });
}

Mesh bruteBodyFar()
{
    using namespace bruteShape;
    Mesh m;
    farLegs(m, stance);
    // The barrel keeps the near body's five sides and flare, which make the brute's shape; its underside stays open,
    // as a far unit is never seen from below.
    m.lathe(barrel, kBodySides, kCloth, false);
    m.lathe(ends(collar), kBodySides, kFur, false);
    for (float side : {-1.0f, 1.0f})
        ball(m, mirrored(shoulderPlate.centre, side), shoulderPlate.radii, kTrim, 2, kFarSides);
    // The bracers reach into the near model's hands.
    for (const BruteArm& arm : {hammerArm, bucklerArm}) {
        limb(m, {arm.shoulder, arm.elbow}, shoulderRadius, elbowRadius, 3, kSkin, false);
        limb(m, {arm.bracer, arm.hand}, bracerRadius, bracerRadius, 3, kIron, false);
    }
    farHead(m, head.centre, head.radii, kFace);
    Mesh helmetMesh;
    helmetMesh.lathe(ends(helmet), kFarSides, kIron, true);
    m.append(helmetMesh, moved(helmetBrim));
    for (float side : {-1.0f, 1.0f})
        limb(m, ends(mirrored(horn, side)), hornRadius, 0.0f, 3, kParchment, false);
    return m;
}

Mesh hammerFar()
{
    Mesh m;
    // The handle reaches down to the pommel's place.
    hammerHandle(m, -0.4f, 3);
    m.box(hammerShape::headCentre, hammerShape::headHalf, kIron);
    return m;
}

Mesh bucklerFar()
{
    Mesh m;
    m.append(bucklerDisc(5), moved(kBucklerCentre));
    return m;
}
