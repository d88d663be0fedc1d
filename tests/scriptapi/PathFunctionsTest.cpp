/*
 * Builds a level whose path spline is a square of side 40 and probes the path functions with Lua
 * scripts whose numeric answers are formatted to two decimals. Parameterised cases cover
 * GetSplineLinePoint and GetClosestLineCenter. Other tests drive GetPlayerSplineAngle, whose
 * search position the level keeps in PlayerSplineCursor and PlayerSplineCursorPath between calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "game/puzzle/PLevel.h"
#include "scene/PSpline.h"
#include "scene/SplineFile.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// The level's path is a square of side 40, counter-clockwise from the
// origin: 16 nodes of 10.5, node 1 from (10.5, 0) to (21, 0), node 4 from
// (40, 2) to (40, 12.5), node 15 ending past the origin.
class PathFunctionsTest : public ::testing::Test {
protected:
    // The level already exists here, made by the member initialiser, so its spline can be attached
    // in the body.
    PathFunctionsTest() {
        level->PathSpline = new CPSpline;
        level->PathSpline->Build(SquarePath());
    }
    // One segment per side of the polygon, each with its own two control points. Build turns these
    // segments into the nodes the functions walk.
    static SplineRecord SquarePath() {
        SplineRecord record;
        record.name = "c_path";
        for (const scene_test::PathPoints& side :
             scene_test::Polygon({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}})) {
            record.segments.push_back(SplineSegment{side.start, side.control1, side.control2, side.end});
        }
        return record;
    }
    // The level is freed before collecting, so its spline and player can be collected with it.
    ~PathFunctionsTest() override {
        level.reset();
        CollectGarbage();
    }

    std::unique_ptr<CPLevel> level = std::make_unique<CPLevel>();
};

// A probe whose result is the numbers the call returns, with two decimals,
// joined by commas.
std::string TwoDecimals(const std::string& call) {
    // Wrapping the call in a table constructor keeps every return value, and a call that returns
    // nothing gives "". For example, GetSplineLinePoint(1) returns 10.5, 0, 0, which becomes
    // "10.50,0.00,0.00".
    return "local out = {" + call + R"(}
for i, v in ipairs(out) do out[i] = string.format("%.2f", v) end
result = table.concat(out, ","))";
}

struct PathCase {
    const char* name;
    const char* call;
    const char* results;
};

// gtest uses this to name the case in failure messages, in place of a raw dump of the pointers.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class PathAnswerTest : public PathFunctionsTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathAnswerTest, AnswersOfThePath) {
    EXPECT_EQ(ProbeResult(TwoDecimals(GetParam().call)), GetParam().results);
}

// Node 16 wraps back to the start. Nodes 17 and -1 answer nothing. The last argument of
// GetClosestLineCenter steps along the path: 1 moves one node back, from 15.75 to 5.25, and 16001
// is 1000 × 16 + 1, so it lands on the same node as 1.
INSTANTIATE_TEST_SUITE_P(
    Path, PathAnswerTest,
    ::testing::Values(PathCase{"FirstPoint", "GetSplineLinePoint(0)", "0.00,0.00,0.00"},
                      PathCase{"PointAlongX", "GetSplineLinePoint(1)", "10.50,0.00,0.00"},
                      PathCase{"PointAroundTheCorner", "GetSplineLinePoint(4)", "40.00,2.00,0.00"},
                      PathCase{"PointRoundTheRing", "GetSplineLinePoint(16)", "0.00,0.00,0.00"},
                      PathCase{"PointBeyondTheNodes", "GetSplineLinePoint(17)", ""},
                      PathCase{"PointBeforeTheFirst", "GetSplineLinePoint(-1)", ""},
                      PathCase{"CentreNear", "GetClosestLineCenter(15, 3, 9, 0)", "15.75,0.00,0.50,1.57"},
                      PathCase{"CentreOneBack", "GetClosestLineCenter(15, 3, 0, 1)", "5.25,0.00,0.50,1.57"},
                      PathCase{"CentreFourAhead", "GetClosestLineCenter(15, 3, 0, -4)", "40.00,17.75,0.50,3.14"},
                      PathCase{"CentreManyTimesRound", "GetClosestLineCenter(15, 3, 0, 16001)",
                               "5.25,0.00,0.50,1.57"},
                      PathCase{"CentreFarFromThePath", "GetClosestLineCenter(100, 100, 0, 0)", ""}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The player's heading, then the path's heading where the player stands,
// with two decimals.
TEST_F(PathFunctionsTest, PlayerSplineAngleFollowsThePlayerRoundThePath) {
    // The first number is always the stored heading, 0.5. The second is the path's heading at the
    // nearest node: 3.14 on the bottom side, 4.71 on the right, 0 on the top and 1.57 on the left.
    // (15, -2) lies off the path and still maps to the bottom side.
    level->Player = new CPGameObject("player");
    level->PlayerHeading = 0.5f;
    const struct {
        D3DXVECTOR3 position;
        const char* angles;
    } cases[] = {
        {{15, 3, 0}, "0.50,3.14"},
        {{38, 20, 0}, "0.50,4.71"},
        {{20, 41, 0}, "0.50,0.00"},
        {{1, 20, 0}, "0.50,1.57"},
        {{15, -2, 0}, "0.50,3.14"},
    };
    // Each case starts its search where the one before it stopped, so the cases walk once round
    // the ring.
    for (const auto& c : cases) {
        level->Player->SetPosition(c.position);
        EXPECT_EQ(ProbeResult(TwoDecimals("GetPlayerSplineAngle()")), c.angles) << c.position.x;
    }
}

TEST_F(PathFunctionsTest, PlayerSplineSearchGoesOnFromWhereItEnded) {
    level->Player = new CPGameObject("player");
    level->Player->SetPosition(D3DXVECTOR3(40, 20, 0));
    ProbeResult("GetPlayerSplineAngle()");
    // The search leaves the node it found on the level; (40, 20) is on the second side, so that
    // node is not the first.
    const CPLine* const found = level->PlayerSplineCursor;
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, level->PathSpline->GetFirstNode());

    // Without a player nothing answers and nothing moves, even when asked to
    // start again.
    level->Player = nullptr;
    // The argument true asks for a fresh start, yet with no player no values come back and the
    // stored cursor is kept.
    EXPECT_EQ(ProbeResult("result = select('#', GetPlayerSplineAngle(true))"), "0");
    EXPECT_EQ(level->PlayerSplineCursor, found);

    // A new path: the search starts on it, not on the old one's nodes.
    level->Player = new CPGameObject("player");
    level->Player->SetPosition(D3DXVECTOR3(15, 3, 0));
    // Holding the old spline keeps the nodes the cursor still points at alive while the path is
    // replaced.
    const CPRefPtr<CPSpline> oldPath = level->PathSpline;
    level->PathSpline = new CPSpline;
    level->PathSpline->Build(SquarePath());
    // PlayerHeading is not set in this test, so the first number is 0.00.
    EXPECT_EQ(ProbeResult(TwoDecimals("GetPlayerSplineAngle()")), "0.00,3.14");
    EXPECT_EQ(level->PlayerSplineCursorPath.Get(), level->PathSpline.Get());
}

TEST_F(PathFunctionsTest, ALevelWithoutPathAnswersNothing) {
    level->PathSpline = nullptr;
    // Each select counts zero results, so the two counts join to "00".
    EXPECT_EQ(ProbeResult("result = select('#', GetSplineLinePoint(0)) .. "
                          "select('#', GetClosestLineCenter(15, 3, 0, 0))"),
              "00");
}

}  // namespace
