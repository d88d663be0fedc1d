/*
 * Checks CPLevel's board: CellIndex turning a position into a grid row and column, AddTile reading
 * a "type,number,number" text into a TileCell with its model, turn and board bounds, and which
 * level GetLevel returns as levels come and go. Most tests use LevelFixture, whose Cell and CellOf
 * helpers place and look up tiles; the tile texts run as a parameterised suite with one case per
 * type or parsing rule. CellIndex is called without a level, so the rule test needs no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "game/puzzle/LevelFixture.h"
#include "support/LogCapture.h"

namespace {

using level_test::Cell;
using level_test::LevelFixture;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

class LevelBoard : public LevelFixture {};

constexpr int32_t kNoCell = -1;

// y stays 0, so only the row varies; a rejected position becomes kNoCell.
int32_t RowOf(float x) {
    int32_t row = 0;
    int32_t column = 0;
    return CPLevel::CellIndex(D3DXVECTOR3(x, 0.0f, 0.0f), row, column) ? row : kNoCell;
}

TEST(LevelCellRule, RowIsCeilOfHalfXPlusTenInsideTheGrid) {
    // Rows run from 0 to 20: 2.5 gives ceil(1.25) + 10 = 12, -21.9 gives ceil(-10.95) + 10 = 0,
    // 20.1 gives 21 and -22 gives -1, both outside, and NaN is refused.
    const struct {
        float x;
        int32_t row;
    } cases[] = {
        {0.0f, 10}, {-1.0f, 10}, {1.0f, 11},   {2.0f, 11},     {2.5f, 12},
        {-2.0f, 9}, {-20.0f, 0}, {20.0f, 20},  {-21.9f, 0},    {2.0000002f, 12},
        {20.1f, kNoCell},        {-22.0f, kNoCell},            {std::numeric_limits<float>::quiet_NaN(), kNoCell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RowOf(c.x), c.row);
    }
    int32_t row = 0;
    int32_t column = 0;
    // x picks the row and y the column by the same rule, -4 giving 8 and 6 giving 13; z plays no
    // part.
    ASSERT_TRUE(CPLevel::CellIndex(D3DXVECTOR3(-4.0f, 6.0f, 9.0f), row, column));
    EXPECT_EQ(row, 8);
    EXPECT_EQ(column, 13);
    // y 22 gives column 21, past the grid.
    EXPECT_FALSE(CPLevel::CellIndex(D3DXVECTOR3(0.0f, 22.0f, 0.0f), row, column));
}

struct TileTextCase {
    const char* name;
    const char* text;
    int32_t type;
    int32_t durability;
    int32_t param1;
    int32_t param2;
    // The child that tells the source model, "" for a bare object.
    const char* look;
    // Whether the built model is added to the world.
    bool entersWorld;
    // Expected turn about z in radians.
    float doorTurn;
};

void PrintTo(const TileTextCase& c, std::ostream* os) { *os << c.name; }

class LevelTileTextTest : public LevelFixture, public ::testing::WithParamInterface<TileTextCase> {};

TEST_P(LevelTileTextTest, BuildsTypeDurabilityParametersModelAndTurn) {
    const TileTextCase& c = GetParam();
    const D3DXVECTOR3 position(4.0f, -6.0f, 3.0f);
    // AddTile returns the type it parsed.
    EXPECT_EQ(level->AddTile(position, c.text), c.type);

    const TileCell& cell = CellOf(4.0f, -6.0f);
    EXPECT_EQ(cell.Type, c.type);
    EXPECT_EQ(cell.Durability, c.durability);
    EXPECT_EQ(cell.Param1, c.param1);
    EXPECT_EQ(cell.Param2, c.param2);
    // The cell keeps the given z of 3, while its model is placed at z 0 below.
    EXPECT_EQ(cell.Position, position);
    EXPECT_EQ(cell.DoorOpen, 0);
    for (const CellLink& link : cell.Links) {
        EXPECT_FALSE(link.IsSet());
    }
    ASSERT_TRUE(cell.Model);
    // An empty look means a bare model with no children.
    if (*c.look == '\0') {
        EXPECT_TRUE(cell.Model->GetChildren().empty());
    } else {
        EXPECT_TRUE(cell.Model->FindChild(c.look));
    }
    EXPECT_EQ(cell.Model->IsAdded(), c.entersWorld);
    EXPECT_EQ(level->FinishCell == &cell, c.type == TileFinish);

    // The object stands on the board at z 0, turned about z.
    const D3DXVECTOR3 onBoard = level_geometry::MatrixPosition(cell.Model->GetWorldMatrix());
    EXPECT_EQ(onBoard, D3DXVECTOR3(4.0f, -6.0f, 0.0f));
    const D3DXQUATERNION turn = cell.Model->GetRotation();
    // With the quaternion's x and y zero, 2 * atan2(z, w) is the turn angle about z.
    EXPECT_NEAR(2.0f * std::atan2(turn.z, turn.w), c.doorTurn, 1e-6f);
    EXPECT_EQ(turn.x, 0.0f);
    EXPECT_EQ(turn.y, 0.0f);
}

std::string TileTextCaseName(const ::testing::TestParamInfo<TileTextCase>& info) { return info.param.name; }

constexpr float kPi = 3.1415927f;

// The cases show fields split at commas and trimmed, missing numbers and numbers without leading
// digits read as 0, strong tiles starting at durability 2, teleenter and finish entering the
// world, and door tiles turned 0, pi, pi / 2 and -pi / 2 for x minus, x plus, y minus and y plus.
// A name with trailing digits or in another case is no type.
INSTANTIATE_TEST_SUITE_P(
    Texts, LevelTileTextTest,
    ::testing::Values(TileTextCase{"plate", "plate", TilePlate, 1, 0, 0, "plate_look", false, 0.0f},
                      TileTextCase{"plate_with_one_number", "plate,3", TilePlate, 1, 3, 0, "plate_look", false, 0.0f},
                      TileTextCase{"spaces_around_fields", " plate , -7 ", TilePlate, 1, -7, 0, "plate_look", false, 0.0f},
                      TileTextCase{"number_without_digits_is_zero", "plate,x9", TilePlate, 1, 0, 0, "plate_look", false,
                                   0.0f},
                      TileTextCase{"teleexit_has_its_own_look", "teleexit,2", TileTeleExit, 1, 2, 0, "teleexit_look",
                                   false, 0.0f},
                      TileTextCase{"teleenter_enters_the_world", "teleenter,2,0", TileTeleEnter, 1, 2, 0,
                                   "teleenter_look", true, 0.0f},
                      TileTextCase{"weak_without_source_is_bare", "weak", TileWeak, 1, 0, 0, "", false, 0.0f},
                      TileTextCase{"strong_takes_two_visits", "strong", TileStrong, 2, 0, 0, "strong_look", false, 0.0f},
                      TileTextCase{"finish_enters_the_world", "finish", TileFinish, 1, 0, 0, "finish_look", true, 0.0f},
                      TileTextCase{"ring_with_two_groups", "ring,1,2", TileRing, 1, 1, 2, "ring_look", false, 0.0f},
                      TileTextCase{"ringdouble_without_source_is_bare", "ringdouble,4,9", TileRingDouble, 1, 4, 9, "",
                                   false, 0.0f},
                      TileTextCase{"ringoff_has_its_own_look", "ringoff,4", TileRingOff, 1, 4, 0, "ringoff_look", false,
                                   0.0f},
                      TileTextCase{"doorxminus_unturned_and_shut", "doorxminus,4,1", TileDoorXMinus, 1, 4, 1,
                                   "doorshut_look", false, 0.0f},
                      TileTextCase{"doorxplus_half_turn", "doorxplus,4", TileDoorXPlus, 1, 4, 0, "doorshut_look", false,
                                   kPi},
                      TileTextCase{"dooryminus_quarter_turn", "dooryminus,4", TileDoorYMinus, 1, 4, 0, "doorshut_look",
                                   false, kPi / 2.0f},
                      TileTextCase{"dooryplus_quarter_turn_back", "dooryplus,4", TileDoorYPlus, 1, 4, 0,
                                   "doorshut_look", false, -kPi / 2.0f},
                      TileTextCase{"instance_digits_are_no_type", "ring4", TileEmpty, 1, 0, 0, "", false, 0.0f},
                      TileTextCase{"names_are_case_sensitive", "Plate", TileEmpty, 1, 0, 0, "", false, 0.0f}),
    TileTextCaseName);

TEST_F(LevelBoard, FirstTileSetsTheBoundsAndLaterTilesWidenThem) {
    // kNoBound marks an empty board; the first tile sets both bounds of each axis to its own
    // position and later tiles only widen them.
    EXPECT_EQ(level->TileMinX, CPLevel::kNoBound);
    level->AddTile(Cell(2.0f, -4.0f), "plate");
    EXPECT_EQ(level->TileMinX, 2.0f);
    EXPECT_EQ(level->TileMaxX, 2.0f);
    EXPECT_EQ(level->TileMinY, -4.0f);
    EXPECT_EQ(level->TileMaxY, -4.0f);
    level->AddTile(Cell(-6.0f, 0.0f), "plate");
    level->AddTile(Cell(0.0f, -8.0f), "plate");
    EXPECT_EQ(level->TileMinX, -6.0f);
    EXPECT_EQ(level->TileMaxX, 2.0f);
    EXPECT_EQ(level->TileMinY, -8.0f);
    EXPECT_EQ(level->TileMaxY, 0.0f);
}

TEST_F(LevelBoard, TileOutsideTheGridIsLeftOutWithALogLine) {
    LogCapture log;
    // 20.1 and -22 fall outside on x, 40 on y.
    for (const D3DXVECTOR3& outside : {Cell(20.1f, 0.0f), Cell(-22.0f, 0.0f), Cell(0.0f, 40.0f)}) {
        EXPECT_EQ(level->AddTile(outside, "finish"), TileEmpty);
    }
    EXPECT_TRUE(log.Contains("outside the board"));
    // A refused tile neither widens the bounds nor sets FinishCell, and no cell gets a model.
    EXPECT_EQ(level->TileMinX, CPLevel::kNoBound);
    EXPECT_EQ(level->FinishCell, nullptr);
    for (const auto& row : level->Cells) {
        for (const TileCell& cell : row) {
            EXPECT_FALSE(cell.Model);
        }
    }
}

TEST_F(LevelBoard, UnknownTypeAndOddDoorStateAreLogged) {
    LogCapture log;
    level->AddTile(Cell(0.0f, 0.0f), "ring4");
    level->AddTile(Cell(2.0f, 0.0f), "doorxplus,1,2");
    EXPECT_TRUE(log.Contains("\"ring4\" is unknown"));
    // A door state of 2 is logged and taken as open.
    EXPECT_TRUE(log.Contains("state 2 is taken as open"));
}

TEST_F(LevelBoard, RebuildingACellTakesTheOldObjectOutOfTheWorldAndRestoresDurability) {
    level->AddTile(Cell(0.0f, 0.0f), "finish");
    const CPRefPtr<CPGameObject> first = CellOf(0.0f, 0.0f).Model;
    // Adding on the same cell again takes the first model out of the world and puts the new one
    // in.
    level->AddTile(Cell(0.0f, 0.0f), "finish");
    EXPECT_FALSE(first->IsAdded());
    EXPECT_TRUE(CellOf(0.0f, 0.0f).Model->IsAdded());

    level->AddTile(Cell(2.0f, 0.0f), "strong");
    CellOf(2.0f, 0.0f).Durability = 0;
    // Rebuilding a strong tile restores durability 2 even after it was worn to 0.
    level->AddTile(Cell(2.0f, 0.0f), "strong");
    EXPECT_EQ(CellOf(2.0f, 0.0f).Durability, 2);
}

TEST(LevelInstance, TheNewestLevelIsPublishedUntilItEnds) {
    // No fixture here, so no level exists at the start; destroying the older level leaves the
    // newer one published, and destroying the last one clears the pointer.
    EXPECT_EQ(GetLevel(), nullptr);
    auto older = std::make_unique<CPLevel>(std::make_unique<level_test::RecordingServices>());
    EXPECT_EQ(GetLevel(), older.get());
    EXPECT_STREQ(older->GetTypeName(), "CPLevel");
    auto newer = std::make_unique<CPLevel>(std::make_unique<level_test::RecordingServices>());
    older.reset();
    EXPECT_EQ(GetLevel(), newer.get());
    newer.reset();
    EXPECT_EQ(GetLevel(), nullptr);
}

}  // namespace
