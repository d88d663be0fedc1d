/*
 * Checks the kit's quaternion math and inertia helpers. Quaternions are turned into rotation
 * matrices whose rows are the turned axes, and then back into quaternions. Normalising a zero
 * quaternion gives the identity, and the box and cylinder helpers give fixed tensors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/physics/Inertia.h"
#include "platform/physics/Quat.h"

namespace {

using namespace plat::physics;

// Compares every element of r with the given rows, to within 1e-6.
void ExpectRows(const Mat3& r, const Vec3& x, const Vec3& y, const Vec3& z) {
    const Vec3 rows[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(r.m[i][j], rows[i][j], 1e-6f) << "row " << i << " column " << j;
        }
    }
}

// Uses half the angle, so the result has unit length only when the axis does; every axis in the
// cases has length 1, for example 0.48² + 0.6² + 0.64² = 1.
Quat AxisAngle(const Vec3& axis, float angle) {
    const float s = std::sin(angle / 2.0f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2.0f)};
}

// Rows are the turned body axes in world coordinates.
TEST(KitMath, QuaternionMatrixRowsAreTurnedAxes) {
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    ExpectRows(ToMatrix(AxisAngle({0, 0, 1}, quarter)), {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    ExpectRows(ToMatrix(AxisAngle({1, 0, 0}, quarter)), {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    ExpectRows(ToMatrix(AxisAngle({0, 1, 0}, quarter)), {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    // A row vector times the matrix gives the first row, so body x after a quarter turn about z
    // points along world y.
    EXPECT_NEAR((Vec3{1, 0, 0} * ToMatrix(AxisAngle({0, 0, 1}, quarter))).y, 1.0f, 1e-6f);
}

TEST(KitMath, MatrixToQuaternionRoundTrips) {
    const struct {
        Vec3 axis;
        float angle;
    } cases[] = {
        {{0, 0, 1}, 0.0f}, {{0, 0, 1}, 0.7f}, {{1, 0, 0}, 3.1f}, {{0, 1, 0}, 2.9f}, {{0, 0, 1}, 3.14159f},
        {{0.6f, 0.0f, 0.8f}, 2.0f}, {{0.48f, -0.6f, 0.64f}, -1.3f},
    };
    for (const auto& c : cases) {
        const Quat q = AxisAngle(c.axis, c.angle);
        const Quat back = ToQuat(ToMatrix(q));
        // q and −q give the same matrix, so the result's sign is flipped wherever its dot product
        // with q is negative. The angles near π, with w close to 0, exercise this.
        const float sign = (back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z) < 0.0f ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x * sign, q.x, 1e-5f) << c.angle;
        EXPECT_NEAR(back.y * sign, q.y, 1e-5f) << c.angle;
        EXPECT_NEAR(back.z * sign, q.z, 1e-5f) << c.angle;
        EXPECT_NEAR(back.w * sign, q.w, 1e-5f) << c.angle;
    }
}

TEST(KitMath, NormalisingAZeroQuaternionGivesTheIdentity) {
    EXPECT_EQ(Normalize(Quat{0, 0, 0, 0}), Quat{});
    const Quat q = Normalize(Quat{0, 0, 2, 2});
    EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
}

// A box with zero mass gives a zero tensor.
TEST(KitMath, InertiaHelpersGiveTheKitValues) {
    const struct {
        Vec3 tensor;
        Vec3 expected;
    } cases[] = {
        {BoxInertiaTensor(1.0f, 3.0f, 2.0f, 6.0f), {36.0f, 36.0f, 36.0f}},  // 2 * 9 * 6 / 3
        {BoxInertiaTensor({4.0f, 1.0f, 1.0f}, 0.0f), {0.0f, 0.0f, 0.0f}},
        {CylinderInertiaTensor(2.0f, 6.0f, 12.0f), {39.0f, 6.0f, 39.0f}},  // 36+3, 6
        {CylinderInertiaTensor(4.0f, 0.0f, 1.0f), {1.0f, 2.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(c.tensor.x, c.expected.x);
        EXPECT_FLOAT_EQ(c.tensor.y, c.expected.y);
        EXPECT_FLOAT_EQ(c.tensor.z, c.expected.z);
    }
}

}  // namespace
