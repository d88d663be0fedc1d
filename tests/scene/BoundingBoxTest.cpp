/*
 * Checks BoundingBox against the box from -1 to 1 that UnitBox builds: segment tests driven by a
 * table of cases, strict point containment, sphere contact, union by Merge, the union of bounding
 * volumes' world boxes, and growth by the global ShadowMatrix. Several tests show which calls
 * recompute centre and half extents and which leave them alone. ShadowTest copies ShadowMatrix
 * when the fixture is built and writes it back in TearDown, so a test that changes it cannot leak
 * into later tests.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "scene/BoundingBox.h"
#include "scene/PBoundingVolume.h"

namespace {

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

// The box from -1 to 1 on every axis.
BoundingBox UnitBox() {
    BoundingBox box;
    box.minimum = D3DXVECTOR3(-1, -1, -1);
    box.maximum = D3DXVECTOR3(1, 1, 1);
    // Recompute derives centre and half from minimum and maximum. The later checks that half is
    // still (1, 1, 1) depend on this call.
    box.Recompute();
    return box;
}

// A segment starts at origin and runs length units along direction. meets is the expected answer
// for the unit box.
struct SegmentCase {
    std::string name;
    D3DXVECTOR3 origin;
    D3DXVECTOR3 direction;
    float length;
    bool meets;
};

// Makes gtest print a failing case by its name instead of by the bytes of the struct.
void PrintTo(const SegmentCase& c, std::ostream* out) { *out << c.name; }

class SegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentTest, AgainstTheUnitBox) {
    const SegmentCase& c = GetParam();
    EXPECT_EQ(UnitBox().IntersectsSegment(c.origin, c.direction, c.length), c.meets);
}

// Equal to 1/sqrt 2, so the diagonal direction is of unit length. A length of 3.5355 moves the
// segment 2.5 along x and 2.5 along y.
constexpr float kDiagonal = 0.70710678f;

// "EndingBeforeTheBox" stops at x = -1.1, short of the face at -1. "AcrossACornerDiagonally"
// reaches y = -1 at x = 1.0, the corner itself, while "PastACornerDiagonally" reaches y = -1 at x
// = 1.2. Touching counts as meeting, as "TouchingAFace" shows.
INSTANTIATE_TEST_SUITE_P(
    BoundingBox, SegmentTest,
    ::testing::Values(SegmentCase{"ThroughTheCentre", {-5, 0, 0}, {1, 0, 0}, 10, true},
                      SegmentCase{"TouchingAFace", {1, -5, 0}, {0, 1, 0}, 10, true},
                      SegmentCase{"JustOutsideAFace", {1.01f, -5, 0}, {0, 1, 0}, 10, false},
                      SegmentCase{"EndingBeforeTheBox", {-5, 0, 0}, {1, 0, 0}, 3.9f, false},
                      SegmentCase{"StartingInside", {0, 0, 0}, {0, 0, 1}, 0.1f, true},
                      // Every axis of the box overlaps; only the edge's cross axis separates.
                      SegmentCase{"PastACornerDiagonally", {0.7f, -1.5f, 0}, {kDiagonal, kDiagonal, 0}, 3.5355f,
                                  false},
                      SegmentCase{"AcrossACornerDiagonally", {0.5f, -1.5f, 0}, {kDiagonal, kDiagonal, 0}, 3.5355f,
                                  true}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return info.param.name; });

// Points on a face, such as x = 1 or z = -1, are outside, so containment is strict.
TEST(BoundingBoxTest, ContainsOnlyPointsStrictlyInside) {
    const BoundingBox box = UnitBox();
    EXPECT_TRUE(box.ContainsPoint(D3DXVECTOR3(0, 0, 0)));
    EXPECT_TRUE(box.ContainsPoint(D3DXVECTOR3(0.99f, -0.99f, 0.5f)));
    EXPECT_FALSE(box.ContainsPoint(D3DXVECTOR3(1, 0, 0)));
    EXPECT_FALSE(box.ContainsPoint(D3DXVECTOR3(0, 0, -1)));
}

TEST(BoundingBoxTest, ATouchingSphereMeetsTheBox) {
    const BoundingBox box = UnitBox();
    // A centre at x = 3 with radius 2 reaches the face at x = 1 exactly. With 1.99 it falls 0.01
    // short.
    EXPECT_TRUE(box.IntersectsSphere(D3DXVECTOR3(3, 0, 0), 2.0f));
    EXPECT_FALSE(box.IntersectsSphere(D3DXVECTOR3(3, 0, 0), 1.99f));
    EXPECT_TRUE(box.IntersectsSphere(D3DXVECTOR3(0.5f, 0, 0), 0.01f)) << "centre inside";
    // The nearest point of the box is the corner (1, 1, 1), about 1.732 away, which is farther
    // than 1.7.
    EXPECT_FALSE(box.IntersectsSphere(D3DXVECTOR3(2, 2, 2), 1.7f)) << "off a corner: sqrt 3 away";
}

TEST(BoundingBoxTest, MergeTakesTheUnionAndRecomputes) {
    BoundingBox box = UnitBox();
    BoundingBox other;
    other.minimum = D3DXVECTOR3(0, 0, 0);
    other.maximum = D3DXVECTOR3(5, 1, 3);
    box.Merge(other);
    EXPECT_EQ(box.minimum, D3DXVECTOR3(-1, -1, -1));
    EXPECT_EQ(box.maximum, D3DXVECTOR3(5, 1, 3));
    // Centre is (min + max) / 2 and half is (max - min) / 2. For example, x gives (-1 + 5) / 2 = 2
    // and (5 + 1) / 2 = 3.
    EXPECT_EQ(box.centre, D3DXVECTOR3(2, 0, 1));
    EXPECT_EQ(box.half, D3DXVECTOR3(3, 1, 2));
}

TEST(BoundingBoxTest, NoVolumesGiveAnInvertedBoxThatMergesAsNothing) {
    BoundingBox empty = UnitBox();
    // With no volumes the box is inverted, so a Merge after it takes the other box's bounds
    // unchanged.
    empty.FromVolumes({});
    EXPECT_EQ(empty.minimum, D3DXVECTOR3(1000000, 1000000, 1000000));
    EXPECT_EQ(empty.maximum, D3DXVECTOR3(-1000000, -1000000, -1000000));
    EXPECT_EQ(empty.half, D3DXVECTOR3(1, 1, 1)) << "centre and half extents are left as they were";

    empty.Merge(UnitBox());
    EXPECT_EQ(empty.minimum, D3DXVECTOR3(-1, -1, -1));
    EXPECT_EQ(empty.maximum, D3DXVECTOR3(1, 1, 1));
}

// Left spans x from -4 to -2 and right spans x from 3 to 5, with y from -2 to 2. The union's
// centre x is (-4 + 5) / 2 = 0.5.
TEST(BoundingBoxTest, FromVolumesIsTheUnionOfTheirWorldBoxes) {
    CPBoundingVolume left(D3DXVECTOR3(-3, 0, 0), D3DXVECTOR3(1, 1, 1));
    CPBoundingVolume right(D3DXVECTOR3(4, 0, 0), D3DXVECTOR3(1, 2, 1));
    left.Transform();
    right.Transform();
    BoundingBox box;
    box.FromVolumes({left, right});
    EXPECT_EQ(box.minimum, D3DXVECTOR3(-4, -2, -1));
    EXPECT_EQ(box.maximum, D3DXVECTOR3(5, 2, 1));
    EXPECT_EQ(box.centre, D3DXVECTOR3(0.5f, 0, 0));
}

class ShadowTest : public ::testing::Test {
protected:
    void TearDown() override { ShadowMatrix = saved_; }

private:
    // Initialised when the fixture is built, before the test body can change the global.
    D3DXMATRIX saved_ = ShadowMatrix;
};

TEST_F(ShadowTest, TheShadowStartsAsNoProjection) {
    BoundingBox box = UnitBox();
    box.ExtendByShadow();
    EXPECT_EQ(box.minimum, D3DXVECTOR3(-1, -1, -1));
    EXPECT_EQ(box.maximum, D3DXVECTOR3(1, 1, 1));
}

TEST_F(ShadowTest, TheBoxGrowsByItsThrownCorners) {
    // A light falling along (1, 0, -1) flattens the box onto the plane z = -1.
    const plat::gfxx::D3DXVECTOR4 light(-1, 0, 1, 0);
    const plat::gfxx::D3DXPLANE ground(0, 0, 1, 1);
    // Writes straight into the global ShadowMatrix that TearDown restores. The plane (0, 0, 1, 1)
    // is z + 1 = 0.
    plat::gfxx::D3DXMatrixShadow(&ShadowMatrix, &light, &ground);
    BoundingBox box = UnitBox();
    box.ExtendByShadow();
    EXPECT_EQ(box.minimum, D3DXVECTOR3(-1, -1, -1));
    // The corner (1, y, 1) is thrown 2 along (1, 0, -1) to reach z = -1, which gives x = 3. The
    // original corners stay inside the box, so maximum.z stays 1.
    EXPECT_NEAR(box.maximum.x, 3.0f, 1e-5f);
    EXPECT_EQ(box.maximum.z, 1.0f);
    EXPECT_EQ(box.half, D3DXVECTOR3(1, 1, 1)) << "left for the caller to recompute";
}

}  // namespace
