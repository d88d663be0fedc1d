/*
 * Checks plat::gfxx's D3DX-style math against hand-worked values: rotations, matrix products,
 * point and vector transforms, view and projection matrices, shadows, inverses, quaternions,
 * normalising, vector and plane products, and colour packing. Points are row vectors placed to the
 * left of a matrix, so a product applies its left matrix first. The helpers turn each
 * out-parameter call into a returned value and compare entries within 1e-5, while EXPECT_EQ checks
 * demand exact floats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfxx/Math.h"

namespace {

using namespace plat::gfxx;

constexpr float kTolerance = 1e-5f;
constexpr float kQuarterTurn = D3DX_PI / 2.0f;

void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const std::string& label = "") {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << label;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << label;
}

void ExpectNear(const D3DXQUATERNION& actual, const D3DXQUATERNION& expected, const std::string& label = "") {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << label;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << label;
    EXPECT_NEAR(actual.w, expected.w, kTolerance) << label;
}

// The label names each entry by 1-based row and column, as the _RC members do, so entry 43 is _43.
void ExpectNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, const std::string& label = "") {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_NEAR(actual(row, column), expected(row, column), kTolerance)
                << label << " entry " << row + 1 << column + 1;
        }
    }
}

// The address of a temporary that lives to the end of the full expression.
template <class T>
const T* In(const T& value) {
    return &value;
}

// Each wrapper fills a local through the out-parameter and returns a copy of what the call's
// returned pointer points at.
D3DXMATRIX Identity() {
    D3DXMATRIX m;
    return *D3DXMatrixIdentity(&m);
}

// Vec3TransformCoord treats v as (x, y, z, 1) and divides the result by its w, as the test at _44
// = 2 shows.
D3DXVECTOR3 TransformPoint(const D3DXMATRIX& m, const D3DXVECTOR3& v) {
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}

D3DXQUATERNION AxisAngle(const D3DXVECTOR3& axis, float angle) {
    D3DXQUATERNION q;
    return *D3DXQuaternionRotationAxis(&q, &axis, angle);
}

D3DXMATRIX MatrixOf(const D3DXQUATERNION& q) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationQuaternion(&m, &q);
}

// make builds each case's matrix only when the loop reaches that case.
struct TurnCase {
    const char* name;
    std::function<D3DXMATRIX()> make;
    D3DXVECTOR3 in;
    D3DXVECTOR3 out;
};

// Left-handed: with row vectors, row 2 of RotationX is (0, cos, sin), which at a quarter turn is
// (0, 0, 1), so y goes to z. Axes of any non-zero length act as unit axes, and a zero axis gives
// the identity.
TEST(MathTest, QuarterTurnsMoveAxesLeftHanded) {
    const D3DXVECTOR3 x(1, 0, 0);
    const D3DXVECTOR3 y(0, 1, 0);
    const D3DXVECTOR3 z(0, 0, 1);
    // Yaw, pitch and roll apply roll first, then pitch, then yaw. In "pitch before yaw" y goes to
    // z about x, then z to x about y; in "roll before pitch" x goes to y about z, then y to z
    // about x.
    const std::vector<TurnCase> cases = {
        {"X takes y to z", [] { D3DXMATRIX m; return *D3DXMatrixRotationX(&m, kQuarterTurn); }, y, z},
        {"X takes z to -y", [] { D3DXMATRIX m; return *D3DXMatrixRotationX(&m, kQuarterTurn); }, z, -y},
        {"Y takes x to -z", [] { D3DXMATRIX m; return *D3DXMatrixRotationY(&m, kQuarterTurn); }, x, -z},
        {"Y takes z to x", [] { D3DXMATRIX m; return *D3DXMatrixRotationY(&m, kQuarterTurn); }, z, x},
        {"Z takes x to y", [] { D3DXMATRIX m; return *D3DXMatrixRotationZ(&m, kQuarterTurn); }, x, y},
        {"Z takes y to -x", [] { D3DXMATRIX m; return *D3DXMatrixRotationZ(&m, kQuarterTurn); }, y, -x},
        {"axis of length 2 along z",
         [] { D3DXMATRIX m; const D3DXVECTOR3 axis(0, 0, 2); return *D3DXMatrixRotationAxis(&m, &axis, kQuarterTurn); },
         x, y},
        {"axis along y",
         [] { D3DXMATRIX m; const D3DXVECTOR3 axis(0, 3, 0); return *D3DXMatrixRotationAxis(&m, &axis, kQuarterTurn); },
         x, -z},
        {"axis along x",
         [] { D3DXMATRIX m; const D3DXVECTOR3 axis(5, 0, 0); return *D3DXMatrixRotationAxis(&m, &axis, kQuarterTurn); },
         y, z},
        {"zero axis does nothing",
         [] { D3DXMATRIX m; const D3DXVECTOR3 axis(0, 0, 0); return *D3DXMatrixRotationAxis(&m, &axis, 1.0f); },
         D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(1, 2, 3)},
        {"yaw is about y",
         [] { D3DXMATRIX m; return *D3DXMatrixRotationYawPitchRoll(&m, kQuarterTurn, 0, 0); }, x, -z},
        {"pitch is about x",
         [] { D3DXMATRIX m; return *D3DXMatrixRotationYawPitchRoll(&m, 0, kQuarterTurn, 0); }, y, z},
        {"roll is about z",
         [] { D3DXMATRIX m; return *D3DXMatrixRotationYawPitchRoll(&m, 0, 0, kQuarterTurn); }, x, y},
        {"pitch before yaw",
         [] { D3DXMATRIX m; return *D3DXMatrixRotationYawPitchRoll(&m, kQuarterTurn, kQuarterTurn, 0); }, y, x},
        {"roll before pitch",
         [] { D3DXMATRIX m; return *D3DXMatrixRotationYawPitchRoll(&m, 0, kQuarterTurn, kQuarterTurn); }, x, z},
        {"quaternion about z",
         [] { return MatrixOf(D3DXQUATERNION(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))); }, x, y},
        {"quaternion about x",
         [] { return MatrixOf(D3DXQUATERNION(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f))); }, y, z},
    };
    for (const TurnCase& c : cases) {
        ExpectNear(TransformPoint(c.make(), c.in), c.out, c.name);
    }
}

TEST(MathTest, QuaternionMatrixHasRotationEntries) {
    // A quarter turn about z: rows (0, 1, 0), (-1, 0, 0), (0, 0, 1).
    const D3DXMATRIX expected(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    ExpectNear(MatrixOf(AxisAngle(D3DXVECTOR3(0, 0, 2), kQuarterTurn)), expected);
    // A quarter turn about a length-2 z axis gives (0, 0, sin 45°, cos 45°), both equal to
    // sqrt(0.5), because the axis counts only by its direction.
    ExpectNear(AxisAngle(D3DXVECTOR3(0, 0, 2), kQuarterTurn), D3DXQUATERNION(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
    // A zero axis gives the identity quaternion whatever the angle.
    ExpectNear(AxisAngle(D3DXVECTOR3(0, 0, 0), 2.0f), D3DXQUATERNION(0, 0, 0, 1), "zero axis");
}

TEST(MathTest, MultiplyAppliesLeftMatrixFirst) {
    D3DXMATRIX translation;
    D3DXMATRIX scaling;
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    D3DXMatrixScaling(&scaling, 2, 2, 2);
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, &translation, &scaling);
    // (1, 1, 1) translated by (1, 2, 3) is (2, 3, 4), and doubling that gives (4, 6, 8); the other
    // order would give (3, 4, 5).
    ExpectNear(TransformPoint(product, D3DXVECTOR3(1, 1, 1)), D3DXVECTOR3(4, 6, 8));
    ExpectNear(translation * scaling, product, "operator");

    // Output aliasing either input must still give the product checked above.
    D3DXMatrixMultiply(&translation, &translation, &scaling);
    ExpectNear(translation, product, "output is the first input");
    D3DXMatrixMultiply(&scaling, &product, &scaling);
    // (4, 6, 8) doubled again is (8, 12, 16).
    ExpectNear(TransformPoint(scaling, D3DXVECTOR3(1, 1, 1)), D3DXVECTOR3(8, 12, 16), "output is the second input");
}

TEST(MathTest, TransformsOfPointsNormalsAndVector4) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 5, 6, 7);
    D3DXVECTOR3 normal;
    // A normal ignores translation, while a point gains it: (1, 0, 0) becomes (6, 6, 7).
    ExpectNear(*D3DXVec3TransformNormal(&normal, In(D3DXVECTOR3(1, 0, 0)), &m), D3DXVECTOR3(1, 0, 0));
    ExpectNear(TransformPoint(m, D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(6, 6, 7));

    // A matrix whose w column doubles w: the point is divided by 2.
    m(3, 3) = 2.0f;
    // With _44 = 2 the point's w becomes 2, so (6, 6, 7) divides to (3, 3, 3.5); Vec3Transform
    // keeps the undivided (6, 6, 7, 2).
    ExpectNear(TransformPoint(m, D3DXVECTOR3(1, 0, 0)), D3DXVECTOR3(3, 3, 3.5f));
    D3DXVECTOR4 kept;
    D3DXVec3Transform(&kept, In(D3DXVECTOR3(1, 0, 0)), &m);
    EXPECT_EQ(kept, D3DXVECTOR4(6, 6, 7, 2));
    D3DXVECTOR4 direction(1, 0, 0, 0);
    // A direction with w 0 takes no translation and comes through unchanged even with _44 = 2; the
    // input is also the output here.
    D3DXVec4Transform(&direction, &direction, &m);
    EXPECT_EQ(direction, D3DXVECTOR4(1, 0, 0, 0));
}

TEST(MathTest, LookAtLeftHanded) {
    struct Case {
        D3DXVECTOR3 eye, at, up;
        D3DXMATRIX expected;
    };
    const float h = std::sqrt(0.5f);
    // Case 1: ahead is (1, 0, 0), right = up × ahead = (0, 1, 0), up' = ahead × right = (0, 0, 1).
    // These are the matrix columns, and the last row is minus each axis dotted with the eye (2, 3,
    // 4): -3, -4, -2. Case 2: right is (0, 1, -1) scaled to unit length, (0, h, -h), and up' is
    // (0, h, h).
    const std::vector<Case> cases = {
        // Looking along +x with z up: +y is to the right, z up, x ahead.
        {{2, 3, 4}, {5, 3, 4}, {0, 0, 1}, D3DXMATRIX(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, -3, -4, -2, 1)},
        // An up vector not perpendicular to the view is straightened.
        {{0, 0, 0}, {7, 0, 0}, {0, 1, 1}, D3DXMATRIX(0, 0, 1, 0, h, h, 0, 0, -h, h, 0, 0, 0, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        D3DXMATRIX view;
        D3DXMatrixLookAtLH(&view, &c.eye, &c.at, &c.up);
        ExpectNear(view, c.expected);
        // Whatever the axes, the view matrix must map the eye to the origin.
        ExpectNear(TransformPoint(view, c.eye), D3DXVECTOR3(0, 0, 0), "eye at the origin");
    }
}

TEST(MathTest, PerspectiveFovMapsNearAndFarToDepthZeroAndOne) {
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kQuarterTurn, 2.0f, 1.0f, 11.0f);
    // cot(fov / 2) = 1, x scaled by 1 / aspect, depth = far / (far - near).
    ExpectNear(projection, D3DXMATRIX(0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0));
    // Near point z 1 gives 1.1 - 1.1 = 0 with w 1. Far point (4, 2, 11) gives x 0.5 * 4 = 2, y 2,
    // z 12.1 - 1.1 = 11 and w 11, which divides to (2/11, 2/11, 1).
    ExpectNear(TransformPoint(projection, D3DXVECTOR3(0, 0, 1)), D3DXVECTOR3(0, 0, 0), "near");
    ExpectNear(TransformPoint(projection, D3DXVECTOR3(4, 2, 11)), D3DXVECTOR3(4.0f / 22.0f, 2.0f / 11.0f, 1), "far");
}

TEST(MathTest, OrthoOffCenterMapsCornersToClipSpace) {
    D3DXMATRIX screen;
    // Left 0, right 800, bottom 600, top 0 makes y point down: _11 = 2/800, _22 = 2/(0 - 600), _33
    // = 1/(3 - 1), and the last row is (-1, 1, -0.5, 1).
    D3DXMatrixOrthoOffCenterLH(&screen, 0, 800, 600, 0, 1, 3);
    ExpectNear(screen, D3DXMATRIX(0.0025f, 0, 0, 0, 0, -1.0f / 300.0f, 0, 0, 0, 0, 0.5f, 0, -1, 1, -0.5f, 1));
    ExpectNear(TransformPoint(screen, D3DXVECTOR3(0, 0, 1)), D3DXVECTOR3(-1, 1, 0), "top left, near");
    ExpectNear(TransformPoint(screen, D3DXVECTOR3(800, 600, 3)), D3DXVECTOR3(1, -1, 1), "bottom right, far");
}

TEST(MathTest, ShadowMatrixFlattensPointsOntoPlaneAlongLight) {
    struct Case {
        const char* name;
        D3DXVECTOR4 light;
        D3DXPLANE plane;
        D3DXVECTOR3 point;
        D3DXVECTOR3 expected;
    };
    // A point light (0, 0, 10) shining through (1, 2, 5) reaches z = 0 at twice that point's
    // offset, (2, 4, 0). A light with w 0 is a direction, and scaling the plane by 4 must not
    // change the result.
    const std::vector<Case> cases = {
        {"direction onto z = 0.5", {0, 0, -1, 0}, {0, 0, -1, 0.5f}, {3, -2, 9}, {3, -2, 0.5f}},
        {"point light onto z = 0", {0, 0, 10, 1}, {0, 0, 1, 0}, {1, 2, 5}, {2, 4, 0}},
        {"unnormalised plane", {0, 0, 10, 1}, {0, 0, 4, 0}, {1, 2, 5}, {2, 4, 0}},
        {"slanted direction onto x + y = 2", {-1, 0, 0, 0}, {1, 1, 0, -2}, {5, 1, 4}, {1, 1, 4}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX shadow;
        D3DXMatrixShadow(&shadow, &c.light, &c.plane);
        const D3DXVECTOR3 flat = TransformPoint(shadow, c.point);
        ExpectNear(flat, c.expected, c.name);
        // Each flattened point must also lie on its plane.
        EXPECT_NEAR(D3DXPlaneDotCoord(&c.plane, &flat), 0.0f, kTolerance) << c.name;
    }
}

TEST(MathTest, InverseAndDeterminant) {
    D3DXMATRIX scaling;
    D3DXMATRIX translation;
    D3DXMatrixScaling(&scaling, 2, 4, 8);
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    // Scale, then translate. The inverse undoes the translation and then the scale, so its last
    // row is -(1/2, 2/4, 3/8), and the determinant is 2 * 4 * 8 = 64.
    const D3DXMATRIX m = scaling * translation;
    D3DXMATRIX inverse;
    float determinant = 0.0f;
    ASSERT_EQ(D3DXMatrixInverse(&inverse, &determinant, &m), &inverse);
    EXPECT_FLOAT_EQ(determinant, 64.0f);
    ExpectNear(inverse, D3DXMATRIX(0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1));

    // A matrix with every entry in play.
    const D3DXMATRIX full(2, 1, 0, 3, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 2, 5);
    // A null determinant pointer is accepted.
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &full), nullptr);
    ExpectNear(full * inverse, Identity(), "m * inverse");
    ExpectNear(inverse * full, Identity(), "inverse * m");
    D3DXMATRIX inPlace = full;
    // The output may alias the input.
    D3DXMatrixInverse(&inPlace, nullptr, &inPlace);
    ExpectNear(inPlace, inverse, "output is the input");

    D3DXMATRIX mirror;
    D3DXMatrixScaling(&mirror, -1, 1, 1);
    EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&mirror), -1.0f);
    EXPECT_FLOAT_EQ(D3DXMatrixDeterminant(&full), 40.0f);
    D3DXMatrixInverse(&inverse, &determinant, &full);
    EXPECT_FLOAT_EQ(determinant, 40.0f);
}

TEST(MathTest, SingularInverseFailsAndLeavesOutput) {
    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    // Third row twice the second: every 4 x 4 minor path must see it.
    const D3DXMATRIX dependent(1, 2, 3, 4, 2, 1, 0, 1, 4, 2, 0, 2, 0, 0, 1, 1);
    // Determinant 1e-40: non-zero, but its inverse overflows.
    D3DXMATRIX tiny;
    D3DXMatrixScaling(&tiny, 1e-20f, 1e-20f, 1);
    // Each singular matrix must give nullptr, still report its determinant, and leave out holding
    // the 7, 8, 9 translation it had before.
    for (const D3DXMATRIX& singular : {flat, dependent, tiny}) {
        D3DXMATRIX out;
        D3DXMatrixTranslation(&out, 7, 8, 9);
        const D3DXMATRIX before = out;
        float determinant = 1.0f;
        EXPECT_EQ(D3DXMatrixInverse(&out, &determinant, &singular), nullptr);
        EXPECT_EQ(determinant, D3DXMatrixDeterminant(&singular));
        EXPECT_LT(std::fabs(determinant), 1e-30f);
        EXPECT_EQ(out, before);
    }
}

TEST(MathTest, TransposeSwapsRowsAndColumns) {
    D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // In place: the input is also the output.
    D3DXMatrixTranspose(&m, &m);
    EXPECT_EQ(m, D3DXMATRIX(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    // _12 is row 1, column 2 counted from 1, while operator() takes a 0-based row then column, so
    // m(3, 0) is _41.
    EXPECT_EQ(m._12, 5.0f);
    EXPECT_EQ(m(3, 0), 4.0f);
}

TEST(MathTest, QuaternionToMatrixAndBack) {
    // Angles near a half turn reach every branch of the conversion.
    struct Case {
        D3DXVECTOR3 axis;
        float angle;
    };
    const std::vector<Case> cases = {
        {{1, 2, 2}, 0.5f}, {{1, 0, 0}, 3.0f}, {{0, 1, 0}, 3.0f}, {{0, 0, 1}, 3.0f}, {{-2, 1, 0.5f}, 2.5f},
    };
    for (const Case& c : cases) {
        const D3DXQUATERNION q = AxisAngle(c.axis, c.angle);
        const D3DXMATRIX m = MatrixOf(q);
        D3DXQUATERNION back;
        D3DXQuaternionRotationMatrix(&back, &m);
        // q and -q are the same rotation.
        EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&q, &back)), 1.0f, kTolerance) << c.angle;
        ExpectNear(MatrixOf(back), m);
    }
}

TEST(MathTest, QuaternionProductRotatesByFirstThenSecond) {
    const D3DXQUATERNION aboutX = AxisAngle(D3DXVECTOR3(1, 0, 0), kQuarterTurn);
    const D3DXQUATERNION aboutZ = AxisAngle(D3DXVECTOR3(0, 0, 1), kQuarterTurn);
    D3DXQUATERNION product;
    // D3DXQuaternionMultiply(out, a, b) rotates by a and then by b, matching MatrixOf(a) *
    // MatrixOf(b).
    D3DXQuaternionMultiply(&product, &aboutX, &aboutZ);
    // z -> -y about x, then -y -> x about z.
    ExpectNear(TransformPoint(MatrixOf(product), D3DXVECTOR3(0, 0, 1)), D3DXVECTOR3(1, 0, 0));
    ExpectNear(MatrixOf(product), MatrixOf(aboutX) * MatrixOf(aboutZ));
    ExpectNear(aboutX * aboutZ, product, "operator");

    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, &aboutX);
    // A unit quaternion times its conjugate is the identity.
    ExpectNear(aboutX * conjugate, D3DXQUATERNION(0, 0, 0, 1), "conjugate undoes");
}

// A negated quaternion is the same rotation, so slerp toward -quarter must take the short arc to
// the eighth turn. Equal ends, with zero angle between them, must return that quaternion for any
// t.
TEST(MathTest, SlerpFollowsShorterArc) {
    const D3DXQUATERNION identity(0, 0, 0, 1);
    const D3DXQUATERNION quarter = AxisAngle(D3DXVECTOR3(0, 0, 1), kQuarterTurn);
    const D3DXQUATERNION eighth(0, 0, std::sin(D3DX_PI / 8.0f), std::cos(D3DX_PI / 8.0f));
    struct Case {
        const char* name;
        D3DXQUATERNION from, to;
        float t;
        D3DXQUATERNION expected;
    };
    const std::vector<Case> cases = {
        {"halfway", identity, quarter, 0.5f, eighth},
        {"halfway to the negated end", identity, -quarter, 0.5f, eighth},
        {"start", identity, quarter, 0.0f, identity},
        {"end", identity, quarter, 1.0f, quarter},
        {"equal ends", quarter, quarter, 0.3f, quarter},
    };
    for (const Case& c : cases) {
        D3DXQUATERNION out;
        D3DXQuaternionSlerp(&out, &c.from, &c.to, c.t);
        ExpectNear(out, c.expected, c.name);
    }
}

// Zero-length inputs come back as zero. A plane is divided by the length of its normal (a, b, c):
// (0, 0, 2, 4) / 2 is (0, 0, 1, 2), and a zero normal zeroes d as well.
TEST(MathTest, NormaliseKeepsZeroAtZero) {
    D3DXVECTOR3 v3;
    ExpectNear(*D3DXVec3Normalize(&v3, In(D3DXVECTOR3(0, 0, 0))), D3DXVECTOR3(0, 0, 0));
    ExpectNear(*D3DXVec3Normalize(&v3, In(D3DXVECTOR3(0, 3, 4))), D3DXVECTOR3(0, 0.6f, 0.8f));
    D3DXVECTOR2 v2(3, 4);
    D3DXVec2Normalize(&v2, &v2);
    EXPECT_FLOAT_EQ(v2.x, 0.6f);
    EXPECT_FLOAT_EQ(v2.y, 0.8f);
    EXPECT_EQ(*D3DXVec2Normalize(&v2, In(D3DXVECTOR2(0, 0))), D3DXVECTOR2(0, 0));
    D3DXQUATERNION q;
    EXPECT_EQ(*D3DXQuaternionNormalize(&q, In(D3DXQUATERNION(0, 0, 0, 0))), D3DXQUATERNION(0, 0, 0, 0));
    ExpectNear(*D3DXQuaternionNormalize(&q, In(D3DXQUATERNION(0, 0, 0, -2))), D3DXQUATERNION(0, 0, 0, -1));
    D3DXPLANE p;
    EXPECT_EQ(*D3DXPlaneNormalize(&p, In(D3DXPLANE(0, 0, 0, 5))), D3DXPLANE(0, 0, 0, 0));
    EXPECT_EQ(*D3DXPlaneNormalize(&p, In(D3DXPLANE(0, 0, 2, 4))), D3DXPLANE(0, 0, 1, 2));
}

TEST(MathTest, VectorProducts) {
    const D3DXVECTOR3 a(1, 2, 3);
    const D3DXVECTOR3 b(4, 5, 6);
    D3DXVECTOR3 cross;
    // (2·6 - 3·5, 3·4 - 1·6, 1·5 - 2·4) = (-3, 6, -3).
    EXPECT_EQ(*D3DXVec3Cross(&cross, &a, &b), D3DXVECTOR3(-3, 6, -3));
    EXPECT_EQ(*D3DXVec3Cross(&cross, In(D3DXVECTOR3(1, 0, 0)), In(D3DXVECTOR3(0, 1, 0))), D3DXVECTOR3(0, 0, 1));
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), 32.0f);
    EXPECT_FLOAT_EQ(D3DXVec3Length(In(D3DXVECTOR3(2, 3, 6))), 7.0f);
    EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 14.0f);
    EXPECT_FLOAT_EQ(D3DXVec2Length(In(D3DXVECTOR2(5, 12))), 13.0f);
    EXPECT_FLOAT_EQ(D3DXVec2Dot(In(D3DXVECTOR2(1, 2)), In(D3DXVECTOR2(3, -4))), -5.0f);
    D3DXVECTOR3 lerp;
    EXPECT_EQ(*D3DXVec3Lerp(&lerp, In(D3DXVECTOR3(0, 0, 0)), In(D3DXVECTOR3(2, 4, 6)), 0.25f), D3DXVECTOR3(0.5f, 1, 1.5f));
}

// The normal is (p2 - p1) × (p3 - p1) at unit length, and d = -normal · p1. In case 2, (0, 2, 0) ×
// (3, 0, 0) = (0, 0, -6), giving (0, 0, -1) with d 5; swapping two points would flip the sign.
TEST(MathTest, PlaneFromPointsFollowsWinding) {
    struct Case {
        D3DXVECTOR3 p1, p2, p3;
        D3DXPLANE expected;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}},
        {{0, 0, 5}, {0, 2, 5}, {3, 0, 5}, {0, 0, -1, 5}},
    };
    for (const Case& c : cases) {
        D3DXPLANE plane;
        D3DXPlaneFromPoints(&plane, &c.p1, &c.p2, &c.p3);
        EXPECT_EQ(plane, c.expected);
    }
    const D3DXPLANE floor(0, 0, 1, -2);
    // DotCoord treats the point's w as 1, so 3 - 2 = 1; Dot uses the vector's own w of 0, giving
    // 3.
    EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&floor, In(D3DXVECTOR3(1, 1, 3))), 1.0f);
    EXPECT_FLOAT_EQ(D3DXPlaneDot(&floor, In(D3DXVECTOR4(1, 1, 3, 0))), 3.0f);
}

TEST(MathTest, ColourConvertsToAndFromArgb) {
    // Each channel byte maps to byte / 255, so 0x7F is 127/255.
    const D3DXCOLOR grey(0xFF7F7F7Fu);
    EXPECT_FLOAT_EQ(grey.r, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(grey.a, 1.0f);
    EXPECT_EQ(static_cast<uint32_t>(grey), 0xFF7F7F7Fu);
    // Out-of-range channels clamp; 0.5 rounds to 128.
    EXPECT_EQ(static_cast<uint32_t>(D3DXCOLOR(2.0f, -1.0f, 0.5f, 1.0f)), 0xFFFF0080u);
    // Every channel, alpha included, round-trips exactly.
    EXPECT_EQ(static_cast<uint32_t>(D3DXCOLOR(0x12345678u)), 0x12345678u);
}

}  // namespace
