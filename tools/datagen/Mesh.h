#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/datagen/Preview.h"

// A rectangle of a texture atlas in texture coordinates (v = 0 at the picture's bottom row).
struct UvRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
    // The point at fractions (s, t) of the rectangle.
    glm::vec2 at(float s, float t) const;
};

// The UV rectangle of a pixel box (x0, y0)-(x1, y1) of a square picture counted from the TOP-left,
// shrunk by a pixel and a half so nearest sampling never reaches the neighbouring region.
UvRect atlasRegion(int pictureSize, int x0, int y0, int x1, int y1);

// A cross-section radius pair along the two frame axes of a tube.
struct Ring {
    float y = 0.0f;
    float radiusX = 0.0f;
    float radiusZ = 0.0f;
};

// Faces of a box, so that faces lying inside or under other parts can be left out.
enum BoxFace : unsigned {
    boxRight = 1,
    boxLeft = 2,
    boxFront = 4,
    boxBack = 8,
    boxTop = 16,
    boxBottom = 32,
    boxAll = 63,
};

// A triangle list with texture coordinates, built from simple solids. Every triangle is
// counter-clockwise seen from outside. Normals are made when writing: one per position,
// averaged over every face that touches it, so the outline pass never tears corners apart.
class Mesh {
public:
    struct Corner {
        glm::vec3 position{0.0f};
        glm::vec2 uv{0.0f};
    };

    std::vector<Corner> corners;

    void triangle(const Corner& a, const Corner& b, const Corner& c);
    void quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d);
    // Adds another mesh moved by a transform (a mirroring transform keeps the faces outward).
    void append(const Mesh& other, const glm::mat4& transform);
    int triangleCount() const;

    // A box centred on `centre` with half sizes `half`, made of the faces in `faces` (BoxFace bits); every face
    // shows the whole rectangle.
    void box(glm::vec3 centre, glm::vec3 half, const UvRect& uv, unsigned faces = boxAll);
    // A tube along a path with elliptic cross-sections; u runs around, v along the path.
    // A zero radius at an end closes it to a point; otherwise `caps` closes the ends flat.
    void tube(const std::vector<glm::vec3>& path, const std::vector<glm::vec2>& radii, int sides, const UvRect& uv,
              bool caps, float phase = 0.0f);
    // A solid of revolution about +y: rings from bottom to top. u = 0.5 faces +z.
    void lathe(const std::vector<Ring>& rings, int sides, const UvRect& uv, bool caps);
    // A prism: an outline in the x-y plane (counter-clockwise), `depth` thick along z, centred on z = 0.
    // The front and back show `face` mapped flat over the outline's bounds, the sides show `side`.
    void extrude(const std::vector<glm::vec2>& outline, float depth, const UvRect& face, const UvRect& side);
    // The front face alone of such an outline, at depth z and facing +z, with the picture mapped as on a prism's
    // front: a painted panel lying on a board that hides its back.
    void panel(const std::vector<glm::vec2>& outline, float z, const UvRect& face);
    // A faceted ellipsoid (rings by sides).
    void ellipsoid(glm::vec3 centre, glm::vec3 radii, int rings, int sides, const UvRect& uv);

    // Writes a Wavefront OBJ: v, vt, vn and triangle faces "f v/vt/vn". Prints and returns false on failure.
    bool writeObj(const std::string& path, const std::string& name) const;
    // The triangles with the same averaged normals the OBJ file gets, for preview renders.
    std::vector<PreviewVertex> previewTriangles(const glm::mat4& transform = glm::mat4(1.0f)) const;
    // Smallest box around every corner.
    void bounds(glm::vec3& low, glm::vec3& high) const;

private:
    std::vector<glm::vec3> averagedNormals(std::vector<int>& positionIndex, std::vector<glm::vec3>& positions) const;
};
