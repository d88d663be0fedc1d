/*
 * Checks CPBoundingVolume, built from a centre and half extents. It covers the volume's world box
 * before and after a world matrix places it, the order of its corners, the outward facing of its
 * face planes, and IntersectRay. On a hit, IntersectRay shortens the length passed in to the hit
 * distance and fills in the plane of the face hit. On a miss it leaves both untouched, so repeated
 * calls with one length keep only the nearest hit. PlacedVolume sets the world matrix and then
 * calls Transform before any corner, plane or box is read.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "scene/PBoundingVolume.h"

namespace {

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXPLANE;
using plat::gfxx::D3DXVECTOR3;

// The volume is centred on its own origin, so the world matrix alone decides where it sits.
CPBoundingVolume PlacedVolume(const D3DXVECTOR3& half, const D3DXMATRIX& world) {
    CPBoundingVolume volume(D3DXVECTOR3(), half);
    volume.SetWorldMatrix(world);
    volume.Transform();
    return volume;
}

D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX matrix;
    plat::gfxx::D3DXMatrixTranslation(&matrix, x, y, z);
    return matrix;
}

TEST(BoundingVolumeTest, AnUnplacedVolumeSpansCentreAndHalfExtents) {
    const CPBoundingVolume volume(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0.5f, 1, 2));
    // Without any placement, minimum is centre - half: (1 - 0.5, 2 - 1, 3 - 2) = (0.5, 1, 1).
    EXPECT_EQ(volume.GetWorldMinimum(), D3DXVECTOR3(0.5f, 1, 1));
    EXPECT_EQ(volume.GetWorldMaximum(), D3DXVECTOR3(1.5f, 3, 5));
}

TEST(BoundingVolumeTest, CornersFollowTheSignsAndPlanesFaceOutward) {
    const CPBoundingVolume volume = PlacedVolume(D3DXVECTOR3(1, 2, 3), Translation(10, 0, 0));
    // Corner indices follow the signs of the half extents: 0 is (-, -, -), 2 is (+, +, -), 6 is
    // (+, +, +) and 7 is (-, +, +). Here they are shifted by 10 on x.
    EXPECT_EQ(volume.GetCorner(0), D3DXVECTOR3(9, -2, -3));
    EXPECT_EQ(volume.GetCorner(2), D3DXVECTOR3(11, 2, -3));
    EXPECT_EQ(volume.GetCorner(6), D3DXVECTOR3(11, 2, 3));
    EXPECT_EQ(volume.GetCorner(7), D3DXVECTOR3(9, 2, 3));
    const D3DXVECTOR3 centre(10, 0, 0);
    for (int face = 0; face < CPBoundingVolume::kFaceCount; ++face) {
        // A negative value at the centre on every face means each plane's normal points out of the
        // volume.
        EXPECT_LT(plat::gfxx::D3DXPlaneDotCoord(&volume.GetPlane(face), &centre), 0.0f) << "face " << face;
    }
}

TEST(BoundingVolumeTest, ATurnedVolumeHasTheWorldBoxAroundItsCorners) {
    D3DXMATRIX turn;
    plat::gfxx::D3DXMatrixRotationZ(&turn, plat::gfxx::D3DX_PI / 4);
    const CPBoundingVolume volume = PlacedVolume(D3DXVECTOR3(0.5f, 0.5f, 0.5f), turn);
    // A quarter turn of pi/4 carries the corner (0.5, -0.5) to (0.707, 0), so the world box widens
    // to 0.5 * sqrt 2 while z stays 0.5.
    EXPECT_NEAR(volume.GetWorldMaximum().x, 0.70710678f, 1e-6f);
    EXPECT_NEAR(volume.GetWorldMinimum().y, -0.70710678f, 1e-6f);
    EXPECT_NEAR(volume.GetWorldMaximum().z, 0.5f, 1e-6f);
}

struct RayCase {
    std::string name;
    D3DXVECTOR3 half;
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
    float length;
    bool hit;
    // normalSign is a direction that the hit face's normal must point along, by a positive dot
    // product.
    float distance;  // when hit
    D3DXVECTOR3 normalSign;
};

void PrintTo(const RayCase& c, std::ostream* out) { *out << c.name; }

class VolumeRayTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(VolumeRayTest, AgainstAVolumeAtTheOrigin) {
    const RayCase& c = GetParam();
    const CPBoundingVolume volume = PlacedVolume(c.half, Translation(0, 0, 0));
    // IntersectRay reads the limit from length and, on a hit, writes back the distance to the hit.
    float length = c.length;
    // Sevens act as a marker, so the test can tell that a miss left the plane untouched.
    D3DXPLANE plane(7, 7, 7, 7);
    ASSERT_EQ(volume.IntersectRay(c.origin, c.direction, length, plane), c.hit);
    if (!c.hit) {
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(plane, D3DXPLANE(7, 7, 7, 7));
        return;
    }
    EXPECT_NEAR(length, c.distance, 1e-5f);
    // The hit point is origin + direction * distance, and it must lie on the returned plane.
    const D3DXVECTOR3 point = c.origin + c.direction * length;
    EXPECT_NEAR(plat::gfxx::D3DXPlaneDotCoord(&plane, &point), 0.0f, 1e-4f) << "the point lies on the face hit";
    const D3DXVECTOR3 normal(plane.a, plane.b, plane.c);
    EXPECT_GT(plat::gfxx::D3DXVec3Dot(&normal, &c.normalSign), 0.0f);
}

// The cube runs from -0.5 to 0.5 on each axis.
const D3DXVECTOR3 kHalf(0.5f, 0.5f, 0.5f);

// From z = 10 down to the top at 0.5 is 9.5, and from z = -4 up to -0.5 is 3.5. A flat volume with
// half z of 0 is still hit, at 9.999. A ray that starts inside does not hit. A face exactly at the
// length, 9.5, does not hit either, so a hit must be strictly nearer than the length.
INSTANTIATE_TEST_SUITE_P(
    BoundingVolume, VolumeRayTest,
    ::testing::Values(RayCase{"DownOntoTheTop", kHalf, {0.1f, 0.2f, 10}, {0, 0, -1}, 100, true, 9.5f, {0, 0, 1}},
                      RayCase{"DownOntoTheCentreOfTheTop", kHalf, {0, 0, 10}, {0, 0, -1}, 100, true, 9.5f, {0, 0, 1}},
                      RayCase{"AlongXOntoTheSide", kHalf, {-10, 0.2f, 0.1f}, {1, 0, 0}, 100, true, 9.5f, {-1, 0, 0}},
                      RayCase{"UpOntoTheBottom", kHalf, {0.3f, -0.1f, -4}, {0, 0, 1}, 100, true, 3.5f, {0, 0, -1}},
                      RayCase{"OntoAFlatPart", {1, 1, 0}, {0.2f, 0.4f, 10}, {0, 0, -1}, 100, true, 9.999f, {0, 0, 1}},
                      RayCase{"StartingInside", kHalf, {0, 0, 0}, {0, 0, -1}, 100, false, 0, {}},
                      RayCase{"EndingBeforeTheFace", kHalf, {0.1f, 0.1f, 10}, {0, 0, -1}, 9.5f, false, 0, {}},
                      RayCase{"PointingAway", kHalf, {0.1f, 0.1f, 10}, {0, 0, 1}, 100, false, 0, {}},
                      RayCase{"PassingBeside", kHalf, {2, 0, 10}, {0, 0, -1}, 100, false, 0, {}}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return info.param.name; });

TEST(BoundingVolumeTest, AHitNeedsAFaceNearerThanTheLastOne) {
    // The near volume's top sits at z = 2.5, which is 7.5 from the origin. The far volume's top is
    // 9.5 away, beyond the shortened length.
    const CPBoundingVolume near = PlacedVolume(kHalf, Translation(0, 0, 2));
    const CPBoundingVolume far = PlacedVolume(kHalf, Translation(0, 0, 0));
    const D3DXVECTOR3 origin(0.1f, 0.3f, 10);
    const D3DXVECTOR3 down(0, 0, -1);
    float length = 100;
    D3DXPLANE plane;
    ASSERT_TRUE(near.IntersectRay(origin, down, length, plane));
    EXPECT_NEAR(length, 7.5f, 1e-5f);
    EXPECT_FALSE(far.IntersectRay(origin, down, length, plane));
    EXPECT_NEAR(length, 7.5f, 1e-5f);
}

}  // namespace
