/*
 * Checks the 5 by 5 vertex grid the blur draws over the screen. It covers where the vertices and
 * texture coordinates lie, the unit direction from each vertex away from a centre, and the two
 * triangles of each of the 16 cells. It also checks that aiming at a new centre changes only the
 * directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Render/PBlurGrid.h"

namespace {

TEST(BlurGridTest, VerticesCoverTheScreenWithOnlyTheOuterLinesOnPixelEdges) {
    CPBlurGrid grid;
    grid.Build(800, 600);
    struct Case {
        int column;
        int row;
        float x, y, u, v;
        float dx, dy;  // direction away from the centre (400, 300)
    };
    // Inner lines fall on exact quarters (3 × 800/4 = 600), while the outer lines sit at -0.5 and
    // 799.5. Directions point away from (400, 300): the corner (-0.5, -0.5) gives (-400.5, -300.5)
    // over its length of about 500.7, so roughly (-0.7999, -0.6002). The centre vertex gets (0,
    // 0).
    const Case cases[] = {
        {0, 0, -0.5f, -0.5f, 0.0f, 0.0f, -0.79988015f, -0.60015976f},
        {3, 0, 600.0f, -0.5f, 0.75f, 0.0f, 0.55406073f, -0.83247625f},
        {4, 1, 799.5f, 150.0f, 1.0f, 0.25f, 0.93618464f, -0.35150863f},
        {1, 2, 200.0f, 300.0f, 0.25f, 0.5f, -1.0f, 0.0f},
        {2, 2, 400.0f, 300.0f, 0.5f, 0.5f, 0.0f, 0.0f},
        {4, 4, 799.5f, 599.5f, 1.0f, 1.0f, 0.80012015f, 0.59983976f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", row " << c.row);
        // Vertices are stored row by row, five per row.
        const int i = c.row * 5 + c.column;
        const ScreenVertex& vertex = grid.vertices[i];
        EXPECT_EQ(vertex.x, c.x);
        EXPECT_EQ(vertex.y, c.y);
        EXPECT_EQ(vertex.z, 1.0f);
        EXPECT_EQ(vertex.rhw, 1.0f);
        EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
        EXPECT_EQ(vertex.u, c.u);
        EXPECT_EQ(vertex.v, c.v);
        EXPECT_NEAR(grid.directions[i].x, c.dx, 1e-6f);
        EXPECT_NEAR(grid.directions[i].y, c.dy, 1e-6f);
    }
    EXPECT_EQ(grid.vertexCount, 25);
    // Build leaves the strength at 0.
    EXPECT_EQ(grid.strength, 0.0f);
}

TEST(BlurGridTest, EachCellIsTwoTrianglesOfItsFourCorners) {
    CPBlurGrid grid;
    grid.Build(640, 480);
    struct Case {
        int row;
        int column;
        uint16_t indices[6];
    };
    // For the cell with top-left vertex k = 5 × row + column, the triangles are (k, k+1, k+5) and
    // (k+5, k+1, k+6). For row 1, column 2, k = 7.
    const Case cases[] = {
        {0, 0, {0, 1, 5, 5, 1, 6}},
        {1, 2, {7, 8, 12, 12, 8, 13}},
        {3, 3, {18, 19, 23, 23, 19, 24}},
    };
    for (const Case& c : cases) {
        // Six indices per cell and four cells per row.
        const auto first = grid.indices.begin() + 6 * (4 * c.row + c.column);
        EXPECT_TRUE(std::equal(first, first + 6, c.indices)) << "cell " << c.row << ", " << c.column;
    }
    // No index goes past vertex 24, the last of 25.
    EXPECT_EQ(*std::max_element(grid.indices.begin(), grid.indices.end()), 24);
}

TEST(BlurGridTest, AimingTurnsTheDirectionsAwayFromTheNewCentre) {
    CPBlurGrid grid;
    grid.Build(800, 600);
    // (200, 300) is the vertex at column 1, row 2, so its own direction is zero and its row
    // neighbours point along -x and +x.
    grid.Aim(200.0f, 300.0f);
    EXPECT_EQ(grid.directions[2 * 5 + 1].x, 0.0f);  // the new centre itself
    EXPECT_NEAR(grid.directions[2 * 5 + 2].x, 1.0f, 1e-6f);
    EXPECT_NEAR(grid.directions[2 * 5 + 0].x, -1.0f, 1e-6f);
    EXPECT_EQ(grid.vertices[2 * 5 + 2].x, 400.0f);  // the vertices stay
}

}  // namespace
