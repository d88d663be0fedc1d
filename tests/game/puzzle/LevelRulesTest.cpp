/*
 * Checks what the level does when the block leaves and lands on each kind of tile. It looks at the
 * service events emitted (sounds, particles, interface commands), whether the block falls, how the
 * landed tile sinks, and the state left on doors, teleports, the finish and the animation queue.
 * Each test builds a board through LevelFixture, places the block, makes one roll with Roll and
 * compares services->events against short named sequences. kWear is the wear burst of the tile
 * left behind, kStep is the ordinary landing and kFall is the three events of a fall; Join splices
 * such pieces into one expected list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/puzzle/LevelFixture.h"
#include "platform/Random.h"
#include "support/LogCapture.h"

namespace {

using level_test::Cell;
using level_test::LevelFixture;
using plat::gfxx::D3DXVECTOR3;
using Events = std::vector<std::string>;

class LevelRules : public LevelFixture {};

const std::string kWear = "particles star3_1 x20";
const std::string kStep = "sound step1";
const Events kFall = {"sound box_close", "sound drop", "command game_interface again 1"};

// Concatenates in argument order, so Join({{kWear}, kFall}) gives the wear burst followed by the
// three fall events.
Events Join(std::initializer_list<Events> parts) {
    Events all;
    for (const Events& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// One landing: the block rolls once from the map's first cell. falls is the expected Falling flag,
// and dips says whether the cell landed on sinks by 0.2.
struct LandingCase {
    const char* name;
    level_test::BoardMap map;
    // Where the map's first row and letter lie; the block starts there.
    float originX;
    const char* roll;
    Events events;
    bool falls;
    bool dips;
};

void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

class LevelLandingTest : public LevelFixture, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(LevelLandingTest, RollingOntoTheCellPlaysItsRule) {
    const LandingCase& c = GetParam();
    // Build and PlaceBlock share originX, so past_the_grid_edge_falls moves the whole board to x =
    // 20 and still starts on its only plate.
    Build(c.map, c.originX);
    PlaceBlock(c.originX, 0.0f);
    Roll(c.roll);
    EXPECT_EQ(services->events, c.events);
    EXPECT_EQ(level->Falling, c.falls);
    EXPECT_EQ(level->Moves, 1);
    // The dip is checked only when the block ends on a cell that has a model. A dip lowers both
    // Sink and the model's world z by 0.2.
    if (TileCell* const landed = level->CellAt(level->BlockPosition); landed != nullptr && landed->Model) {
        EXPECT_EQ(landed->Sink, c.dips ? 0.2f : 0.0f);
        EXPECT_EQ(level_geometry::MatrixPosition(landed->Model->GetWorldMatrix()).z, c.dips ? -0.2f : 0.0f);
    }
}

std::string LandingCaseName(const ::testing::TestParamInfo<LandingCase>& info) { return info.param.name; }

// Cases starting on P open with kWear, a start on S gives the star5 burst instead, and a start on
// F wears nothing. A finish with a plate still unused after it is a plain landing; as the last
// tile it wins, and the block falls through.
INSTANTIATE_TEST_SUITE_P(
    Cells, LevelLandingTest,
    ::testing::Values(
        LandingCase{"nothing_falls", {"P"}, 0.0f, "+x", Join({{kWear}, kFall}), true, false},
        LandingCase{"past_the_grid_edge_falls", {"P"}, 20.0f, "+x", Join({{kWear}, kFall}), true, false},
        LandingCase{"plate_dips", {"P", "P"}, 0.0f, "+x", {kWear, kStep}, false, true},
        LandingCase{"closed_door_falls", {"P", "d"}, 0.0f, "+x", Join({{kWear}, kFall}), true, false},
        LandingCase{"open_door_rings_metal", {"P", "o"}, 0.0f, "+x", {kWear, "sound metal"}, false, false},
        LandingCase{"weak_holds_with_its_own_sound", {"P", "W"}, 0.0f, "+x", {kWear, "sound weak"}, false, false},
        LandingCase{"strong_does_not_dip", {"P", "S"}, 0.0f, "+x", {kWear, kStep}, false, false},
        LandingCase{"teleexit_does_not_dip", {"P", "X"}, 0.0f, "+x", {kWear, kStep}, false, false},
        LandingCase{"ringdouble_switches_nothing", {"P", "D"}, 0.0f, "+x", {kWear, kStep}, false, false},
        LandingCase{"ring_without_doors_still_rings", {"P", "R"}, 0.0f, "+x",
                    {kWear, "sound ring", "sound door", kStep}, false, false},
        LandingCase{"finish_with_tiles_left_is_a_landing", {"P", "F", "P"}, 0.0f, "+x", {kWear, kStep}, false, false},
        LandingCase{"finish_with_every_tile_used_wins", {"P", "F"}, 0.0f, "+x",
                    {kWear, "command game_interface complete 1", "sound tada", "sound finish"}, true, false},
        LandingCase{"leaving_a_strong_tile_wears_it_to_a_plate", {"S", "P"}, 0.0f, "+x",
                    {"particles star5 x20", kStep}, false, true},
        LandingCase{"leaving_the_finish_wears_nothing", {"F", "P"}, 0.0f, "+x", {kStep}, false, true},
        LandingCase{"teleenter_without_exit_is_a_landing", {"P", "T"}, 0.0f, "+x", {kWear, kStep}, false, false}),
    LandingCaseName);

TEST_F(LevelRules, AFallTumblesClosesTheLidAndSendsEveryTileAwayInGridOrder) {
    // 40 tiles: the k-th non-empty cell waits k * 0.0125 s, used-up ones too.
    Build({"PPPPPPPP", "PPPPPPPP", "PPPPPPPP", "PPPPPPPP", "PPPPPPP."});
    // Five rows of eight letters, less the final '.', give 39 tile records.
    ASSERT_EQ(level->TileRecords.size(), 39u);
    // A 40th tile at x = -2 gets its own record; in grid order it comes first, ahead of (0, 0).
    level->AddTile(Cell(-2.0f, 0.0f), "plate");
    level->TileRecords.push_back(TileRecord{Cell(-2.0f, 0.0f), "plate", TilePlate});
    // Durability 0 makes (0, 0) used up, yet it is still queued second.
    CellOf(0.0f, 0.0f).Durability = 0;
    // The lid is opened beforehand so the fall can be seen closing it.
    level->LidOpen = true;
    // (8, 14) is the board's one empty cell, so checking the cells finds nothing under the block.
    PlaceBlock(8.0f, 14.0f);
    level->CheckBlockCells();

    EXPECT_TRUE(level->Falling);
    EXPECT_TRUE(level->Tumbling);
    EXPECT_TRUE(level->Fallen);
    EXPECT_FALSE(level->LidOpen);
    EXPECT_EQ(services->events, kFall);
    ASSERT_EQ(level->AnimatingCells.size(), 40u);
    EXPECT_EQ(level->AnimatingCells.front(), &CellOf(-2.0f, 0.0f));
    EXPECT_EQ(level->AnimatingCells[1], &CellOf(0.0f, 0.0f));
    // Every tile moves outward (direction 1) after a delay that grows by 0.0125 s per queue
    // position; the last, k = 39, waits 39 * 0.0125 = 0.4875 s.
    for (size_t k = 0; k < 40; ++k) {
        EXPECT_EQ(level->AnimatingCells[k]->AnimDirection, 1.0f);
        EXPECT_FLOAT_EQ(level->AnimatingCells[k]->AnimClock, -0.0125f * static_cast<float>(k));
    }
    EXPECT_FLOAT_EQ(level->AnimatingCells.back()->AnimClock, -0.4875f);
}

TEST_F(LevelRules, ARingSwitchesItsDoorsThatAreNotMoving) {
    Build({"P", "R", "d", "o", "o"});
    // The ring at x = 2 drives doors through slots 0, 1 and 3, at x = 4, 6 and 8.
    Link(2.0f, 0.0f, 0, 4.0f, 0.0f);
    Link(2.0f, 0.0f, 1, 6.0f, 0.0f);
    Link(2.0f, 0.0f, 3, 8.0f, 0.0f);
    // Queueing the door at x = 6 first makes it a moving door, which the ring must leave alone.
    level->AddAnimatingCell(&CellOf(6.0f, 0.0f));
    PlaceBlock(0.0f, 0.0f);
    Roll("+x");
    // The shut door at 4 opens, the moving one at 6 keeps its open state, and the still open one
    // at 8 shuts. The two switched doors join the queue after the one already in it.
    EXPECT_EQ(CellOf(4.0f, 0.0f).DoorOpen, 1);
    EXPECT_EQ(CellOf(6.0f, 0.0f).DoorOpen, 1);
    EXPECT_EQ(CellOf(8.0f, 0.0f).DoorOpen, 0);
    EXPECT_EQ(level->AnimatingCells,
              (std::vector<TileCell*>{&CellOf(6.0f, 0.0f), &CellOf(4.0f, 0.0f), &CellOf(8.0f, 0.0f)}));
    EXPECT_EQ(services->events, (Events{kWear, "sound ring", "sound door", kStep}));
}

// A shut door opened by a ring takes the open look where it stands.
TEST_F(LevelRules, ADoorSwitchedByARingShowsItsState) {
    Build({"P", "R", "d", "P"});
    Link(2.0f, 0.0f, 0, 4.0f, 0.0f);
    const TileCell& door = CellOf(4.0f, 0.0f);
    // The pose before the switch, to show the look changes in place without moving or turning the
    // door.
    const plat::gfxx::D3DXMATRIX placed = door.Model->GetWorldMatrix();
    const plat::gfxx::D3DXQUATERNION turn = door.Model->GetRotation();
    // The look is a child object named by state, swapped from doorshut_look to door_look.
    EXPECT_TRUE(door.Model->FindChild("doorshut_look"));
    PlaceBlock(0.0f, 0.0f);
    Roll("+x");
    EXPECT_EQ(door.DoorOpen, 1);
    EXPECT_TRUE(door.Model->FindChild("door_look"));
    EXPECT_FALSE(door.Model->FindChild("doorshut_look"));
    EXPECT_EQ(door.Model->GetWorldMatrix(), placed);
    EXPECT_EQ(door.Model->GetRotation(), turn);
}

TEST_F(LevelRules, ARingoffClosesOnlyOpenDoors) {
    Build({"P", "O", "d", "o"});
    Link(2.0f, 0.0f, 0, 4.0f, 0.0f);
    Link(2.0f, 0.0f, 2, 6.0f, 0.0f);
    // The door at 6 gets DoorOpen 2, a value other than shut. The ring-off closes it to 0 and
    // queues it, while the shut door at 4 stays 0 and is not queued.
    CellOf(6.0f, 0.0f).DoorOpen = 2;
    PlaceBlock(0.0f, 0.0f);
    Roll("+x");
    EXPECT_EQ(CellOf(4.0f, 0.0f).DoorOpen, 0);
    EXPECT_EQ(CellOf(6.0f, 0.0f).DoorOpen, 0);
    EXPECT_EQ(level->AnimatingCells, (std::vector<TileCell*>{&CellOf(6.0f, 0.0f)}));
    EXPECT_EQ(services->events, (Events{kWear, "sound ring", "sound door", kStep}));
}

TEST_F(LevelRules, TheWinStopsTheClockAndSinksTheBlockThroughTheFinish) {
    Build({"P", "F"});
    level->PlayClockRunning = true;
    PlaceBlock(0.0f, 0.0f);
    Roll("+x");
    // With the only plate stepped off, PlatesLeft reaches 0 and landing on the finish wins.
    EXPECT_EQ(level->PlatesLeft, 0);
    EXPECT_FALSE(level->PlayClockRunning);
    EXPECT_TRUE(level->Falling);
    // The win fall sinks straight down without a tumble, and the finish model has already left the
    // world.
    EXPECT_FALSE(level->Tumbling);
    EXPECT_FALSE(level->FinishCell->Model->IsAdded());
    const plat::gfxx::D3DXMATRIX rested = level->BlockMatrix;
    DeltaTime = 0.1f;
    level->MoveBlock();
    // One 0.1 s pass lowers the rested pose by 0.25 without turning it, so z goes from 1 to 0.75.
    EXPECT_EQ(level->BlockMatrix, rested * level_geometry::Drop(0.25f));
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(2.0f, 0.0f, 0.75f));
}

TEST_F(LevelRules, TeleportUsesUpTheEntryAndDropsTheCubeOntoTheExit) {
    Build({"P", "T", ".", "P", "X", "T"});
    // The entry at x = 2 leads to the exit at 8. The second entry at 10 is linked to the plate at
    // 6, which is no exit.
    Link(2.0f, 0.0f, 0, 8.0f, 0.0f);
    Link(10.0f, 0.0f, 0, 6.0f, 0.0f);
    // The block model starts in the world so its swap for the cube can be seen.
    level->BlockModel->Add(CPLevel::kWorldOrderKey);
    PlaceBlock(0.0f, 0.0f);
    Roll("+x");

    EXPECT_EQ(services->events, (Events{kWear, "particles star x20", "sound ring", "sound teleenter", kStep}));
    // Particles 0 to 19 are the plate's wear burst. Particles 20 to 39 are the entry's burst at
    // its own cell, falling with acceleration -1 in z.
    for (size_t i = 20; i < 40; ++i) {
        EXPECT_EQ(services->particles[i].Position, Cell(2.0f, 0.0f));
        EXPECT_EQ(services->particles[i].Acceleration, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    }
    const TileCell& entry = CellOf(2.0f, 0.0f);
    // The entry is used up at once and sent away with direction -1, out of the world.
    EXPECT_EQ(entry.Durability, 0);
    EXPECT_EQ(entry.AnimDirection, -1.0f);
    EXPECT_FALSE(entry.Model->IsAdded());
    EXPECT_EQ(level->PlatesLeft, 2);
    // The exit keeps its type but is also sent away with direction -1.
    EXPECT_EQ(CellOf(8.0f, 0.0f).Type, TileTeleExit);
    EXPECT_EQ(CellOf(8.0f, 0.0f).AnimDirection, -1.0f);
    EXPECT_EQ(level->Block, level->CubeModel);
    EXPECT_TRUE(level->CubeModel->IsAdded());
    EXPECT_TRUE(level->CubeModel->IsVisible());
    EXPECT_FALSE(level->BlockModel->IsVisible());
    EXPECT_TRUE(level->DroppingIn);
    // The cube starts its drop-in 20 units above the exit's rest height.
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(8.0f, 0.0f, 21.0f));

    // (3t)^2 reaches 20 after 1.491 s; the exit is then an ordinary landing.
    services->events.clear();
    EXPECT_EQ(RunDropIn(), 90);
    EXPECT_EQ(level->BlockPosition, D3DXVECTOR3(8.0f, 0.0f, 1.0f));
    EXPECT_FALSE(level->CubeModel->IsAdded());
    EXPECT_EQ(services->events, (Events{kStep}));

    // As the cube, a further entry is an ordinary tile.
    services->events.clear();
    // Rolling on from 8 lands on the entry at 10. As the cube, the teleport does not fire and that
    // entry keeps durability 1.
    Roll("+x");
    EXPECT_EQ(services->events, (Events{kWear, kStep}));
    EXPECT_FALSE(level->DroppingIn);
    EXPECT_EQ(CellOf(10.0f, 0.0f).Durability, 1);
}

TEST_F(LevelRules, ATeleportEntryWithoutAnExitIsLogged) {
    LogCapture log;
    Build({"P", "T"});
    PlaceBlock(0.0f, 0.0f);
    Roll("+x");
    EXPECT_TRUE(log.Contains("has no exit"));
    // With no exit, the block stays the block model and the entry keeps durability 1.
    EXPECT_EQ(level->Block, level->BlockModel);
    EXPECT_EQ(CellOf(2.0f, 0.0f).Durability, 1);
}

TEST_F(LevelRules, BurstParticlesTakeTheirDirectionsAndSpeedsFromTheGenerator) {
    Build({"P", "P"});
    PlaceBlock(0.0f, 0.0f);
    // Reseeding with the same value replays the generator, so the three draws here are the ones
    // the roll's first particle takes: two angles in whole degrees, then a speed.
    plat::SeedRand(29);
    const int a = plat::Rand();
    const int b = plat::Rand();
    const int r = plat::Rand();
    plat::SeedRand(29);
    Roll("+x");

    ASSERT_EQ(services->particles.size(), 20u);
    const LevelParticleSpawn& first = services->particles.front();
    const float angleA = static_cast<float>(a % 360) * 3.1415927f / 180.0f;
    const float angleB = static_cast<float>(b % 360) * 3.1415927f / 180.0f;
    // The expected speed maps r over 0 to 32767 onto 0.5 to 6, the range the length checks below
    // enforce.
    const float speed = 0.5f + 5.5f * static_cast<float>(r) / 32767.0f;
    // A spherical direction: a is the turn about z and b is the angle from +z.
    EXPECT_NEAR(first.Velocity.x, speed * std::sin(angleB) * std::cos(angleA), 1e-5f);
    EXPECT_NEAR(first.Velocity.y, speed * std::sin(angleB) * std::sin(angleA), 1e-5f);
    EXPECT_NEAR(first.Velocity.z, speed * std::cos(angleB), 1e-5f);
    for (const LevelParticleSpawn& particle : services->particles) {
        EXPECT_EQ(particle.Name, "star3_1");
        EXPECT_EQ(particle.Position, Cell(0.0f, 0.0f));
        EXPECT_EQ(particle.Acceleration, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        const float length = plat::gfxx::D3DXVec3Length(&particle.Velocity);
        EXPECT_GE(length, 0.5f - 1e-5f);
        EXPECT_LE(length, 6.0f + 1e-5f);
        EXPECT_EQ(particle.Values[0], 0.5f);
        EXPECT_EQ(particle.Values[1], 0.0f);
        EXPECT_EQ(particle.Values[2], 1.0f);
        EXPECT_EQ(particle.Flags[0], 1);
        EXPECT_EQ(particle.Flags[1], 0);
    }
}

TEST_F(LevelRules, ACellIsQueuedToMoveOnlyOnce) {
    Build({"P"});
    // AddAnimatingCell reports whether it queued the cell; a second call for the same cell returns
    // false and leaves one entry.
    EXPECT_TRUE(level->AddAnimatingCell(&CellOf(0.0f, 0.0f)));
    EXPECT_FALSE(level->AddAnimatingCell(&CellOf(0.0f, 0.0f)));
    EXPECT_EQ(level->AnimatingCells.size(), 1u);
}

}  // namespace
