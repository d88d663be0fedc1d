/*
 * Checks the enemy script functions against a level whose player stands at a fixed point, using
 * mission sources and checkpoints that each test adds to the game data. ProbeResults runs one call
 * and gives its results joined with commas, so "wolf,true,118,50" reads as the type, whether a
 * source was found, and the spawn x and y. GetEnemyType takes a source of the group and side near
 * the player: one at distance 30 counts, while sources at 25, 40 and 45 do not. Otherwise it falls
 * back to the checkpoint at the group number less one. Rolled cases reseed the platform generator
 * first, so the draws these functions take can be replayed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/PPlayer.h"
#include "platform/Random.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// Every offset given to AddSource and every expected position below is measured from this point.
const D3DXVECTOR3 kPlayerAt(100.0f, 50.0f, 0.0f);

// A level whose player stands at (100, 50, 0), and the mission's enemy
// sources and checkpoints in the game data.
class EnemyFunctionsTest : public ::testing::Test {
protected:
    EnemyFunctionsTest() {
        player_->SetPosition(kPlayerAt);
        level_->PlayerVehicle = player_;
        // Wide enough that spawn points near the player pass the bounds check; the bounds tests
        // shrink it.
        level_->LevelSizeX = 3000.0f;
        // A fixed seed keeps the tests that don't reseed repeatable.
        plat::SeedRand(7);
    }
    ~EnemyFunctionsTest() override {
        // The level holds a reference to player_ and is destroyed here, before the fields are.
        level_.reset();
        // Reseeding with 1 leaves the generator in a known state for whatever runs next.
        plat::SeedRand(1);
    }

    // A source of the group at that offset from the player.
    void AddSource(const std::string& group, const D3DXVECTOR3& offset, bool side, std::vector<WeightedName> types) {
        // The side flag is stored as Enabled and matched against GetEnemyType's second argument,
        // so a false-side source is found only by GetEnemyType(group, false).
        SourceRecord source;
        source.Position = kPlayerAt + offset;
        source.Enabled = side;
        source.Types = std::move(types);
        data_.MissionSources[group].push_back(source);
    }

    // Checkpoints are indexed by the group number less one, so the first one added serves group 1.
    void AddCheckPoint(std::vector<WeightedName> types) {
        CheckPointRecord record;
        record.Types = std::move(types);
        data_.CheckPoints.push_back(record);
    }

    LogCapture log_;
    CPGameData data_;
    CPRefPtr<CPPlayer> player_{new CPPlayer};
    std::unique_ptr<CPLevel> level_ = std::make_unique<CPLevel>();
};

// A roll range of 0 to 100 covers every roll of Rand() % 100, so these types always come up.
const std::vector<WeightedName> kWolves = {{"wolf", 0, 100}};
const std::vector<WeightedName> kBears = {{"bear", 0, 100}};
const std::vector<WeightedName> kCrows = {{"crow", 0, 100}};

// ---- Types and spawn points.

TEST_F(EnemyFunctionsTest, ASourceOfTheSideWithinTheRingIsTheOnlyCandidate) {
    // At distance 45 this bear is too far to count.
    AddSource("2", D3DXVECTOR3(45.0f, 0.0f, 0.0f), true, kBears);
    AddSource("2", D3DXVECTOR3(0.0f, 30.0f, 0.0f), false, kBears);
    // Distance counts z: the offset's length is sqrt(18² + 24²) = 30, while the returned position
    // carries only x and y.
    AddSource("2", D3DXVECTOR3(18.0f, 0.0f, 24.0f), true, kWolves);
    AddCheckPoint(kCrows);
    AddCheckPoint(kCrows);
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        plat::SeedRand(seed);
        // With one candidate, every seed gives the same wolf at (118, 50).
        EXPECT_EQ(ProbeResults("GetEnemyType(2, true)"), "wolf,true,118,50");
    }
    // A text group name finds the same sources as the number 2.
    EXPECT_EQ(ProbeResults("GetEnemyType('2', true)"), "wolf,true,118,50") << "the group's name as text";
    // Only the false-side bear at (100, 80) matches; group 2 also has a checkpoint, yet the source
    // wins.
    EXPECT_EQ(ProbeResults("GetEnemyType(2, false)"), "bear,true,100,80");
}

TEST_F(EnemyFunctionsTest, TheRingsEdgesAreOutsideAndTheCheckpointTakesOver) {
    // At distances 25 and 40 neither source counts, so group 1 finds none.
    AddSource("1", D3DXVECTOR3(25.0f, 0.0f, 0.0f), true, kWolves);
    AddSource("1", D3DXVECTOR3(0.0f, -40.0f, 0.0f), true, kWolves);
    AddCheckPoint(kCrows);
    // With no source, the type comes from checkpoint 0, the found flag is false and the position
    // is the player's own.
    EXPECT_EQ(ProbeResults("GetEnemyType(1, true)"), "crow,false,100,50");
    EXPECT_EQ(ProbeResults("IsEnemySourceNear(true, '1')"), "false");
    EXPECT_EQ(ProbeResults("GetEnemyType(1.9, true)"), "crow,false,100,50") << "1.9 is checkpoint 0.9, so 0";
    for (const char* outside : {"GetEnemyType(2, true)", "GetEnemyType(0, true)", "GetEnemyType(-3, true)",
                                "GetEnemyType(nil, true)"}) {
        // Group 2 needs a second checkpoint, and 0, -3 and nil index none, so the type is empty
        // while the position is still the player's.
        EXPECT_EQ(ProbeResults(outside), ",false,100,50") << outside;
    }
}

TEST_F(EnemyFunctionsTest, ARollNoEntryCoversGivesNoTypeButKeepsTheFind) {
    // The range 100 to 200 lies above every roll of 0 to 99, so no type is chosen.
    AddSource("1", D3DXVECTOR3(30.0f, 0.0f, 0.0f), true, {{"never", 100, 200}});
    AddCheckPoint({});
    // The source is still reported as found, at (130, 50).
    EXPECT_EQ(ProbeResults("GetEnemyType(1, true)"), ",true,130,50");
    // No false-side source and an empty checkpoint give neither a type nor a find.
    EXPECT_EQ(ProbeResults("GetEnemyType(1, false)"), ",false,100,50");
}

TEST_F(EnemyFunctionsTest, TheSourceAndTheTypeAreRolled) {
    AddSource("1", D3DXVECTOR3(30.0f, 0.0f, 0.0f), true, {{"low", 0, 50}, {"high", 50, 100}});
    AddSource("1", D3DXVECTOR3(-30.0f, 0.0f, 0.0f), true, {{"low", 0, 50}, {"high", 50, 100}});
    std::vector<std::string> seen;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        plat::SeedRand(seed);
        // The same seed is replayed: the first draw picks one of the two sources and the second
        // the type roll, so source 1 with roll 62 expects "high,true,70,50".
        const int source = plat::Rand() % 2;
        const int roll = plat::Rand() % 100;
        const std::string expected =
            std::string(roll < 50 ? "low" : "high") + ",true," + (source == 0 ? "130" : "70") + ",50";
        plat::SeedRand(seed);
        EXPECT_EQ(ProbeResults("GetEnemyType(1, true)"), expected) << seed;
        if (std::find(seen.begin(), seen.end(), expected) == seen.end()) {
            seen.push_back(expected);
        }
    }
    // All four pairings of source and type must appear within the 24 seeds.
    EXPECT_EQ(seen.size(), 4u) << "both sources and both types come up";
}

TEST_F(EnemyFunctionsTest, ASourceNearOnlyForItsGroupAndSide) {
    AddSource("2", D3DXVECTOR3(30.0f, 0.0f, 0.0f), true, kWolves);
    EXPECT_EQ(ProbeResults("IsEnemySourceNear(true, '2')"), "true");
    // The number 1 is taken as true and the number 2 as the group name '2'.
    EXPECT_EQ(ProbeResults("IsEnemySourceNear(1, 2)"), "true");
    EXPECT_EQ(ProbeResults("IsEnemySourceNear(false, '2')"), "false");
    EXPECT_EQ(ProbeResults("IsEnemySourceNear(true, '9')"), "false");
    // Without a group name, no source matches.
    EXPECT_EQ(ProbeResults("IsEnemySourceNear(true)"), "false");
}

// ---- Positions.

TEST_F(EnemyFunctionsTest, AGivenPointMovesByTwoAndMustLieWithinTheBounds) {
    level_->LevelSizeX = 200.0f;  // x within -80..80, y within -1480..1480
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"GetPositionForEnemy('a', 1, 5, 10, 20)", "true,12,22"},
        {"GetPositionForEnemy('a', 1, 'r', 10, 20)", "true,12,22"},
        {"GetPositionForEnemy('a', 1, 5, 78, -1482)", "true,80,-1480"},
        {"GetPositionForEnemy('a', 1, 5, 79, 0)", "false,81,2"},
        {"GetPositionForEnemy('a', 1, 5, -83, 0)", "false,-81,2"},
        {"GetPositionForEnemy('a', 1, 5, 0, 1479)", "false,2,1481"},
    };
    // A size, whether 5 or a text, moves the point by 2 on both axes and reports whether the moved
    // point lies within the bounds. The edges are inside: 78 becomes 80 and is valid, while 79
    // becomes 81 and is not. The moved point is returned either way.
    for (const auto& c : cases) {
        EXPECT_EQ(ProbeResults(c.call), c.result) << c.call;
    }
}

TEST_F(EnemyFunctionsTest, AStandingPlayerGetsEnemiesOnTheBorderOfASquare) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        plat::SeedRand(seed);
        const CPRefPtr<CPLuaScript> script = RunProbe("valid, x, y = GetPositionForEnemy('a', 1, nil, 0, 0)");
        EXPECT_EQ(ScriptGlobal(*script, "valid"), "true");
        const double dx = std::stod(ScriptGlobal(*script, "x")) - kPlayerAt.x;
        const double dy = std::stod(ScriptGlobal(*script, "y")) - kPlayerAt.y;
        // Exact equality: with no size and no speed, one coordinate lands exactly 30 from the
        // player and the other anywhere up to 30.
        EXPECT_EQ(std::max(std::abs(dx), std::abs(dy)), 30.0) << seed;
    }
}

TEST_F(EnemyFunctionsTest, AMovingPlayerGetsMostEnemiesAhead) {
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    plat::gfxx::D3DXQUATERNION turn;
    // A quarter turn about z, which this test takes as facing +x.
    plat::gfxx::D3DXQuaternionRotationAxis(&turn, &up, plat::gfxx::D3DX_PI / 2);
    player_->SetRotation(turn);  // facing +x
    level_->PlayerSpeed = 5.0f;
    int ahead = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        plat::SeedRand(seed);
        const CPRefPtr<CPLuaScript> script = RunProbe("valid, x, y = GetPositionForEnemy('a', 1, nil, 0, 0)");
        const double dx = std::stod(ScriptGlobal(*script, "x")) - kPlayerAt.x;
        const double dy = std::stod(ScriptGlobal(*script, "y")) - kPlayerAt.y;
        const bool onBorder = std::abs(std::max(std::abs(dx), std::abs(dy)) - 30.0) < 1e-9;
        // A point ahead lies on the circle of radius 30 with dx above 25, that is within about
        // 33.6 degrees of +x; points on the square also pass.
        const bool inFront = std::abs(std::hypot(dx, dy) - 30.0) < 1e-3 && dx > 25.0;
        EXPECT_TRUE(onBorder || inFront) << seed << ": " << dx << ", " << dy;
        ahead += inFront && !onBorder ? 1 : 0;
    }
    // Over half of the 40 seeds must give a point ahead that is off the square.
    EXPECT_GT(ahead, 20);
}

TEST_F(EnemyFunctionsTest, AnySpeedWithOrWithoutASizeGivesAPosition) {
    for (const float speed : {0.0f, 2.0f, 2.5f, 1.0e6f}) {
        level_->PlayerSpeed = speed;
        for (const char* size : {"nil", "0", "'x'"}) {
            const std::string call = std::string("GetPositionForEnemy('a', 1, ") + size + ", 0, 0)";
            for (uint32_t seed = 1; seed <= 10; ++seed) {
                plat::SeedRand(seed);
                const std::string result = ProbeResults(call);
                // Two commas mean three results, the flag and both coordinates, at zero,
                // fractional or huge speed and with a missing, zero or text size.
                EXPECT_EQ(std::count(result.begin(), result.end(), ','), 2) << call << " at speed " << speed;
            }
        }
    }
}

TEST_F(EnemyFunctionsTest, OutsideTheBoundsTheLastCandidateIsReturned) {
    level_->LevelSizeX = 100.0f;  // x within -30..30; the player stands at 100
    const CPRefPtr<CPLuaScript> script = RunProbe("valid, x, y = GetPositionForEnemy('a', 1, nil, 0, 0)");
    EXPECT_EQ(ScriptGlobal(*script, "valid"), "false");
    // Candidates lie about 30 from the player at x 100, so even the last one has x of 70 or more
    // and fails the bounds; it is still returned.
    EXPECT_GE(std::stod(ScriptGlobal(*script, "x")), 70.0);
}

// ---- The player, the table, and what needs a player.

TEST_F(EnemyFunctionsTest, PlayerPositionAndFunctionsWithoutAPlayer) {
    EXPECT_EQ(ProbeResults("GetPlayerPosition()"), "100,50,0");
    // An empty result means the call gave no values.
    EXPECT_EQ(ProbeResults("GetEnemyData('wolf')"), "") << "no enemy-type table exists";
    // Without a player vehicle, each function that needs one returns nothing rather than failing.
    level_->PlayerVehicle = nullptr;
    for (const char* call : {"GetPlayerPosition()", "GetEnemyType(1, true)", "IsEnemySourceNear(true, '1')",
                             "GetPositionForEnemy('a', 1, 5, 0, 0)"}) {
        EXPECT_EQ(ProbeResults(call), "") << call;
    }
    level_.reset();
    // With no level at all, GetPlayerPosition still answers, with the origin.
    EXPECT_EQ(ProbeResults("GetPlayerPosition()"), "0,0,0");
}

}  // namespace
