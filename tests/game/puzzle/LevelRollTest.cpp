/*
 * Drives the level's block motion through LevelFixture. Tests start a roll with StartRollX or
 * StartRollY, then step MoveBlock at a set DeltaTime, either directly or through RunUntilRest,
 * RunDropIn and Roll. After that they check the pivot, axis, pose, move count and recorded service
 * events. The parameterised suite rolls one cell in each of four directions. The other tests cover
 * requests refused mid-motion, one long pass, zero time, a thousand-roll loop that must return the
 * exact starting matrix, drop-ins and falls. One cell spans 2 world units, and a resting block's
 * centre sits at z = 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <string>

#include "game/puzzle/LevelFixture.h"

namespace {

using level_test::LevelFixture;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

class LevelMotion : public LevelFixture {};

// Where the block's local +z points in the world.
D3DXVECTOR3 TopOf(const D3DXMATRIX& pose) {
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 top;
    // TransformNormal ignores the translation row, so only the rotation of the pose decides the
    // result; a standing block gives (0, 0, 1).
    plat::gfxx::D3DXVec3TransformNormal(&top, &up, &pose);
    return top;
}

// A pose with no rotation and only a translation to centre: what a block resting top-up must have.
D3DXMATRIX Standing(const D3DXVECTOR3& centre) {
    D3DXMATRIX pose;
    plat::gfxx::D3DXMatrixTranslation(&pose, centre.x, centre.y, centre.z);
    return pose;
}

// One roll direction, given as a sign then an axis letter such as "+x". pivot is the bottom edge
// on the floor (z = 0) halfway to the next cell, axis is the turn axis, and end is the resting
// centre one cell (2 units) further on.
struct RollCase {
    const char* name;
    const char* direction;
    D3DXVECTOR3 pivot;
    D3DXVECTOR3 axis;
    D3DXVECTOR3 end;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }

class LevelRollTest : public LevelFixture, public ::testing::WithParamInterface<RollCase> {};

// From (2, 4) on a plate to a neighbour plate, at 60 passes a second.
TEST_P(LevelRollTest, RollsOneCellAboutItsBottomEdgeAndCountsAMove) {
    const RollCase& c = GetParam();
    // The cross of plates puts (2, 4) in the middle with a plate on each of its four sides, so
    // every direction lands on a plate.
    Build({".P.", "PPP", ".P."}, 0.0f, 2.0f);
    PlaceBlock(2.0f, 4.0f);
    const std::string direction = c.direction;
    // The first character gives the sign and the second the axis, so "-y" calls StartRollY(-1).
    const float sign = direction[0] == '+' ? 1.0f : -1.0f;
    if (direction[1] == 'x') {
        level->StartRollX(sign);
    } else {
        level->StartRollY(sign);
    }
    // Starting the roll sets pivot and axis at once, and PreviousPosition keeps the resting centre
    // being left.
    EXPECT_EQ(level->Pivot, c.pivot);
    EXPECT_EQ(level->RollAxis, c.axis);
    EXPECT_EQ(level->PreviousPosition, D3DXVECTOR3(2.0f, 4.0f, 1.0f));

    // The pass that starts the roll is the first of sixteen.
    EXPECT_EQ(RunUntilRest(), 16);
    // The end is checked three ways: the stored position, the translation of the pose matrix, and
    // the scene object's world matrix.
    EXPECT_EQ(level->BlockPosition, c.end);
    EXPECT_EQ(level_geometry::MatrixPosition(level->BlockMatrix), c.end);
    const D3DXVECTOR3 rolled = c.end - D3DXVECTOR3(2.0f, 4.0f, 1.0f);
    // A quarter turn lays the top along the roll: for +x, end minus start is (2, 0, 0), so the top
    // must point along (1, 0, 0).
    EXPECT_EQ(TopOf(level->BlockMatrix), rolled * 0.5f);
    EXPECT_EQ(level->Block->GetWorldMatrix(), level->BlockMatrix);
    EXPECT_EQ(level->Moves, 1);
    // The landing's step sound is the last event of the roll.
    EXPECT_EQ(services->events.back(), "sound step1");
}

std::string RollCaseName(const ::testing::TestParamInfo<RollCase>& info) { return info.param.name; }

// Each pivot lies one unit from (2, 4) towards its direction at floor height, and each end lies
// two units along.
INSTANTIATE_TEST_SUITE_P(
    Directions, LevelRollTest,
    ::testing::Values(RollCase{"towards_plus_x", "+x", {3, 4, 0}, {0, 1, 0}, {4, 4, 1}},
                      RollCase{"towards_minus_x", "-x", {1, 4, 0}, {0, -1, 0}, {0, 4, 1}},
                      RollCase{"towards_plus_y", "+y", {2, 5, 0}, {1, 0, 0}, {2, 6, 1}},
                      RollCase{"towards_minus_y", "-y", {2, 3, 0}, {-1, 0, 0}, {2, 2, 1}}),
    RollCaseName);

TEST_F(LevelMotion, ARequestDuringARollOrAFallChangesNothing) {
    Build({"PP", "P."});
    PlaceBlock(0.0f, 0.0f);
    level->StartRollX(1.0f);
    // One pass at 60 a second puts the roll in progress before the second request arrives.
    DeltaTime = 1.0f / 60.0f;
    level->MoveBlock();
    // The arrow flags are set by hand to show that a refused request leaves them alone.
    level->ArrowClickUp = level->ArrowHoverLeft = true;
    level->StartRollY(1.0f);
    EXPECT_EQ(level->RollAxis, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(level->Pivot, D3DXVECTOR3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(level->ArrowClickUp);
    EXPECT_TRUE(level->ArrowHoverLeft);

    // Served once the block rests: the flags clear as the roll starts.
    RunUntilRest();
    level->StartRollY(1.0f);
    EXPECT_FALSE(level->ArrowClickUp);
    EXPECT_FALSE(level->ArrowHoverLeft);
    // From (2, 0), the +y neighbour is the empty letter of the map, so this roll ends in a fall.
    RunUntilRest();
    ASSERT_TRUE(level->Falling);
    const D3DXVECTOR3 falling = level->BlockPosition;
    // While falling, a request neither starts a roll nor moves the block. PreviousPosition still
    // holds (2, 0, 1), the centre the fall began from.
    level->StartRollX(-1.0f);
    EXPECT_EQ(level->PreviousPosition, D3DXVECTOR3(2.0f, 0.0f, 1.0f));
    EXPECT_EQ(level->BlockPosition, falling);
}

// A half-second pass goes past a whole quarter turn. The roll ends there at exactly kQuarterTurn,
// and the wear, the rules and the move count all happen within that one pass.
TEST_F(LevelMotion, ALongPassEndsTheRollWithWearRulesAndMoveInThatPass) {
    Build({"P", "P"});
    PlaceBlock(0.0f, 0.0f);
    level->StartRollX(1.0f);
    DeltaTime = 0.5f;
    level->MoveBlock();
    EXPECT_TRUE(level->BlockAtRest);
    EXPECT_EQ(level->MotionAmount, level_geometry::kQuarterTurn);
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(2.0f, 0.0f, 1.0f));
    // The plate left behind is worn to 0, and its wear particles come before the step sound.
    EXPECT_EQ(CellOf(0.0f, 0.0f).Durability, 0);
    EXPECT_EQ(level->Moves, 1);
    EXPECT_EQ(services->events, (std::vector<std::string>{"particles star3_1 x20", "sound step1"}));
}

// With DeltaTime zero, ten passes leave the pose exactly standing and the roll unfinished, so
// progress comes only from elapsed time.
TEST_F(LevelMotion, NoTimeMovesNothing) {
    Build({"P", "P"});
    PlaceBlock(0.0f, 0.0f);
    level->StartRollX(1.0f);
    DeltaTime = 0.0f;
    for (int pass = 0; pass < 10; ++pass) {
        level->MoveBlock();
    }
    EXPECT_EQ(level->BlockMatrix, Standing(D3DXVECTOR3(0.0f, 0.0f, 1.0f)));
    EXPECT_FALSE(level->BlockAtRest);
}

TEST_F(LevelMotion, ThousandRollsRoundALoopComeBackExactlyAsTheyStarted) {
    Build({"PPP", "P.P", "PPP"});
    for (auto& row : level->Cells) {
        for (TileCell& cell : row) {
            // Durability 1000 keeps every tile from wearing out over a thousand steps; empty cells
            // stay at 0.
            cell.Durability = cell.Type == TileEmpty ? 0 : 1000;
        }
    }
    PlaceBlock(0.0f, 0.0f);
    const D3DXMATRIX start = level->BlockMatrix;

    // Each side of the square turns the block by a half turn; the four
    // together leave it as it was.
    const std::array<const char*, 8> lap = {"+y", "+y", "+x", "+x", "-y", "-y", "-x", "-x"};
    // stops[i] is where roll i of each lap rests. The lap walks the ring of plates round the empty
    // middle, and 1000 rolls are 125 laps, ending back at (0, 0, 1).
    const std::array<D3DXVECTOR3, 8> stops = {D3DXVECTOR3(0, 2, 1), D3DXVECTOR3(0, 4, 1), D3DXVECTOR3(2, 4, 1),
                                              D3DXVECTOR3(4, 4, 1), D3DXVECTOR3(4, 2, 1), D3DXVECTOR3(4, 0, 1),
                                              D3DXVECTOR3(2, 0, 1), D3DXVECTOR3(0, 0, 1)};
    // Seven frame times against an eight-roll lap vary which time each roll gets. 0.5 s ends a
    // roll in one pass while 1/144 s takes many, and the pose must not drift under any mix.
    const std::array<float, 7> frameTimes = {1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 144.0f, 0.0173f, 0.1f, 0.5f, 0.003f};
    for (int roll = 0; roll < 1000; ++roll) {
        Roll(lap[roll % 8], frameTimes[roll % 7]);
        ASSERT_EQ(level->BlockPosition, stops[roll % 8]) << "roll " << roll;
    }
    // Exact equality with no tolerance: after 125 laps the pose must match the start bit for bit.
    EXPECT_EQ(level->BlockMatrix, start);
    EXPECT_EQ(level->Block->GetWorldMatrix(), start);
    EXPECT_EQ(level->Moves, 1000);
    EXPECT_FALSE(level->Falling);
    EXPECT_EQ(std::count(services->events.begin(), services->events.end(), "sound step1"), 1000);
}

TEST_F(LevelMotion, DropInLandsAtExactlyRestHeightThenLeavesTheWorldAndJudgesTheCellOnce) {
    Build({"P"});
    // The block model starts 50 units above rest height and is added to the world before
    // BeginDropIn.
    level->BlockModel->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 51.0f));
    level->BlockModel->UpdateTransform();
    level->BlockModel->Add(CPLevel::kWorldOrderKey);
    level->Block = level->BlockModel;
    level->BeginDropIn();

    // (3t)^2 reaches 50 after 2.357 s: the 142nd pass at 60 a second.
    EXPECT_EQ(RunDropIn(), 142);
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(level->BlockMatrix, Standing(D3DXVECTOR3(0.0f, 0.0f, 1.0f)));
    // After landing, the model is out of the world and there is one step sound. Judging the cell
    // counts no move and does not wear it.
    EXPECT_FALSE(level->BlockModel->IsAdded());
    EXPECT_EQ(services->events, (std::vector<std::string>{"sound step1"}));
    EXPECT_EQ(level->Moves, 0);
    EXPECT_EQ(CellOf(0.0f, 0.0f).Durability, 1);
}

TEST_F(LevelMotion, CompletingADropInRestsTheBlockAndJudgesTheCell) {
    Build({"P"});
    level->BlockModel->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 51.0f));
    level->BlockModel->UpdateTransform();
    level->Block = level->BlockModel;
    level->BeginDropIn();
    // CompleteDropIn reaches the end state with no MoveBlock pass: rest position, standing world
    // matrix and the single step sound.
    level->CompleteDropIn();
    EXPECT_FALSE(level->DroppingIn);
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(level->Block->GetWorldMatrix(), Standing(D3DXVECTOR3(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(services->events, (std::vector<std::string>{"sound step1"}));
}

TEST_F(LevelMotion, AFallAfterARollTowardsPlusYTumblesAboutXAsItDrops) {
    Build({"P"});
    PlaceBlock(0.0f, 0.0f);
    // A lone plate has nothing at +y, so this roll ends in a tumbling fall.
    Roll("+y");
    ASSERT_TRUE(level->Falling);
    ASSERT_TRUE(level->Tumbling);
    DeltaTime = 0.05f;
    for (int pass = 0; pass < 6; ++pass) {
        level->MoveBlock();
    }
    // Six passes of 0.05 s make t = 0.3. The expected drop is (5t)^2 = 2.25 units, and the tumble
    // angle is half the drop, 1.125 radians.
    const float fallen = (5.0f * 0.3f) * (5.0f * 0.3f);
    EXPECT_NEAR(level->BlockPosition.z, 1.0f - fallen, 1e-4f);
    // y stays at the landing centre 2: the tumble turns the block without sliding it.
    EXPECT_NEAR(level->BlockPosition.y, 2.0f, 1e-5f);
    // The top faced +y after the roll and keeps turning the same way.
    const D3DXVECTOR3 top = TopOf(level->BlockMatrix);
    // The top starts along +y, so turning by angle a keeps it in the y-z plane at (0, cos a, -sin
    // a).
    EXPECT_NEAR(top.y, std::cos(0.5f * fallen), 1e-4f);
    EXPECT_NEAR(top.z, -std::sin(0.5f * fallen), 1e-4f);
}

TEST_F(LevelMotion, AFallBeforeAnyRollDropsStraight) {
    // ".P" leaves the start cell (0, 0) empty, so CheckBlockCells alone starts the fall.
    Build({".P"});
    PlaceBlock(0.0f, 0.0f);
    level->CheckBlockCells();
    ASSERT_TRUE(level->Tumbling);
    DeltaTime = 0.1f;
    for (int pass = 0; pass < 4; ++pass) {
        level->MoveBlock();
    }
    // Four passes of 0.1 s give t = 0.4 and a drop of (5 * 0.4)^2 = 4. With no roll behind it, the
    // top stays straight up.
    EXPECT_EQ(TopOf(level->BlockMatrix), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(level->BlockPosition.z, 1.0f - 4.0f, 1e-5f);
}

}  // namespace
