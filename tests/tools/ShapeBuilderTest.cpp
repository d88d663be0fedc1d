/*
 * Builds each shape with ShapeBuilder and checks every triangle of the result. Each triangle's
 * winding must agree with the normal of its first vertex, and for shapes with a side, its face
 * must look away from or towards the origin as the case says.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "meshwriter/ShapeBuilder.h"

namespace {

using meshwriter::ShapeBuilder;
using plat::gfxx::D3DXVECTOR3;

// Only the position counts for the winding and side checks, not the normal.
D3DXVECTOR3 Position(const CPVertex& v) { return {v.x, v.y, v.z}; }

struct ShapeCase {
    const char* name;
    std::function<void(ShapeBuilder&)> build;
    // +1: faces look away from the origin, -1: towards it, 0: flat.
    float outward;
};

// Lets gtest show a case by its name.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class ShapeBuilderTest : public ::testing::TestWithParam<ShapeCase> {};

// The renderer culls counter-clockwise triangles: seen from the side the
// normal points to, every triangle must turn clockwise, which makes the
// cross product of its edges point along the normal.
TEST_P(ShapeBuilderTest, EveryTriangleTurnsClockwiseSeenFromItsFront) {
    ShapeBuilder builder;
    GetParam().build(builder);
    const meshwriter::Geometry& geometry = builder.Get();
    // A shape with no triangles would pass the loop trivially, so it is refused here first.
    ASSERT_FALSE(geometry.indices.empty());
    ASSERT_EQ(geometry.indices.size() % 3, 0u);
    for (size_t i = 0; i < geometry.indices.size(); i += 3) {
        const CPVertex& a = geometry.vertices[geometry.indices[i]];
        const CPVertex& b = geometry.vertices[geometry.indices[i + 1]];
        const CPVertex& c = geometry.vertices[geometry.indices[i + 2]];
        // Example: a = (0,0,0), b = (1,0,0) and c = (0,1,0) give the cross product (0,0,1), which
        // passes with the normal (0,0,1) and fails with (0,0,-1).
        const D3DXVECTOR3 ab = Position(b) - Position(a);
        const D3DXVECTOR3 ac = Position(c) - Position(a);
        // The first vertex's normal stands for the whole triangle.
        const D3DXVECTOR3 normal(a.nx, a.ny, a.nz);
        D3DXVECTOR3 cross;
        plat::gfxx::D3DXVec3Cross(&cross, &ab, &ac);
        EXPECT_GT(plat::gfxx::D3DXVec3Dot(&cross, &normal), 0.0f) << "triangle " << i / 3;
        // The centroid serves as a vector from the origin. Its dot product with the normal, times
        // the case's sign, must be positive. A dome built with -1 must face inwards.
        const D3DXVECTOR3 middle = (Position(a) + Position(b) + Position(c)) * (1.0f / 3.0f);
        if (GetParam().outward != 0.0f) {
            EXPECT_GT(plat::gfxx::D3DXVec3Dot(&middle, &normal) * GetParam().outward, 0.0f) << "triangle " << i / 3;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeBuilderTest,
    ::testing::Values(
        ShapeCase{"BevelledBox", [](ShapeBuilder& b) { b.BevelledBox(D3DXVECTOR3(), D3DXVECTOR3(1, 2, 3), 0.2f); }, 1},
        ShapeCase{"SharpBox", [](ShapeBuilder& b) { b.BevelledBox(D3DXVECTOR3(), D3DXVECTOR3(1, 1, 1), 0.0f); }, 1},
        ShapeCase{"Arrow", [](ShapeBuilder& b) { b.Arrow(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, -1, 0), 2, 1); }, 0},
        ShapeCase{"Dome", [](ShapeBuilder& b) { b.Dome(100, 30, 4, 8, 0.75f, 2); }, -1},
        ShapeCase{"GableAlongX", [](ShapeBuilder& b) { b.Gable(D3DXVECTOR3(), D3DXVECTOR3(4, 2, 0), 1.5f, true); }, 1},
        ShapeCase{"GableAlongY", [](ShapeBuilder& b) { b.Gable(D3DXVECTOR3(), D3DXVECTOR3(2, 4, 0), 3, false); }, 1},
        ShapeCase{"Cone", [](ShapeBuilder& b) { b.Cone(D3DXVECTOR3(0, 0, -1), 2, 3, 7); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
