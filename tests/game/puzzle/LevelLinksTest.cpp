/*
 * Checks how the level links cells, stages tiles for their drop-in and rebuilds the board on
 * reset. Tiles are placed as the loader places them, through AddTile together with a matching
 * TileRecord, and LinkCells runs afterwards. Links are read back as board coordinates through
 * LinkText and LinksOf. The link cases cover rings with door groups and teleport entries with
 * exits. The drop-in test runs AnimateCells until no cell animates. The reset tests snapshot every
 * cell as a CellState right after loading and compare that snapshot with the board after a run in
 * which the block has fallen.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "game/puzzle/StagingFixture.h"
#include "support/LogCapture.h"

namespace {

using level_test::Cell;
using plat::gfxx::D3DXVECTOR3;

struct Tile {
    float x;
    float y;
    const char* text;
};

// "(x,y)" of a linked cell, "-" for none.
std::string LinkText(const CellLink& link) {
    // An unset link prints as a dash, so every slot keeps its place in the joined text.
    if (!link.IsSet()) {
        return "-";
    }
    char text[32];
    // Inverts the layout of row 10 + x/2 and column 10 + y/2 at origin zero: row 11, column 10
    // prints as (2,0).
    std::snprintf(text, sizeof(text), "(%d,%d)", 2 * (link.Row - 10), 2 * (link.Column - 10));
    return text;
}

std::string LinksOf(const TileCell& cell) {
    std::string text;
    // Every slot is printed, set or not, so a single link followed by empty slots reads as "(2,0)
    // - - -".
    for (const CellLink& link : cell.Links) {
        text += (text.empty() ? "" : " ") + LinkText(link);
    }
    return text;
}

// Tiles and their records as the loader places them.
class LinkFixture : public level_test::StagingFixture {
protected:
    void Load(const std::vector<Tile>& tiles) {
        for (const Tile& tile : tiles) {
            // No door state is copied from the tile's last field here, as the level fixture's
            // Build does, so a door keeps what AddTile gives it until LinkCells runs.
            const int32_t type = level->AddTile(Cell(tile.x, tile.y), tile.text);
            level->TileRecords.push_back(TileRecord{Cell(tile.x, tile.y), tile.text, type});
        }
    }
};

struct LinkCase {
    const char* name;
    std::vector<Tile> tiles;
    // The cell whose links are read and the links expected; then the doors'
    // states "(x,y)=open".
    Tile from;
    std::string links;
    // Each door is paired with its expected DoorOpen; the Tile's text serves only as the failure
    // message.
    std::vector<std::pair<Tile, int32_t>> doors;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class CellLinkTest : public LinkFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(CellLinkTest, LinksAreFoundInGridOrder) {
    const LinkCase& c = GetParam();
    Load(c.tiles);
    level->LinkCells();
    // Only the coordinates of from pick the cell; its text is unused.
    EXPECT_EQ(LinksOf(CellOf(c.from.x, c.from.y)), c.links);
    for (const auto& [door, open] : c.doors) {
        EXPECT_EQ(CellOf(door.x, door.y).DoorOpen, open) << door.text;
    }
}

// A ring links the doors of each group it names, in grid order, and opens or closes them by the
// door's last field, with any nonzero value stored as 1. Ringoff leaves the doors alone, and a
// middle door gets no link but is set all the same. A teleport entry links to the exit of the
// group it names, to another entry that names its group, or to itself; any exit met earlier in
// grid order comes first.
INSTANTIATE_TEST_SUITE_P(
    Links, CellLinkTest,
    ::testing::Values(
        LinkCase{"ring_links_both_groups",
                 {{0, 0, "ring,4,9"}, {2, 0, "doorxplus,4,1"}, {4, 0, "dooryminus,4,0"}, {6, 0, "doorxminus,9,0"}},
                 {0, 0, ""},
                 "(2,0) (4,0) (6,0) -",
                 {{{2, 0, "4/1"}, 1}, {{4, 0, "4/0"}, 0}, {{6, 0, "9/0 keeps its state"}, 0}}},
        LinkCase{"three_doors_link_the_first_and_the_last",
                 {{0, 0, "ring,4"}, {2, 0, "doorxplus,4,1"}, {4, 0, "doorxplus,4,1"}, {6, 0, "doorxplus,4,1"}},
                 {0, 0, ""},
                 "(2,0) (6,0) - -",
                 {{{4, 0, "the middle door opens too"}, 1}}},
        LinkCase{"ringoff_leaves_door_states",
                 {{0, 0, "ringoff,4"}, {2, 0, "doorxplus,4,1"}},
                 {0, 0, ""},
                 "(2,0) - - -",
                 {{{2, 0, "closed as placed"}, 0}}},
        LinkCase{"ringdouble_sets_its_doors",
                 {{0, 0, "ringdouble,4"}, {2, 0, "doorxplus,4,1"}},
                 {0, 0, ""},
                 "(2,0) - - -",
                 {{{2, 0, "open"}, 1}}},
        LinkCase{"any_state_but_0_opens",
                 {{0, 0, "ring,4"}, {2, 0, "doorxplus,4,2"}},
                 {0, 0, ""},
                 "(2,0) - - -",
                 {{{2, 0, "open as 1"}, 1}}},
        LinkCase{"ring_without_doors", {{0, 0, "ring,5,6"}, {2, 0, "doorxplus,4,1"}}, {0, 0, ""}, "- - - -", {}},
        LinkCase{"teleport_to_its_exit", {{0, 0, "teleenter,2,0"}, {2, 0, "teleexit,2"}}, {0, 0, ""}, "(2,0) - - -",
                 {}},
        LinkCase{"entries_naming_each_other_first",
                 {{0, 0, "teleenter,1,2"}, {2, 0, "teleenter,2,1"}},
                 {0, 0, ""},
                 "(2,0) - - -",
                 {}},
        LinkCase{"entries_naming_each_other_second",
                 {{0, 0, "teleenter,1,2"}, {2, 0, "teleenter,2,1"}},
                 {2, 0, ""},
                 "(0,0) - - -",
                 {}},
        LinkCase{"entry_of_its_own_group", {{0, 0, "teleenter,3,3"}}, {0, 0, ""}, "(0,0) - - -", {}},
        LinkCase{"exit_before_the_entry_comes_first",
                 {{-2, 0, "teleexit,3"}, {0, 0, "teleenter,3,3"}},
                 {0, 0, ""},
                 "(-2,0) (0,0) - -",
                 {}}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Tiles come in one after another in grid order and all land on the board
// when their clocks reach 1; a door keeps its turn on the way.
TEST_F(LinkFixture, TilesDropInTurnAndLandOnTheBoard) {
    Load({{4, 0, "plate"}, {0, 2, "doorxplus,1,1"}, {0, 0, "strong"}, {-2, 6, "finish"}});
    // The door's world matrix before staging, kept to prove that its turn survives the drop-in.
    const plat::gfxx::D3DXMATRIX doorTurn = CellOf(0, 2).Model->GetWorldMatrix();
    level->LinkCells();
    // Grid order runs by x, then by y, whatever the load order. Each later cell starts 0.125
    // further along, and its height is 40 - 40 * clock, so the strong tile at clock 0.125 starts
    // at 35.
    const std::vector<std::pair<Tile, float>> staged = {
        {{-2, 6, "finish"}, 0.0f}, {{0, 0, "strong"}, 0.125f}, {{0, 2, "door"}, 0.25f}, {{4, 0, "plate"}, 0.375f}};
    for (const auto& [tile, clock] : staged) {
        const TileCell& cell = CellOf(tile.x, tile.y);
        EXPECT_EQ(cell.AnimClock, clock) << tile.text;
        EXPECT_EQ(cell.AnimDirection, -1.0f) << tile.text;
        EXPECT_EQ(cell.Model->GetWorldMatrix()._43, 40.0f - 40.0f * clock) << tile.text;
        EXPECT_EQ(cell.Model->GetWorldMatrix()._41, tile.x) << tile.text;
    }
    EXPECT_EQ(level->AnimatingCells.size(), 4u);
    EXPECT_EQ(CellOf(0, 2).Model->GetWorldMatrix()._11, doorTurn._11);
    DeltaTime = 1.0f / 60.0f;
    // At 1/60 s a pass, 120 passes cover two seconds; the loop stops early once the list is empty.
    for (int pass = 0; pass < 120 && !level->AnimatingCells.empty(); ++pass) {
        level->AnimateCells();
    }
    EXPECT_TRUE(level->AnimatingCells.empty());
    for (const auto& [tile, clock] : staged) {
        EXPECT_EQ(CellOf(tile.x, tile.y).Model->GetWorldMatrix()._43, 0.0f) << tile.text;
    }
    // Landing must restore the door's whole matrix, turn included, not only its height.
    EXPECT_EQ(CellOf(0, 2).Model->GetWorldMatrix(), doorTurn);
}

// What a rebuild must restore of every cell.
struct CellState {
    int32_t type;
    int32_t durability;
    int32_t doorOpen;
    std::string links;
    float clock;
    float direction;
    float sink;
    plat::gfxx::D3DXMATRIX world;
    std::string look;
    bool added;

    // Defaulted equality compares every field, including the matrix and the clocks exactly, so any
    // drift after the reset fails the comparison.
    bool operator==(const CellState&) const = default;
};

class PuzzleResetTest : public LinkFixture {
protected:
    // A strong tile, a ring and its door between the start and the finish.
    void LoadPuzzle() {
        Load({{0, 0, "plate"}, {2, 0, "strong"}, {4, 0, "ring,1"}, {6, 0, "doorxplus,1,0"}, {0, 2, "finish"},
              {2, 2, "teleenter,5"}, {-2, 2, "teleexit,5"}});
        // The plate at (0,0) is the start, which is where the reset test expects the block to drop
        // in again.
        level->StartX = 0.0f;
        level->StartY = 0.0f;
        level->StartCell = &CellOf(0, 0);
        // Linking last stages every tile, so a snapshot taken straight after includes the drop-in
        // clocks.
        level->LinkCells();
    }

    std::vector<CellState> Board() {
        std::vector<CellState> board;
        for (auto& row : level->Cells) {
            for (TileCell& cell : row) {
                // A source model's first child is named after its look, so a tile given the wrong
                // model shows up here; a cell without a model reports an empty look and the
                // identity matrix.
                const std::string look =
                    cell.Model && !cell.Model->GetChildren().empty() ? cell.Model->GetChildren()[0]->GetName() : "";
                board.push_back({cell.Type, cell.Durability, cell.DoorOpen, LinksOf(cell), cell.AnimClock,
                                 cell.AnimDirection, cell.Sink,
                                 cell.Model ? cell.Model->GetWorldMatrix() : plat::gfxx::IdentityMatrix(), look,
                                 cell.Model && cell.Model->IsAdded()});
            }
        }
        return board;
    }

    void Settle(float seconds) {
        DeltaTime = 1.0f / 60.0f;
        // Advances in steps of 1/60 s, moving the tile animations and the block together.
        for (float t = 0.0f; t < seconds; t += DeltaTime) {
            level->AnimateCells();
            level->MoveBlock();
        }
    }
};

TEST_F(PuzzleResetTest, ResetRebuildsTheBoardExactlyAsLoaded) {
    LoadPuzzle();
    const std::vector<CellState> loaded = Board();
    // The staged pointers are kept to check that the reset stages the same cells again, in the
    // same order.
    const std::vector<TileCell*> staged = level->AnimatingCells;
    // Lets the tiles land before the block is placed on them.
    Settle(1.5f);
    PlaceBlock(0.0f, 0.0f);
    for (int roll = 0; roll < 4; ++roll) {
        Roll("+x");
    }
    ASSERT_TRUE(level->Fallen);
    Settle(2.0f);
    // Drops the roll and fall events, so only the reset's own command is compared.
    services->events.clear();

    level->ResetPuzzle();
    EXPECT_EQ(Board(), loaded);
    EXPECT_EQ(level->AnimatingCells, staged);
    EXPECT_EQ(CellOf(2, 0).Durability, 2) << "the strong tile is whole again";
    // Seven records less one, the same count the fixture's Build uses.
    EXPECT_EQ(level->PlatesLeft, 6);
    EXPECT_EQ(level->Moves, 0);
    EXPECT_FALSE(level->Fallen);
    EXPECT_EQ(level->Block, level->BlockModel);
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(0.0f, 0.0f, 51.0f));
    EXPECT_TRUE(level->DroppingIn);
    EXPECT_TRUE(level->BlockModel->IsVisible());
    EXPECT_TRUE(level->BlockModel->IsAdded());
    EXPECT_FALSE(level->CubeModel->IsVisible());
    EXPECT_EQ(services->events, std::vector<std::string>{"command game_interface switch 0"});
    EXPECT_EQ(RunDropIn(), 142) << "the drop-in from 51 as after loading";
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(0.0f, 0.0f, 1.0f));
}

TEST_F(PuzzleResetTest, ResetClearsThePlayState) {
    LoadPuzzle();
    // Chained assignments set every flag and both clocks, so the reset must clear each of them.
    level->ArrowClickLeft = level->ArrowPressLatch = level->ArrowHoverUp = true;
    level->LevelClock = level->PlayTime = 9.0f;
    level->PlayClockRunning = level->BoxOpened = level->OpeningDone = level->LidOpen = true;
    level->ResetPuzzle();
    EXPECT_FALSE(level->ArrowClickLeft || level->ArrowPressLatch || level->ArrowHoverUp);
    EXPECT_EQ(level->LevelClock, 0.0f);
    EXPECT_EQ(level->PlayTime, 0.0f);
    EXPECT_FALSE(level->PlayClockRunning || level->BoxOpened || level->OpeningDone || level->LidOpen);
}

TEST_F(PuzzleResetTest, ALevelWithoutTilesResetsToNothing) {
    LogCapture log;
    level->ResetPuzzle();
    // With no records, PlatesLeft becomes 0 - 1.
    EXPECT_EQ(level->PlatesLeft, -1);
    EXPECT_TRUE(level->AnimatingCells.empty());
    EXPECT_TRUE(log.Contains("no tiles"));
}

}  // namespace
