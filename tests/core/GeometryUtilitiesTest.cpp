/*
 * Table-driven tests for three geometry helpers: the distance along a ray to a plane, whether a
 * point lies in a triangle, and arc-cosine and arc-sine that clamp their argument. Each test
 * builds a vector of cases and checks every one in a loop, printing the case's origin or name when
 * it fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/GeometryUtilities.h"

namespace {

using plat::gfxx::D3DX_PI;
using plat::gfxx::D3DXPLANE;
using plat::gfxx::D3DXVECTOR3;

TEST(GeometryUtilitiesTest, RayPlaneDistance) {
    struct Case {
        D3DXVECTOR3 origin;
        D3DXVECTOR3 direction;
        D3DXPLANE plane;
        float expected;
    };
    const D3DXPLANE ground(0, 1, 0, 0);
    // The cases expect -1 when the direction's dot with the plane normal is zero or positive.
    // Otherwise they expect t = -(n·origin + d) / (n·direction), which can be negative. For the
    // last case, n·origin + d = 14 - 6 = 8 and n·direction = -2, so t = 4. Because t is measured
    // in units of the direction, doubling its length halves t.
    const std::vector<Case> cases = {
        {{0, 5, 0}, {0, -1, 0}, ground, 5.0f},
        {{0, 5, 0}, {0, 1, 0}, ground, -1.0f},   // along the normal
        {{0, 5, 0}, {1, 0, 0}, ground, -1.0f},   // parallel
        {{0, -5, 0}, {0, -1, 0}, ground, -5.0f}, // plane behind the origin
        {{0, 5, 0}, {0, -2, 0}, ground, 2.5f},   // in units of the direction
        {{1, 1, 7}, {0, 0, -1}, {0, 0, 2, -6}, 4.0f},  // plane z = 3, unnormalised
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(RayPlaneDistance(c.origin, c.direction, c.plane), c.expected)
            << c.origin.x << "," << c.origin.y << "," << c.origin.z;
    }
}

TEST(GeometryUtilitiesTest, IsPointInTriangle) {
    struct Case {
        const char* name;
        D3DXVECTOR3 point, a, b, c;
        bool inside;
    };
    // The expected results fit projecting onto the coordinate plane that drops the normal's
    // largest axis. For the corners (1,0,0), (0,1,0), (0,0,1) the normal is (1,1,1), and dropping
    // y turns (0.3, 0.9, 0.4) into (0.3, 0.4), which is inside. Ties drop y before x or z, and z
    // before x. Collinear corners give false.
    const std::vector<Case> cases = {
        {"inside, xy plane", {0.25f, 0.25f, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
        {"outside, xy plane", {2, 2, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false},
        {"inside, plane x = 0", {0, 0.25f, 0.25f}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, true},
        {"outside, plane x = 0", {0, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}, false},
        {"inside, plane y = 4", {0.2f, 4, 0.3f}, {0, 4, 0}, {1, 4, 0}, {0, 4, 1}, true},
        {"below a corner, one edge counts", {1, 0.5f, 0}, {0, 0, 0}, {2, 0, 0}, {1, 2, 0}, true},
        {"beside the triangle, same u", {1, 3, 0}, {0, 0, 0}, {2, 0, 0}, {1, 2, 0}, false},
        {"slanted plane", {0.3f, 0.3f, 0.4f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true},
        // Points off the plane show which projection a tied normal picks.
        {"tie of x, y and z drops y", {0.3f, 0.9f, 0.4f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, true},
        {"tie of z and x drops z", {0.2f, 0.2f, 5}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, true},
        {"tie of y and x drops y", {0.2f, 7, 0.2f}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}, true},
        {"degenerate triangle", {0.5f, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPointInTriangle(c.point, c.a, c.b, c.c), c.inside) << c.name;
    }
}

TEST(GeometryUtilitiesTest, ArcFunctionsClampTheirArgument) {
    struct Case {
        float x;
        float acos;
        float asin;
    };
    // 1.0000001f is the float just past 1. Each value outside [-1, 1] must clamp to the end of the
    // range, so it gives acos 0 or π and asin ±π/2 instead of NaN.
    const std::vector<Case> cases = {
        {1.0000001f, 0.0f, D3DX_PI / 2},
        {1.2f, 0.0f, D3DX_PI / 2},
        {-3.0f, D3DX_PI, -D3DX_PI / 2},
        {0.5f, D3DX_PI / 3, D3DX_PI / 6},
        {0.0f, D3DX_PI / 2, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(SafeAcos(c.x), c.acos, 1e-6f) << c.x;
        EXPECT_NEAR(SafeAsin(c.x), c.asin, 1e-6f) << c.x;
    }
}

}  // namespace
