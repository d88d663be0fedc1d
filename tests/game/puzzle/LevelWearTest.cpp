/*
 * Tests how a puzzle level wears tiles when they are stepped on and how it moves tiles queued for
 * animation. `LevelFixture` builds a grid from row strings. Each string is a row along x and each
 * character a column along y, two units apart, so `CellOf(2, 0)` is the second row. `StepCell`
 * takes durability and plates away and records particle bursts in `services->events`.
 * `AnimateCells` advances every queued tile by `DeltaTime` and drops tiles whose movement has
 * ended.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/PKernel.h"
#include "game/puzzle/LevelFixture.h"
#include "scene/PPartAnimation.h"

namespace {

using level_test::Cell;
using level_test::LevelFixture;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

class LevelWear : public LevelFixture {
protected:
    // The tile of (x, y) moving in a direction, its clock at a value and its
    // model at a height.
    TileCell& QueueTile(float x, float y, float direction, float clock, float height) {
        TileCell& tile = CellOf(x, y);
        tile.AnimDirection = direction;
        tile.AnimClock = clock;
        tile.Model->SetPosition(D3DXVECTOR3(x, y, height));
        // Updating the transform here matters because `HeightOf` reads the world matrix, so a
        // height that was set but not applied would not show up.
        tile.Model->UpdateTransform();
        level->AddAnimatingCell(&tile);
        return tile;
    }
};

// Reads z from the model's world matrix, so it gives the height as last applied, not any pending
// position.
float HeightOf(const TileCell& cell) { return level_geometry::MatrixPosition(cell.Model->GetWorldMatrix()).z; }

struct DebrisCase {
    int32_t levelNumber;
    const char* particle;
};

// Lets gtest name a failing case by its level number instead of dumping the struct's bytes.
void PrintTo(const DebrisCase& c, std::ostream* os) { *os << "level " << c.levelNumber; }

class LevelDebrisTest : public LevelFixture, public ::testing::WithParamInterface<DebrisCase> {};

TEST_P(LevelDebrisTest, AUsedUpPlateLeavesTheWorldInALevelColouredBurst) {
    Build({"P", "P"});
    level->LevelNumber = GetParam().levelNumber;
    TileCell& plate = CellOf(0.0f, 0.0f);
    // The plate is put in the world first so the test can see that wearing it out takes it out
    // again.
    plate.Model->Add(CPLevel::kWorldOrderKey);
    level->StepCell(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(plate.Durability, 0);
    EXPECT_EQ(level->PlatesLeft, 0);
    EXPECT_FALSE(plate.Model->IsAdded());
    // One burst of 20 particles whose name depends on the level number.
    EXPECT_EQ(services->events, (std::vector<std::string>{std::string("particles ") + GetParam().particle + " x20"}));
}

std::string DebrisCaseName(const ::testing::TestParamInfo<DebrisCase>& info) {
    return "level_" + std::to_string(info.param.levelNumber) + "_sheds_" + info.param.particle;
}

// Levels 0 and 7 share one particle, and levels 12 and 20 each have their own.
INSTANTIATE_TEST_SUITE_P(Levels, LevelDebrisTest,
                         ::testing::Values(DebrisCase{0, "star3_1"}, DebrisCase{7, "star3_1"},
                                           DebrisCase{12, "star3_6"}, DebrisCase{20, "star3_7"}),
                         DebrisCaseName);

TEST_F(LevelWear, AStrongTileTakesThePlateLookInPlaceThenWearsOutLikeAPlate) {
    Build({"S", "P"});
    TileCell& strong = CellOf(0.0f, 0.0f);
    // Kept so the test can check that taking on the plate look leaves the tile where it was
    // placed.
    const D3DXMATRIX placement = strong.Model->GetWorldMatrix();
    level->StepCell(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(strong.Durability, 1);
    EXPECT_EQ(level->PlatesLeft, 1);
    EXPECT_TRUE(strong.Model->FindChild("plate_look"));
    EXPECT_FALSE(strong.Model->FindChild("strong_look"));
    EXPECT_EQ(strong.Model->GetWorldMatrix(), placement);
    EXPECT_EQ(services->events, (std::vector<std::string>{"particles star5 x20"}));
    // Every particle of the strong tile's burst falls with an acceleration of -1 along z.
    for (const LevelParticleSpawn& particle : services->particles) {
        EXPECT_EQ(particle.Acceleration, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    }

    level->StepCell(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(strong.Durability, 0);
    EXPECT_EQ(level->PlatesLeft, 0);
    EXPECT_EQ(services->events.back(), "particles star3_1 x20");
}

TEST_F(LevelWear, TheFinishAndCellsWithoutATileAreNeverWorn) {
    Build({"F", "."});
    level->StepCell(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    // (2, 0) is the empty cell in row ".", and (30, 0) lies outside the grid.
    level->StepCell(D3DXVECTOR3(2.0f, 0.0f, 1.0f));
    level->StepCell(D3DXVECTOR3(30.0f, 0.0f, 1.0f));
    EXPECT_EQ(CellOf(0.0f, 0.0f).Durability, 1);
    EXPECT_EQ(level->PlatesLeft, 0);
    EXPECT_TRUE(services->events.empty());
}

// A tile staged at clock 0.25 starts 30 up and comes down at 40 a second.
TEST_F(LevelWear, AStagedTileComesDownOntoExactlyZeroAndLeavesTheQueue) {
    Build({"P"});
    TileCell& tile = QueueTile(0.0f, 0.0f, -1.0f, 0.25f, 30.0f);

    DeltaTime = 0.125f;
    level->AnimateCells();
    // Clock 0.25 runs to 0.375, so the height is 30 - 40 × 0.125 = 25.
    EXPECT_EQ(HeightOf(tile), 25.0f);
    for (int pass = 0; pass < 4; ++pass) {
        level->AnimateCells();
    }
    EXPECT_EQ(HeightOf(tile), 5.0f);
    ASSERT_EQ(level->AnimatingCells.size(), 1u);
    level->AnimateCells();
    // The last pass runs from 5 down by 5 and lands on exactly 0, with the clock reset.
    EXPECT_EQ(HeightOf(tile), 0.0f);
    EXPECT_TRUE(level->AnimatingCells.empty());
    EXPECT_EQ(tile.AnimClock, 0.0f);
}

// 20 tiles: the eleventh waits 0.25 s, rises for a second, and is gone.
TEST_F(LevelWear, AfterAFallEachTileWaitsItsTurnThenRisesForOneSecond) {
    Build({"PPPPP", "PPPPP", "PPPPP", "PPPPP"});
    PlaceBlock(20.0f, 20.0f);
    level->CheckBlockCells();
    TileCell* const eleventh = level->AnimatingCells[10];
    ASSERT_EQ(eleventh->AnimClock, -0.25f);

    DeltaTime = 0.125f;
    level->AnimateCells();
    // After 0.125 s of the 0.25 s wait, the tile has not moved yet.
    EXPECT_EQ(HeightOf(*eleventh), 0.0f);
    for (int pass = 1; pass < 9; ++pass) {
        level->AnimateCells();
    }
    EXPECT_TRUE(level->IsAnimating(eleventh));
    // Nine passes make 1.125 s, which is 0.875 s of rising at 40 a second, or 35.
    EXPECT_GT(HeightOf(*eleventh), 30.0f);
    level->AnimateCells();
    // The tenth pass ends the one-second rise, so the tile leaves the queue.
    EXPECT_FALSE(level->IsAnimating(eleventh));
    EXPECT_EQ(eleventh->AnimClock, 0.0f);
}

TEST_F(LevelWear, ALongPassMovesATileOnlyUpToTheEndOfItsMovement) {
    Build({"P"});
    TileCell& tile = QueueTile(0.0f, 0.0f, 1.0f, 0.75f, 30.0f);
    DeltaTime = 0.5f;
    level->AnimateCells();
    // Clock 0.75 + 0.5 would run past 1, so the tile moves only 0.25 s: 30 + 40 × 0.25 = 40.
    EXPECT_EQ(HeightOf(tile), 40.0f);
    EXPECT_TRUE(level->AnimatingCells.empty());
}

TEST_F(LevelWear, ATileLeavingTheQueueDoesNotMakeTheNextOneWait) {
    Build({"PP"});
    // Clock 0.875 reaches 1 this pass, so this tile leaves the queue, while the second one still
    // moves 0.125 × 40 = 5 in the same pass.
    QueueTile(0.0f, 0.0f, 1.0f, 0.875f, 0.0f);
    TileCell& moving = QueueTile(0.0f, 2.0f, 1.0f, 0.0f, 0.0f);
    DeltaTime = 0.125f;
    level->AnimateCells();
    EXPECT_EQ(level->AnimatingCells, (std::vector<TileCell*>{&moving}));
    EXPECT_EQ(HeightOf(moving), 5.0f);
}

TEST_F(LevelWear, ADippedPlateRisesBackAtHalfAUnitASecond) {
    Build({"P", "P"});
    PlaceBlock(0.0f, 0.0f);
    level->CheckBlockCells();
    TileCell& plate = CellOf(0.0f, 0.0f);
    TileCell& still = CellOf(2.0f, 0.0f);
    still.Model->SetPosition(D3DXVECTOR3(2.0f, 0.0f, 5.0f));
    still.Model->UpdateTransform();
    // The block pressed the plate down 0.2.
    ASSERT_EQ(HeightOf(plate), -0.2f);

    DeltaTime = 0.1f;
    level->AnimateCells();
    level->AnimateCells();
    // Two passes of 0.1 s at 0.5 a second lift it by 0.1.
    EXPECT_NEAR(HeightOf(plate), -0.1f, 1e-6f);
    level->AnimateCells();
    level->AnimateCells();
    EXPECT_NEAR(plate.Sink, 0.0f, 1e-6f);
    EXPECT_NEAR(HeightOf(plate), 0.0f, 1e-6f);
    // A tile that was not dipped keeps its height of 5.
    EXPECT_EQ(HeightOf(still), 5.0f);
}

// A strong tile whose look idles: the plate look taken over it ends that
// run, so once the tile is used up and gone the kernel steps nothing aimed
// at it.
TEST_F(LevelWear, TakingThePlateLookEndsTheIdleRunOfTheOldLook) {
    CPKernel kernel;
    CPRefPtr<CPPartAnimation> idle(new CPPartAnimation);
    // Four keys that all hold the identity matrix, so the idle run keeps going without moving the
    // model.
    idle->SetKeys(std::vector<D3DXMATRIX>(4, plat::gfxx::IdentityMatrix()), {1.0f, 1.0f, 1.0f, 1.0f});
    level->StrongModel->AddAnimation("idle", idle);
    Build({"S", "P"});
    TileCell& strong = CellOf(0.0f, 0.0f);
    strong.Model->Add(CPLevel::kWorldOrderKey);
    // Held by a ref pointer so the run can still be asked about after the tile is destroyed and
    // garbage is collected.
    const CPRefPtr<CPPartAnimation> running = strong.Model->GetIdleAnimation();
    ASSERT_TRUE(kernel.IsRunning(running.Get()));

    level->StepCell(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    level->StepCell(D3DXVECTOR3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(strong.Durability, 0);
    CollectGarbage();
    DeltaTime = 0.25f;
    kernel.RunPass();
    EXPECT_FALSE(kernel.IsRunning(running.Get()));
}

}  // namespace
