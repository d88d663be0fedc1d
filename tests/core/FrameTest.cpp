/*
 * Tests CPFrame, a set of up, right and look axes plus a position. Reset and construction give a
 * left-handed frame whose right axis is (-1,0,0). SetOrientation normalises up and derives the
 * other axes by cross products. Point conversions account for the position, while vector
 * conversions ignore it. A subclass returning false from IsLeftHanded switches to the right-handed
 * cross-product orders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/PFrame.h"

namespace {

using Vector = CPFrame::Vector;

// Normalising and crossing introduce rounding, so each component is compared within 1e-5.
void ExpectNear(const Vector& actual, const Vector& expected, const std::string& label = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << label;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << label;
}

TEST(FrameTest, ConstructionIsTheResetState) {
    CPFrame frame;
    EXPECT_EQ(frame.GetUp(), Vector(0, 1, 0));
    EXPECT_EQ(frame.GetRight(), Vector(-1, 0, 0));
    EXPECT_EQ(frame.GetLook(), Vector(0, 0, 1));
    EXPECT_EQ(frame.GetPosition(), Vector(0, 0, 0));
    EXPECT_TRUE(frame.IsLeftHanded());

    // Recomputed as up × look, (0,1,0) × (0,0,1) = (1,0,0), the opposite of the reset value.
    frame.UpdateRight();
    EXPECT_EQ(frame.GetRight(), Vector(1, 0, 0));
}

TEST(FrameTest, SettersReturnTheNewValue) {
    CPFrame frame;
    // Each setter stores its arguments as given, without normalising, and returns the stored
    // vector.
    EXPECT_EQ(frame.SetRight(1, 2, 3), Vector(1, 2, 3));
    EXPECT_EQ(frame.SetLook(4, 5, 6), Vector(4, 5, 6));
    EXPECT_EQ(frame.SetUp(7, 8, 9), Vector(7, 8, 9));
    EXPECT_EQ(frame.SetPosition(-1, -2, -3), Vector(-1, -2, -3));
    EXPECT_EQ(frame.GetRight(), Vector(1, 2, 3));
    EXPECT_EQ(frame.GetLook(), Vector(4, 5, 6));
    EXPECT_EQ(frame.GetUp(), Vector(7, 8, 9));
    EXPECT_EQ(frame.GetPosition(), Vector(-1, -2, -3));
    frame.Reset();
    EXPECT_EQ(frame.GetUp(), Vector(0, 1, 0));
    EXPECT_EQ(frame.GetPosition(), Vector(0, 0, 0));
}

TEST(FrameTest, SetOrientationBuildsOrthonormalFrame) {
    CPFrame frame;
    frame.SetOrientation(Vector(0, 2, 2), Vector(0, 0, 5));
    // h is 1/√2. Up (0,2,2) normalises to (0,h,h), and (0,h,h) × (0,0,5) = (5h,0,0) normalises to
    // (1,0,0).
    const float h = std::sqrt(0.5f);
    // up normalised; right = up x look normalised; look = right x up.
    ExpectNear(frame.GetUp(), Vector(0, h, h), "up");
    ExpectNear(frame.GetRight(), Vector(1, 0, 0), "right");
    ExpectNear(frame.GetLook(), Vector(0, -h, h), "look");
}

TEST(FrameTest, PointsAndVectorsBetweenWorldAndFrame) {
    CPFrame frame;
    frame.SetOrientation(Vector(0, 1, 0), Vector(0, 0, 1));
    frame.SetPosition(1, 2, 3);
    // Right is (1,0,0), so world (2,2,3) minus the position (1,2,3) is one step along right. Local
    // (0,0,1) is one step along look from the position, giving (1,2,4).
    ExpectNear(frame.WorldToLocalPoint(Vector(2, 2, 3)), Vector(1, 0, 0));
    ExpectNear(frame.LocalToWorldPoint(Vector(0, 0, 1)), Vector(1, 2, 4));
    ExpectNear(frame.WorldToLocalVector(Vector(2, 2, 3)), Vector(2, 2, 3), "vectors ignore the origin");

    const std::vector<std::pair<Vector, Vector>> orientations = {
        {{0, 1, 0}, {0, 0, 1}}, {{1, 1, 0}, {0, 0, 1}}, {{0.3f, -2, 0.5f}, {4, 1, -1}}};
    // The inputs include non-perpendicular and non-unit pairs. After SetOrientation, the two point
    // conversions must still undo each other.
    for (const auto& [up, look] : orientations) {
        frame.SetOrientation(up, look);
        const Vector point(7, -3, 0.5f);
        ExpectNear(frame.LocalToWorldPoint(frame.WorldToLocalPoint(point)), point, "round trip");
    }
}

TEST(FrameTest, ZeroUpAxisGivesZeroAxesWithoutDividing) {
    CPFrame frame;
    // Normalising a zero vector would divide by its zero length. The frame is instead expected to
    // set all three axes to zero.
    frame.SetUpAxis(Vector(0, 0, 0));
    EXPECT_EQ(frame.GetUp(), Vector(0, 0, 0));
    EXPECT_EQ(frame.GetRight(), Vector(0, 0, 0));
    EXPECT_EQ(frame.GetLook(), Vector(0, 0, 0));
}

TEST(FrameTest, TurnVectorTurnsAQuarterAboutLook) {
    CPFrame frame;
    frame.SetOrientation(Vector(0, 1, 0), Vector(0, 0, 1));
    // This is a quarter turn about look: right goes to up, up goes to minus right, and look stays
    // put.
    ExpectNear(frame.TurnVector(frame.GetRight()), frame.GetUp(), "right to up");
    ExpectNear(frame.TurnVector(frame.GetUp()), -frame.GetRight(), "up to left");
    ExpectNear(frame.TurnVector(frame.GetLook()), frame.GetLook(), "look stays");
}

// A frame working in a right-handed system.
class RightHandedFrame : public CPFrame {
public:
    bool IsLeftHanded() const override { return false; }
};

TEST(FrameTest, RightHandedFrameUsesRightHandedVariants) {
    RightHandedFrame frame;
    frame.Reset();
    EXPECT_EQ(frame.GetRight(), Vector(1, 0, 0));
    // After Reset, right is (1,0,0). Turn maps (1,2,3) to (2,1,3) in this frame.
    EXPECT_EQ(frame.Turn(Vector(1, 2, 3)), Vector(2, 1, 3));
    frame.UpdateRight();
    EXPECT_EQ(frame.GetRight(), Vector(-1, 0, 0));  // look x up
    // The expected look matches up × right, with up along (0,1,0) and right (-1,0,0): (0,1,0) ×
    // (-1,0,0) = (0,0,1).
    frame.SetUpAxis(Vector(0, 3, 0));
    EXPECT_EQ(frame.GetLook(), Vector(0, 0, 1));  // up x right
}

}  // namespace
