/*
 * Checks a view frustum and the plane it is built from, including how spheres sort into outside,
 * intersecting and inside. The constructor fixes the rectangle sizes from angle, aspect and the
 * two distances; setView then places the planes and corners, and sphereTest measures against those
 * planes. A fixture holds one known view down -z, so expected numbers can be worked out by hand,
 * and the last test turns the view along +x.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "render/Frustum.h"
#include "render/Plane.h"
#include "tests/support/NearValues.h"

namespace {

constexpr float kTolerance = 1e-4f;

// The camera's view at start-up: eye at z 5 looking down -z.
class StartView : public ::testing::Test {
protected:
    // The planes keep zero normals until setView runs, so sphereTest needs this call first.
    void SetUp() override { frustum.setView(eye, glm::vec3(0.0f, 0.0f, 4.0f), glm::vec3(0.0f, 1.0f, 0.0f)); }

    // A point the given distance straight ahead of the eye (negative: behind it).
    glm::vec3 ahead(float distance) const { return eye + glm::vec3(0.0f, 0.0f, -distance); }

    const glm::vec3 eye = glm::vec3(0.0f, 0.0f, 5.0f);
    // Near 0.1 and far 100 from the eye at z 5 put the two planes at z 4.9 and z -95.
    Frustum frustum = Frustum(45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
};

TEST(Plane, IsBuiltThroughThreePointsWithAUnitNormal)
{
    Plane plane;
    // The order of the points decides which way the normal faces: the edges (3, 0, 0) and (0, 0,
    // -5) have the cross product (0, 15, 0), scaled to +y. Swapping the last two points would flip
    // it.
    plane.setPoints(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(3.0f, 2.0f, 0.0f), glm::vec3(0.0f, 2.0f, -5.0f));
    expectVec3Near(plane.normal, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(plane.offset, -2.0f, kTolerance);
    expectVec3Near(plane.points[1], glm::vec3(3.0f, 2.0f, 0.0f));
    // Distance is signed, dot(normal, point) + offset: 5 - 2 = 3 on the normal's side and -1 - 2 =
    // -3 behind it.
    EXPECT_NEAR(plane.distance(glm::vec3(7.0f, 5.0f, 1.0f)), 3.0f, kTolerance);
    EXPECT_NEAR(plane.distance(glm::vec3(7.0f, -1.0f, 1.0f)), -3.0f, kTolerance);
}

TEST(Frustum, ConstructorDerivesTheRectangleSizesFromTheAngle)
{
    const Frustum frustum(45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    const float tanHalf = static_cast<float>(std::tan(45.0 * 0.017453292519943295 * 0.5));
    EXPECT_FLOAT_EQ(frustum.tanHalfFov, tanHalf);
    EXPECT_FLOAT_EQ(frustum.nearHalfHeight, tanHalf * 0.1f);
    EXPECT_FLOAT_EQ(frustum.farHalfHeight, tanHalf * 100.0f);
    EXPECT_FLOAT_EQ(frustum.nearHalfWidth, tanHalf * 0.1f * (4.0f / 3.0f));
    EXPECT_FLOAT_EQ(frustum.farHalfWidth, tanHalf * 100.0f * (4.0f / 3.0f));
    for (const Plane& plane : frustum.planes) {
        expectVec3Near(plane.normal, glm::vec3(0.0f));
    }
}

TEST_F(StartView, NearAndFarPlanesFaceIntoTheVolume)
{
    expectVec3Near(frustum.planes[Frustum::Near].normal, glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(frustum.planes[Frustum::Near].offset, 4.9f, kTolerance);
    expectVec3Near(frustum.planes[Frustum::Far].normal, glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(frustum.planes[Frustum::Far].offset, 95.0f, kTolerance);
}

TEST_F(StartView, CornersSpanTheNearAndFarRectangles)
{
    const float nw = frustum.nearHalfWidth;
    const float nh = frustum.nearHalfHeight;
    const float fw = frustum.farHalfWidth;
    const float fh = frustum.farHalfHeight;
    // The four indices checked fit a pattern of bits: 1 for right, 2 for bottom, 4 for far. Corner
    // 5 is thus far, top, right.
    expectVec3Near(frustum.corners[0], glm::vec3(-nw, nh, 4.9f));
    expectVec3Near(frustum.corners[3], glm::vec3(nw, -nh, 4.9f));
    expectVec3Near(frustum.corners[5], glm::vec3(fw, fh, -95.0f), 1e-3f);
    expectVec3Near(frustum.corners[6], glm::vec3(-fw, -fh, -95.0f), 1e-3f);
}

TEST_F(StartView, EveryPlaneHasTheMiddleOfTheVolumeOnItsInnerSide)
{
    const glm::vec3 middle = ahead(50.0f) + glm::vec3(3.0f, -2.0f, 0.0f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(frustum.planes[i].distance(middle), 10.0f) << "plane " << i;
        EXPECT_NEAR(glm::length(frustum.planes[i].normal), 1.0f, kTolerance) << "plane " << i;
    }
    // Each side plane faces away from its own side.
    EXPECT_LT(frustum.planes[Frustum::Top].normal.y, 0.0f);
    EXPECT_GT(frustum.planes[Frustum::Bottom].normal.y, 0.0f);
    EXPECT_GT(frustum.planes[Frustum::Left].normal.x, 0.0f);
    EXPECT_LT(frustum.planes[Frustum::Right].normal.x, 0.0f);
}

struct SphereCase {
    const char* name;
    float distanceAhead;
    glm::vec3 sideways;
    float radius;
    Frustum::Result expected;
};

// StartView is already a gtest Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class StartViewSpheres : public StartView, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(StartViewSpheres, AreClassifiedAgainstAllSixPlanes)
{
    const SphereCase& c = GetParam();
    EXPECT_EQ(frustum.sphereTest(ahead(c.distanceAhead) + c.sideways, c.radius), c.expected);
}

// A sphere is outside once its centre lies more than its radius behind one plane. The near plane
// is 0.1 ahead of the eye, so 2.85 behind the eye is 2.95 behind the plane, still within radius 3,
// while 2.95 behind is 3.05 and out. At 20 ahead the half height is about 8.3, so a centre 9 down
// still reaches in.
INSTANTIATE_TEST_SUITE_P(
    Table, StartViewSpheres,
    ::testing::Values(SphereCase{"FourBeyondFar", 104.0f, glm::vec3(0.0f), 3.0f, Frustum::Outside},
                      SphereCase{"TwoBeyondFar", 102.0f, glm::vec3(0.0f), 3.0f, Frustum::Intersecting},
                      SphereCase{"AtTheEye", 0.0f, glm::vec3(0.0f), 3.0f, Frustum::Intersecting},
                      SphereCase{"LessThanTwoNineBehind", -2.85f, glm::vec3(0.0f), 3.0f, Frustum::Intersecting},
                      SphereCase{"MoreThanTwoNineBehind", -2.95f, glm::vec3(0.0f), 3.0f, Frustum::Outside},
                      SphereCase{"ThreeBehind", -3.0f, glm::vec3(0.0f), 3.0f, Frustum::Outside},
                      SphereCase{"WellInside", 50.0f, glm::vec3(0.0f), 3.0f, Frustum::Inside},
                      SphereCase{"FarToTheLeft", 20.0f, glm::vec3(-30.0f, 0.0f, 0.0f), 3.0f, Frustum::Outside},
                      SphereCase{"FarToTheRight", 20.0f, glm::vec3(30.0f, 0.0f, 0.0f), 3.0f, Frustum::Outside},
                      SphereCase{"HighAbove", 20.0f, glm::vec3(0.0f, 20.0f, 0.0f), 3.0f, Frustum::Outside},
                      SphereCase{"JustBelowTheBottomEdge", 20.0f, glm::vec3(0.0f, -9.0f, 0.0f), 3.0f,
                                 Frustum::Intersecting}),
    [](const ::testing::TestParamInfo<SphereCase>& info) { return std::string(info.param.name); });

TEST_F(StartView, ASphereExactlyItsRadiusBehindAPlaneIsNotOutside)
{
    const glm::vec3 centre = ahead(-2.9f);
    // Taking the radius from the plane's own distance makes the tie exact, free of rounding. One
    // float step less must give Outside, so the comparison has to be strict.
    const float radius = -frustum.planes[Frustum::Near].distance(centre);
    EXPECT_EQ(frustum.sphereTest(centre, radius), Frustum::Intersecting);
    EXPECT_EQ(frustum.sphereTest(centre, std::nextafter(radius, 0.0f)), Frustum::Outside);
}

TEST_F(StartView, ASphereExactlyTouchingThePlanesFromInsideIsInside)
{
    const glm::vec3 centre = ahead(50.0f);
    // The smallest of the six distances limits a sphere that fits inside. Here it is the top or
    // bottom plane, 50 * sin(22.5 degrees), about 19.1.
    float closest = std::numeric_limits<float>::max();
    for (const Plane& plane : frustum.planes) {
        closest = std::min(closest, plane.distance(centre));
    }
    EXPECT_EQ(frustum.sphereTest(centre, closest), Frustum::Inside);
    EXPECT_EQ(frustum.sphereTest(centre, std::nextafter(closest, 1e9f)), Frustum::Intersecting);
}

TEST(Frustum, FollowsAViewAlongPositiveX)
{
    Frustum frustum(45.0f, 4.0f / 3.0f, 0.1f, 100.0f);
    frustum.setView(glm::vec3(21.0f, 38.0f, 44.0f), glm::vec3(22.0f, 38.0f, 44.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    expectVec3Near(frustum.planes[Frustum::Near].normal, glm::vec3(1.0f, 0.0f, 0.0f));
    expectVec3Near(frustum.planes[Frustum::Far].normal, glm::vec3(-1.0f, 0.0f, 0.0f));
    // The centre is 50 ahead, where the half width is about 27.6 and the half height 20.7. The
    // later spheres, 50 to the side and 38 down, therefore miss.
    EXPECT_EQ(frustum.sphereTest(glm::vec3(71.0f, 38.0f, 44.0f), 3.0f), Frustum::Inside);
    EXPECT_EQ(frustum.sphereTest(glm::vec3(11.0f, 38.0f, 44.0f), 3.0f), Frustum::Outside);
    EXPECT_EQ(frustum.sphereTest(glm::vec3(71.0f, 38.0f, 94.0f), 3.0f), Frustum::Outside);
    EXPECT_EQ(frustum.sphereTest(glm::vec3(71.0f, 0.0f, 44.0f), 3.0f), Frustum::Outside);
}

}  // namespace
