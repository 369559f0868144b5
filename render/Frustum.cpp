/*
 * Turns a camera's lens and pose into six inward-facing planes and tests spheres against them. The
 * constructor works out the half sizes of the near and far rectangles, which depend on the lens
 * alone. setView combines them with the eye's axes into eight corners and lays each plane through
 * three of these. sphereTest reads just the planes, so setView has to run first and again whenever
 * the eye moves.
 */
#include "render/Frustum.h"

#include <cmath>

namespace {
// Degrees to radians, applied in double precision to the float angle.
constexpr double kRadiansPerDegree = 0.017453292519943295;
}  // namespace

Frustum::Frustum(float fieldOfView, float aspectRatio, float nearDistance, float farDistance)
    : nearDistance(nearDistance), farDistance(farDistance), aspectRatio(aspectRatio), fieldOfView(fieldOfView)
{
    // Half sizes grow in step with distance: at 45 degrees the tangent is 0.4142, so a far
    // distance of 100 gives a half height of 41.42, and an aspect ratio of 2 a half width of
    // 82.84.
    tanHalfFov = static_cast<float>(std::tan(static_cast<double>(fieldOfView) * kRadiansPerDegree * 0.5));
    nearHalfHeight = tanHalfFov * nearDistance;
    farHalfHeight = tanHalfFov * farDistance;
    nearHalfWidth = nearHalfHeight * aspectRatio;
    farHalfWidth = farHalfHeight * aspectRatio;
}

void Frustum::setView(glm::vec3 eye, glm::vec3 target, glm::vec3 up)
{
    // Z points backwards, away from where the eye looks.
    const glm::vec3 z = glm::normalize(eye - target);
    // up must not be parallel to the view direction, or the cross product is zero and normalising
    // it gives NaN corners. y needs no normalising, as z and x are perpendicular unit vectors.
    const glm::vec3 x = glm::normalize(glm::cross(up, z));
    const glm::vec3 y = glm::cross(z, x);

    const glm::vec3 nearCentre = eye - z * nearDistance;
    const glm::vec3 farCentre = eye - z * farDistance;

    enum {
        NearTopLeft = 0,
        NearTopRight,
        NearBottomLeft,
        NearBottomRight,
        FarTopLeft,
        FarTopRight,
        FarBottomLeft,
        FarBottomRight
    };
    corners[NearTopLeft] = nearCentre + y * nearHalfHeight - x * nearHalfWidth;
    corners[NearTopRight] = nearCentre + y * nearHalfHeight + x * nearHalfWidth;
    corners[NearBottomLeft] = nearCentre - y * nearHalfHeight - x * nearHalfWidth;
    corners[NearBottomRight] = nearCentre - y * nearHalfHeight + x * nearHalfWidth;
    corners[FarTopLeft] = farCentre + y * farHalfHeight - x * farHalfWidth;
    corners[FarTopRight] = farCentre + y * farHalfHeight + x * farHalfWidth;
    corners[FarBottomLeft] = farCentre - y * farHalfHeight - x * farHalfWidth;
    corners[FarBottomRight] = farCentre - y * farHalfHeight + x * farHalfWidth;

    // These point orders make every normal face into the volume.
    planes[Top].setPoints(corners[NearTopRight], corners[NearTopLeft], corners[FarTopLeft]);
    planes[Bottom].setPoints(corners[NearBottomLeft], corners[NearBottomRight], corners[FarBottomRight]);
    planes[Left].setPoints(corners[NearTopLeft], corners[NearBottomLeft], corners[FarBottomLeft]);
    planes[Right].setPoints(corners[NearBottomRight], corners[NearTopRight], corners[FarBottomRight]);
    planes[Near].setPoints(corners[NearTopLeft], corners[NearTopRight], corners[NearBottomRight]);
    planes[Far].setPoints(corners[FarTopRight], corners[FarTopLeft], corners[FarBottomLeft]);
}

Frustum::Result Frustum::sphereTest(glm::vec3 centre, float radius) const
{
    Result result = Inside;
    for (const Plane& plane : planes) {
        const float distance = plane.distance(centre);
        if (distance < -radius) {
            return Outside;
        }
        // No early return here, since a later plane may still put the sphere Outside. With radius
        // 2, a distance of 1 means Intersecting, 2 leaves Inside standing and -3 means Outside. A
        // sphere just beyond an edge or corner can count as Intersecting without touching the
        // volume.
        if (distance < radius) {
            result = Intersecting;
        }
    }
    return result;
}
