/*
 * Builds triangle meshes from simple solids and turns them into OBJ files or preview vertices.
 * Every shape builder ends in triangle(), which appends three corners to one flat list, so shapes
 * pile up in call order without being joined. Round solids pass through tube(): ellipsoid() calls
 * lathe(), and lathe() calls tube(). Corner order alone tells which side of a face is outside, so
 * each builder must keep it. Normals are not stored; writeObj() and previewTriangles() both derive
 * them through averagedNormals(), which treats corners at the same rounded position as one point.
 */
#include "tools/datagen/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

namespace {

const float kPi = 3.14159265f;

// Positions closer than this are one point for the averaged normals and the OBJ vertex list.
using Key = std::tuple<long, long, long>;

// Rounds to a grid of 1/10000: x = 0.12336 and x = 0.12344 both become 1234 and count as the same
// point. Integer keys also give the map an exact ordering.
Key keyOf(const glm::vec3& p)
{
    return Key(std::lround(p.x * 10000.0f), std::lround(p.y * 10000.0f), std::lround(p.z * 10000.0f));
}

// Twice the signed area of triangle a, b, c: positive when the turn is counter-clockwise, zero
// when the points lie on a line. (0,0), (1,0), (0,1) gives 1.
float cross2(glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Needs a counter-clockwise triangle. Points on an edge count as inside, so an ear that merely
// touches another corner is refused.
bool insideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    return cross2(a, b, p) >= 0.0f && cross2(b, c, p) >= 0.0f && cross2(c, a, p) >= 0.0f;
}

// Ear clipping of a simple counter-clockwise polygon into index triples.
std::vector<int> triangulate(const std::vector<glm::vec2>& outline)
{
    std::vector<int> remaining;
    for (size_t i = 0; i < outline.size(); ++i)
        remaining.push_back(static_cast<int>(i));
    std::vector<int> result;
    // Each pass clips one corner or stops, so n corners need n - 3 passes and this cap only
    // matters beyond 10003 corners.
    int guard = 0;
    while (remaining.size() > 3 && guard < 10000) {
        ++guard;
        bool clipped = false;
        for (size_t i = 0; i < remaining.size(); ++i) {
            // Adding the size before subtracting keeps the unsigned index from wrapping: with 5
            // corners left, i = 0 gives 4, the last one.
            int ia = remaining[(i + remaining.size() - 1) % remaining.size()];
            int ib = remaining[i];
            int ic = remaining[(i + 1) % remaining.size()];
            glm::vec2 a = outline[ia];
            glm::vec2 b = outline[ib];
            glm::vec2 c = outline[ic];
            // A reflex or straight corner cannot be an ear.
            if (cross2(a, b, c) <= 0.0f)
                continue;
            bool empty = true;
            for (int other : remaining) {
                if (other == ia || other == ib || other == ic)
                    continue;
                if (insideTriangle(outline[other], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty)
                continue;
            result.insert(result.end(), {ia, ib, ic});
            // Drops the ear's tip, so ia and ic become neighbours. The search then starts afresh
            // because the later positions have shifted.
            remaining.erase(remaining.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        // No ear was found, as with a clockwise convex outline. The triangles clipped so far are
        // returned and the rest stays unfilled.
        if (!clipped)
            break;
    }
    // A three-cornered outline comes straight here; one with fewer corners yields no triangles.
    if (remaining.size() == 3)
        result.insert(result.end(), {remaining[0], remaining[1], remaining[2]});
    return result;
}

}  // namespace

glm::vec2 UvRect::at(float s, float t) const
{
    return glm::vec2(u0 + (u1 - u0) * s, v0 + (v1 - v0) * t);
}

// Rows count down from the top but v counts up, so y1 gives v0 and y0 gives v1. In a 256 picture,
// the box (0, 0)-(64, 64) gives u from 1.5/256 to 62.5/256 and v from 193.5/256 to 254.5/256. A
// box under 3 pixels wide or high would come out reversed.
UvRect atlasRegion(int pictureSize, int x0, int y0, int x1, int y1)
{
    const float inset = 1.5f;
    float size = static_cast<float>(pictureSize);
    return UvRect{(x0 + inset) / size, 1.0f - (y1 - inset) / size, (x1 - inset) / size, 1.0f - (y0 + inset) / size};
}

void Mesh::triangle(const Corner& a, const Corner& b, const Corner& c)
{
    corners.insert(corners.end(), {a, b, c});
}

// Splits along the diagonal from a to c. The corners must run round the edge counter-clockwise, so
// that both halves face the same way.
void Mesh::quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d)
{
    triangle(a, b, c);
    triangle(a, c, d);
}

void Mesh::append(const Mesh& other, const glm::mat4& transform)
{
    // A mirroring transform, such as a scale of (-1, 1, 1), has a negative determinant and
    // reverses the winding; swapping two corners below turns the faces outward again. Do not pass
    // the mesh itself as other, since the loop would chase the corners it adds.
    bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (size_t i = 0; i + 2 < other.corners.size(); i += 3) {
        Corner tri[3];
        for (int k = 0; k < 3; ++k) {
            tri[k] = other.corners[i + k];
            tri[k].position = glm::vec3(transform * glm::vec4(tri[k].position, 1.0f));
        }
        if (mirrored)
            std::swap(tri[1], tri[2]);
        triangle(tri[0], tri[1], tri[2]);
    }
}

int Mesh::triangleCount() const
{
    return static_cast<int>(corners.size() / 3);
}

void Mesh::box(glm::vec3 centre, glm::vec3 half, const UvRect& uv, unsigned faces)
{
    // Each face: outward axis n and two tangents s, t with s x t = n, so the corners run counter-clockwise.
    // In the order of the BoxFace bits.
    const glm::vec3 axes[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (int i = 0; i < 6; ++i) {
        if ((faces & (1u << i)) == 0)
            continue;
        const auto& face = axes[i];
        // Each axis has a single non-zero component, so multiplying by the half sizes changes its
        // length but not its direction.
        glm::vec3 n = face[0] * half;
        glm::vec3 s = face[1] * half;
        glm::vec3 t = face[2] * half;
        glm::vec3 c = centre + n;
        quad(Corner{c - s - t, uv.at(0, 0)}, Corner{c + s - t, uv.at(1, 0)}, Corner{c + s + t, uv.at(1, 1)},
             Corner{c - s + t, uv.at(0, 1)});
    }
}

void Mesh::tube(const std::vector<glm::vec3>& path, const std::vector<glm::vec2>& radii, int sides, const UvRect& uv,
                bool caps, float phase)
{
    const size_t count = path.size();
    // Needs one radius pair per path point and at least two points; otherwise nothing is added.
    if (count < 2 || radii.size() != count)
        return;
    // Frames carried along the path without twisting (parallel transport).
    std::vector<glm::vec3> tangents(count);
    std::vector<glm::vec3> normals(count);
    std::vector<glm::vec3> binormals(count);
    for (size_t j = 0; j < count; ++j) {
        // The direction at an inner point runs from its previous to its next neighbour; the ends
        // use their single neighbour. These two points must differ, or there is no direction to
        // normalise.
        glm::vec3 ahead = path[std::min(j + 1, count - 1)];
        glm::vec3 behind = path[j == 0 ? 0 : j - 1];
        tangents[j] = glm::normalize(ahead - behind);
    }
    // The starting normal comes from +y, or from +z when the tube starts out nearly vertical,
    // because a reference parallel to the path would leave almost nothing after the projection.
    glm::vec3 reference = std::fabs(tangents[0].y) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    normals[0] = glm::normalize(reference - tangents[0] * glm::dot(reference, tangents[0]));
    for (size_t j = 1; j < count; ++j) {
        // Removes the part of the previous normal that lies along the new direction, so the frame
        // tilts with the bend but does not spin.
        glm::vec3 carried = normals[j - 1] - tangents[j] * glm::dot(normals[j - 1], tangents[j]);
        normals[j] = glm::normalize(carried);
    }
    for (size_t j = 0; j < count; ++j)
        binormals[j] = glm::cross(tangents[j], normals[j]);

    // Angles run from the normal towards the binormal. Point i = sides meets point 0 but has u = 1
    // instead of 0, so the last strip does not squeeze the whole picture backwards.
    auto ringPoint = [&](size_t j, int i) {
        float a = phase + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        glm::vec3 p = path[j] + normals[j] * (std::cos(a) * radii[j].x) + binormals[j] * (std::sin(a) * radii[j].y);
        float v = static_cast<float>(j) / static_cast<float>(count - 1);
        return Corner{p, uv.at(static_cast<float>(i) / static_cast<float>(sides), v)};
    };
    auto isPoint = [&](size_t j) { return radii[j].x <= 0.0f && radii[j].y <= 0.0f; };

    for (size_t j = 0; j + 1 < count; ++j) {
        for (int i = 0; i < sides; ++i) {
            Corner a = ringPoint(j, i);
            Corner b = ringPoint(j, i + 1);
            Corner c = ringPoint(j + 1, i + 1);
            Corner d = ringPoint(j + 1, i);
            // On a ring shrunk to a point, two of the corners coincide and this triangle would
            // have no area. A cone thus gets one triangle per side instead of two.
            if (!isPoint(j))
                triangle(a, b, c);
            if (!isPoint(j + 1))
                triangle(a, c, d);
        }
    }
    if (!caps)
        return;
    for (size_t end : {static_cast<size_t>(0), count - 1}) {
        if (isPoint(end))
            continue;
        for (int i = 0; i < sides; ++i) {
            float a0 = 2.0f * kPi * i / sides;
            float a1 = 2.0f * kPi * (i + 1) / sides;
            Corner centre{path[end], uv.at(0.5f, 0.5f)};
            Corner p0 = ringPoint(end, i);
            Corner p1 = ringPoint(end, i + 1);
            // Replaces the strip coordinates with a circle inside the rectangle, so the cap shows
            // the picture flat. The phase is left out: it turns the ring but not the picture's
            // starting point.
            p0.uv = uv.at(0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0));
            p1.uv = uv.at(0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
            // The first cap faces back along the path and the last one forward, hence the opposite
            // winding.
            if (end == 0)
                triangle(centre, p1, p0);
            else
                triangle(centre, p0, p1);
        }
    }
}

void Mesh::lathe(const std::vector<Ring>& rings, int sides, const UvRect& uv, bool caps)
{
    std::vector<glm::vec3> path;
    std::vector<glm::vec2> radii;
    for (const Ring& ring : rings) {
        path.emplace_back(0.0f, ring.y, 0.0f);
        // The tube's first frame axis is +z and its second +x along an upward path.
        radii.emplace_back(ring.radiusZ, ring.radiusX);
    }
    // The half turn puts the seam (u = 0) at -z, and so u = 0.5 at +z. With 5 sides, corners 2 and
    // 3 land 36 degrees either side of +z, leaving a flat face in front.
    tube(path, radii, sides, uv, caps, kPi);
}

void Mesh::extrude(const std::vector<glm::vec2>& outline, float depth, const UvRect& face, const UvRect& side)
{
    // The outline must have at least one point, as this reads it unchecked.
    glm::vec2 low = outline[0];
    glm::vec2 high = outline[0];
    float perimeter = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
        low = glm::min(low, outline[i]);
        high = glm::max(high, outline[i]);
        perimeter += glm::length(outline[(i + 1) % outline.size()] - outline[i]);
    }
    // The floor avoids a division by zero when the outline has no width or height.
    glm::vec2 extent = glm::max(high - low, glm::vec2(1e-6f));
    float h = depth * 0.5f;
    auto faceCorner = [&](glm::vec2 p, float z, bool back) {
        glm::vec2 f = (p - low) / extent;
        // The back shows the picture mirrored, as seen from behind.
        return Corner{glm::vec3(p, z), face.at(back ? 1.0f - f.x : f.x, f.y)};
    };
    std::vector<int> triangles = triangulate(outline);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        glm::vec2 a = outline[triangles[i]];
        glm::vec2 b = outline[triangles[i + 1]];
        glm::vec2 c = outline[triangles[i + 2]];
        triangle(faceCorner(a, h, false), faceCorner(b, h, false), faceCorner(c, h, false));
        // Swapping b and c makes the back face look towards -z.
        triangle(faceCorner(a, -h, true), faceCorner(c, -h, true), faceCorner(b, -h, true));
    }
    float walked = 0.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
        glm::vec2 p = outline[i];
        glm::vec2 q = outline[(i + 1) % outline.size()];
        // The side picture wraps once round the outline by distance walked: on a unit square the
        // first side spans 0 to 0.25, the second 0.25 to 0.5.
        float s0 = walked / perimeter;
        walked += glm::length(q - p);
        float s1 = walked / perimeter;
        quad(Corner{glm::vec3(p, h), side.at(s0, 1)}, Corner{glm::vec3(p, -h), side.at(s0, 0)},
             Corner{glm::vec3(q, -h), side.at(s1, 0)}, Corner{glm::vec3(q, h), side.at(s1, 1)});
    }
}

void Mesh::panel(const std::vector<glm::vec2>& outline, float z, const UvRect& face)
{
    glm::vec2 low = outline[0];
    glm::vec2 high = outline[0];
    for (const glm::vec2& p : outline) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    // The picture is fitted to this outline's own bounds, so a shrunken panel shows all of it at a
    // smaller size rather than a crop.
    glm::vec2 extent = glm::max(high - low, glm::vec2(1e-6f));
    auto corner = [&](glm::vec2 p) {
        glm::vec2 f = (p - low) / extent;
        return Corner{glm::vec3(p, z), face.at(f.x, f.y)};
    };
    std::vector<int> triangles = triangulate(outline);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        triangle(corner(outline[triangles[i]]), corner(outline[triangles[i + 1]]), corner(outline[triangles[i + 2]]));
}

void Mesh::ellipsoid(glm::vec3 centre, glm::vec3 radii, int ringCount, int sides, const UvRect& uv)
{
    std::vector<Ring> rings;
    for (int k = 0; k <= ringCount; ++k) {
        // Runs from the bottom pole (0) to the top pole (pi). With ringCount = 2 the rings are a
        // point, the full radii at mid-height and a point again, which makes a double cone.
        float phi = kPi * static_cast<float>(k) / static_cast<float>(ringCount);
        float s = std::sin(phi);
        rings.push_back(Ring{-std::cos(phi) * radii.y, s * radii.x, s * radii.z});
    }
    // lathe() only turns about the y axis through the origin, so the shape is made there and then
    // moved to its centre.
    Mesh shape;
    shape.lathe(rings, sides, uv, false);
    glm::mat4 move(1.0f);
    move[3] = glm::vec4(centre, 1.0f);
    append(shape, move);
}

// Fills positionIndex with one entry per corner and positions with one entry per distinct point;
// the returned normals run parallel to positions.
std::vector<glm::vec3> Mesh::averagedNormals(std::vector<int>& positionIndex, std::vector<glm::vec3>& positions) const
{
    std::map<Key, int> index;
    positionIndex.clear();
    positions.clear();
    for (const Corner& c : corners) {
        Key key = keyOf(c.position);
        auto found = index.find(key);
        if (found == index.end()) {
            found = index.emplace(key, static_cast<int>(positions.size())).first;
            positions.push_back(c.position);
        }
        positionIndex.push_back(found->second);
    }
    std::vector<glm::vec3> sums(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        // The cross product's length is twice the area: large faces weigh more.
        glm::vec3 n =
            glm::cross(corners[i + 1].position - corners[i].position, corners[i + 2].position - corners[i].position);
        for (int k = 0; k < 3; ++k)
            sums[positionIndex[i + k]] += n;
    }
    for (glm::vec3& n : sums) {
        float length = glm::length(n);
        // Where the faces cancel out or have no area there is no direction to keep, so the normal
        // points up instead of becoming NaN.
        n = length > 1e-12f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    return sums;
}

bool Mesh::writeObj(const std::string& path, const std::string& name) const
{
    std::vector<int> positionIndex;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals = averagedNormals(positionIndex, positions);
    std::map<std::pair<long, long>, int> uvIndex;
    std::vector<glm::vec2> uvs;
    std::vector<int> cornerUv;
    for (const Corner& c : corners) {
        // Shares coordinates that agree to five decimals, the precision written to the file below.
        std::pair<long, long> key(std::lround(c.uv.x * 100000.0f), std::lround(c.uv.y * 100000.0f));
        auto found = uvIndex.find(key);
        if (found == uvIndex.end()) {
            found = uvIndex.emplace(key, static_cast<int>(uvs.size())).first;
            uvs.push_back(c.uv);
        }
        cornerUv.push_back(found->second);
    }
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        std::printf("could not write %s\n", path.c_str());
        return false;
    }
    std::fprintf(file, "# KELVOSHARD model \"%s\", written by gen_data\n", name.c_str());
    std::fprintf(file, "# %zu vertices, %d triangles\n", positions.size(), triangleCount());
    std::fprintf(file, "o %s\n", name.c_str());
    for (const glm::vec3& p : positions)
        std::fprintf(file, "v %.5f %.5f %.5f\n", p.x, p.y, p.z);
    for (const glm::vec2& t : uvs)
        std::fprintf(file, "vt %.5f %.5f\n", t.x, t.y);
    for (const glm::vec3& n : normals)
        std::fprintf(file, "vn %.5f %.5f %.5f\n", n.x, n.y, n.z);
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        std::fprintf(file, "f");
        // OBJ indices start at 1. The position index serves for the normal too, since each
        // position has exactly one.
        for (int k = 0; k < 3; ++k)
            std::fprintf(file, " %d/%d/%d", positionIndex[i + k] + 1, cornerUv[i + k] + 1, positionIndex[i + k] + 1);
        std::fprintf(file, "\n");
    }
    std::fclose(file);
    return true;
}

std::vector<PreviewVertex> Mesh::previewTriangles(const glm::mat4& transform) const
{
    std::vector<int> positionIndex;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals = averagedNormals(positionIndex, positions);
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling:
    // stretching x by 2 turns (1, 1, 0) into (0.5, 1, 0) before normalising. The transform must be
    // invertible.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    std::vector<PreviewVertex> result;
    for (size_t i = 0; i < corners.size(); ++i) {
        PreviewVertex v;
        v.position = glm::vec3(transform * glm::vec4(corners[i].position, 1.0f));
        v.normal = glm::normalize(normalMatrix * normals[positionIndex[i]]);
        v.uv = corners[i].uv;
        result.push_back(v);
    }
    return result;
}

void Mesh::bounds(glm::vec3& low, glm::vec3& high) const
{
    // Starts inside out so the first corner replaces both values. An empty mesh leaves low above
    // high.
    low = glm::vec3(1e30f);
    high = glm::vec3(-1e30f);
    for (const Corner& c : corners) {
        low = glm::min(low, c.position);
        high = glm::max(high, c.position);
    }
}
