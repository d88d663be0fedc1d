/*
 * Covers the arcing rockets and the seeking rockets on the WeaponsTest fixture: each test builds a
 * table with RocketLine, loads it with the explosion line, fires, steps the world with Pass and
 * reads back live explosions, particles and script commands. Plain rockets fly an arc whose
 * elevation is the third direction component; they burst on the ground or, given a reach, on the
 * first object ahead. Seekers pick a target, turn toward it and end after a hundred units.
 * Scripted objects learn of hits through the commands their test scripts record, and world_.asked
 * records which side each shell asked about.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "core/PScriptHandles.h"
#include "game/weapons/PExplosion.h"
#include "game/weapons/PRocket.h"
#include "game/weapons/PSRocket.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::TakeCommands;
using weapons_test::WeaponsTest;

// Speed, damage, trail interval and reach as given; the trail puffs are
// "puff" particles and the rocket ends in "boom".
std::string RocketLine(const std::string& name, const std::string& type, const std::string& side, float speed,
                       float damage, float interval, float reach) {
    // Field order: model, side, speed, damage, explosion weapon, puff particle, puff size 0.1 and
    // life 1 (as the trail test reads back), trail interval, reach, then the sound item.
    return name + " " + type + " shell.rdf;" + side + ";" + std::to_string(speed) + ";" + std::to_string(damage) +
           ";boom;puff;0.1;1;" + std::to_string(interval) + ";" + std::to_string(reach) + ";none\n";
}

// The explosion that every rocket line names; its fields are used as given.
constexpr const char* kBoom = "boom s_explosion error.tga;;;1;0;0;1;1;1;1;0;0;0;1,1,1;fire;0;smoke;0;scorch;none\n";

class RocketTest : public WeaponsTest {
protected:
    // Reach 0 and a one-second trail interval by default, shared by every line.
    bool LoadRockets(float reach = 0.0f, float interval = 1.0f) {
        // Player and enemy versions of the plain rocket at speed 10 and of the seeker at speed 20,
        // all with damage 25.
        return Load(std::string(kBoom) + RocketLine("shell", "rocket", "player", 10, 25, interval, reach) +
                    RocketLine("eshell", "rocket", "enemy", 10, 25, interval, reach) +
                    RocketLine("seeker", "s_rocket", "player", 20, 25, interval, reach) +
                    RocketLine("hunter", "s_rocket", "enemy", 20, 25, interval, reach));
    }

    // Where the explosions were fired.
    std::vector<D3DXVECTOR3> Bursts() const {
        std::vector<D3DXVECTOR3> at;
        // Launch position of each live explosion, in the order Live returns them.
        for (const CPRefPtr<CPExplosion>& boom : Live<CPExplosion>()) {
            at.push_back(boom->GetLaunchPosition());
        }
        return at;
    }

    static void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }
};

// Elevation 0: the first step ends below the ground, so the shell bursts at
// height 0 in its first pass; its launch height does not count.
TEST_F(RocketTest, ShellFiredLevelBurstsOnTheGroundAtOnce) {
    ASSERT_TRUE(LoadRockets());
    Fire("shell", D3DXVECTOR3(3, 4, 5), D3DXVECTOR3(1, 0, 0));
    // Four entries, matching the four rocket lines that name shell.rdf.
    EXPECT_EQ(models_.loaded.size(), 4u);
    Pass(0.05f);
    // After one 0.05 s pass the rocket is gone and only its explosion is live.
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"boom"});
    ASSERT_EQ(Bursts().size(), 1u);
    // The burst drops to height 0; y keeps the launch value 4.
    ExpectNear(Bursts()[0], D3DXVECTOR3(4, 4, 0));
    ExpectNear(Live<CPExplosion>()[0]->GetLaunchDirection(), D3DXVECTOR3(1, 0, 0));
}

// Vertical speed 10 lands at flight time 10 / 4.9, after 1.02 s.
TEST_F(RocketTest, ShellLandsWhenItsArcComesDown) {
    ASSERT_TRUE(LoadRockets());
    // A third component of π/2 fires straight up: speed 10 × sin(π/2) gives vertical speed 10.
    Fire("shell", D3DXVECTOR3(), D3DXVECTOR3(0, 1, plat::gfxx::D3DX_PI / 2.0f));
    const CPRefPtr<CPRocket> shell = Live<CPRocket>().at(0);
    EXPECT_NEAR(shell->GetVerticalSpeed(), 10.0f, 1e-5f);
    // 102 passes of 0.01 s take 1.02 s, and the flight time then reads 2.04, twice the elapsed
    // time and just short of the landing at 10 / 4.9 ≈ 2.0408.
    for (int pass = 0; pass < 102; ++pass) {
        Pass(0.01f);
    }
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"shell"});
    EXPECT_NEAR(shell->GetFlightTime(), 2.04f, 1e-4f);
    Pass(0.01f);
    // The 103rd pass carries the flight time past the landing and the shell bursts.
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"boom"});
}

TEST_F(RocketTest, ShortTrailIntervalsLeaveSeveralPuffsAStepAlongTheArc) {
    ASSERT_TRUE(LoadRockets(0.0f, 0.25f));
    Fire("shell", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 1.0f));
    const CPRefPtr<CPRocket> shell = Live<CPRocket>().at(0);
    // As in the arc test, one 0.5 s pass runs the flight time to 1.0, with puffs due at 0, 0.25,
    // 0.5 and 0.75.
    Pass(0.5f);
    const std::vector<QuadParticle> puffs = Particles("puff");
    ASSERT_EQ(puffs.size(), 4u);
    for (size_t k = 0; k < puffs.size(); ++k) {
        // Each puff sits on the arc at its due flight time, k × 0.25, as PointAt gives it.
        ExpectNear(puffs[k].position, shell->PointAt(0.25f * static_cast<float>(k)));
        EXPECT_EQ(puffs[k].size, 0.1f);
        EXPECT_EQ(puffs[k].life, 1.0f);
    }
}

// One reach setting and what it should give: where the explosion is launched and whether the
// wall's script hears of a hit.
struct ReachCase {
    std::string name;
    float reach;
    D3DXVECTOR3 burst;
    bool hit;
};

void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }

class RocketReachTest : public RocketTest, public ::testing::WithParamInterface<ReachCase> {};

// A step of 0.2 toward a box whose face stands 2.5 away.
TEST_P(RocketReachTest, ReachFindsHitsBeyondTheStep) {
    const ReachCase& c = GetParam();
    ASSERT_TRUE(LoadRockets(c.reach));
    const CPRefPtr<CPLuaScript> script = StartTestScript("wall", "Update()");
    // Wall centred at x 3 with half size 0.5, so its face stands 2.5 ahead.
    LevelObject("wall", D3DXVECTOR3(3, 0, 0), 0.5f, false)->SetScript(script);
    Fire("shell", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    // One 0.01 s pass steps 0.2, far short of the face, so only the reach can find the wall.
    Pass(0.01f);
    ASSERT_EQ(Bursts().size(), 1u);
    ExpectNear(Bursts()[0], c.burst);
    EXPECT_EQ(TakeCommands(*script).size(), c.hit ? 1u : 0u);
}

// Without reach the level shell ends on the ground at the step's end, 0.2; with reach 5 it finds
// the face at 2.5 and the script is told.
INSTANTIATE_TEST_SUITE_P(Reaches, RocketReachTest,
                         ::testing::Values(ReachCase{"NoReachBurstsOnTheGround", 0.0f, {0.2f, 0, 0}, false},
                                           ReachCase{"ReachHitsTheWallAhead", 5.0f, {2.5f, 0, 0}, true}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return info.param.name; });

TEST_F(RocketTest, HitTellsTheScriptedAncestorWithBothHandlesAndTheDamage) {
    ASSERT_TRUE(LoadRockets(5.0f));
    const CPRefPtr<CPLuaScript> script = StartTestScript("tank", "Update()");
    const CPRefPtr<CPGameObject> tank = LevelObject("tank", D3DXVECTOR3(3, 0, 0), 0.5f, false);
    const CPRefPtr<CPGameObject> turret = scene_test::BoxObject("turret", D3DXVECTOR3(-1, 0, 0));
    // The turret hangs under the tank at local x -1; with the tank at x 3 it stands at x 2, and
    // the burst at 1.5 shows its face is met before the tank's at 2.5.
    tank->AddChild(turret);
    tank->SetScript(script);
    tank->SetPosition(D3DXVECTOR3(3, 0, 0));
    tank->UpdateTransform();

    Fire("shell", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    Pass(0.01f);
    // The second shell overrides the damage with 7.456.
    Fire("shell", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0), 7.456f);
    Pass(0.01f);
    // The command names the scripted ancestor first and the object hit second.
    const std::string handles = CPScriptHandles::Format(tank.Get()) + "|" + CPScriptHandles::Format(turret.Get());
    // Damage prints with two decimals: 25 becomes 25.00 and 7.456 rounds to 7.46.
    EXPECT_EQ(TakeCommands(*script),
              (std::vector<std::string>{"shot(" + handles + "|25.00)", "shot(" + handles + "|7.46)"}));
    ExpectNear(Bursts()[0], D3DXVECTOR3(1.5f, 0, 0));
    // Each player shell asks about the player side once.
    EXPECT_EQ(world_.asked, (std::vector<std::string>{"player", "player"}));
}

TEST_F(RocketTest, HitOnATreeWithoutAScriptStillBursts) {
    ASSERT_TRUE(LoadRockets(5.0f));
    LevelObject("rock", D3DXVECTOR3(3, 0, 0), 0.5f, false);
    // eshell is the enemy rocket; the rock has no script to record a command, yet the shell still
    // bursts at its face.
    Fire("eshell", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    Pass(0.01f);
    ASSERT_EQ(Bursts().size(), 1u);
    ExpectNear(Bursts()[0], D3DXVECTOR3(2.5f, 0, 0));
    EXPECT_EQ(world_.asked, std::vector<std::string>{"interface"}) << "an enemy's shell can hit the player";
}

// Heading +X from the origin: an object exactly 45 degrees off and one
// behind are outside the wedge; the nearest inside becomes the target, and
// every rigid body met on the way is nudged up.
TEST_F(RocketTest, PlayersSeekerTargetsTheNearestObjectInItsWedge) {
    ASSERT_TRUE(LoadRockets());
    // (10, 10) is exactly 45 degrees off +X, on the wedge's edge and so outside; (-5, 0) lies
    // behind.
    LevelObject("edge", D3DXVECTOR3(10, 10, 0));
    LevelObject("behind", D3DXVECTOR3(-5, 0, 0));
    // Inside the wedge, nearest is about 20.6 away and farther 30, so nearest wins.
    const CPRefPtr<CPGameObject> nearest = LevelObject("nearest", D3DXVECTOR3(20, 5, 0));
    const CPRefPtr<CPGameObject> farther = LevelObject("farther", D3DXVECTOR3(30, 0, 0));
    Fire("seeker", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    const CPRefPtr<CPSRocket> seeker = Live<CPSRocket>().at(0);
    Pass(0.01f);
    EXPECT_EQ(seeker->GetTarget(), nearest);
    EXPECT_EQ(Velocity(*nearest), D3DXVECTOR3(0, 0, 2));
    EXPECT_EQ(Velocity(*farther), D3DXVECTOR3(0, 0, 2));
    EXPECT_EQ(Velocity(*world_.objects[0]), D3DXVECTOR3());
    // The target lies toward +Y, so one pass turns the heading off the X axis.
    EXPECT_GT(seeker->GetLaunchDirection().y, 0.0f) << "it turns toward the target";
}

TEST_F(RocketTest, SeekerWithAnEmptyWedgeFliesStraight) {
    ASSERT_TRUE(LoadRockets());
    LevelObject("behind", D3DXVECTOR3(-5, 1, 0));
    Fire("seeker", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    const CPRefPtr<CPSRocket> seeker = Live<CPSRocket>().at(0);
    Pass(0.1f);
    EXPECT_FALSE(seeker->GetTarget());
    // With no target it keeps heading +X: 20 units/s × 0.1 s puts it at x 2.
    ExpectNear(seeker->GetLaunchPosition(), D3DXVECTOR3(2, 0, 0));
    EXPECT_EQ(seeker->GetLaunchDirection(), D3DXVECTOR3(1, 0, 0));
}

// The player's vehicle stands 90 degrees to the left; a pass of 0.1 s turns
// the enemy's seeker by 0.35 radians toward it.
TEST_F(RocketTest, EnemySeekerHuntsThePlayerTurningAtMostThreeAndAHalfRadiansASecond) {
    ASSERT_TRUE(LoadRockets());
    // The enemy seeker takes its target from world_.player, which must be set before the launch.
    world_.player = scene_test::BoxObject("car", D3DXVECTOR3(0, 50, 0));
    world_.player->UpdateTransform();
    Fire("hunter", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    const CPRefPtr<CPSRocket> hunter = Live<CPSRocket>().at(0);
    // The target is set at launch, before any pass.
    EXPECT_EQ(hunter->GetTarget(), world_.player);
    Pass(0.1f);
    const D3DXVECTOR3& heading = hunter->GetLaunchDirection();
    // The turn limit of 3.5 rad/s × 0.1 s gives 0.35 rad, short of the 90 degrees needed, so the
    // heading ends exactly 0.35 off X.
    EXPECT_NEAR(std::atan2(heading.y, heading.x), 0.35f, 1e-5f);
    // Turning keeps the heading a unit vector.
    EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&heading), 1.0f, 1e-5f);
}

TEST_F(RocketTest, SeekerEndsAfterAHundredUnitsAndLetsItsTargetGo) {
    ASSERT_TRUE(LoadRockets());
    world_.player = scene_test::BoxObject("car", D3DXVECTOR3(500, 0, 0));
    world_.player->UpdateTransform();
    Fire("hunter", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    const CPRefPtr<CPSRocket> hunter = Live<CPSRocket>().at(0);
    // At 20 units/s each 2 s pass covers 40 units: 40, then 80, still under a hundred.
    Pass(2.0f);
    Pass(2.0f);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"hunter"});
    // The third pass reaches 120; the whole step is taken before the seeker ends, so it bursts at
    // 120, not at 100.
    Pass(2.0f);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"boom"});
    ExpectNear(Bursts()[0], D3DXVECTOR3(120, 0, 0));
    // Ending lets go of the target.
    EXPECT_FALSE(hunter->GetTarget());
}

TEST_F(RocketTest, SeekerHittingSomethingPastAHundredUnitsBurstsWithoutTellingIt) {
    ASSERT_TRUE(LoadRockets());
    const CPRefPtr<CPLuaScript> script = StartTestScript("wall", "Update()");
    // Wall face at 109.5, beyond the hundred-unit limit.
    LevelObject("wall", D3DXVECTOR3(110, 0, 0), 0.5f, false)->SetScript(script);
    Fire("seeker", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    // Passes of 3 s move 60 units each; the second crosses 100 and meets the face at 109.5 in the
    // same step.
    Pass(3.0f);
    Pass(3.0f);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"boom"});
    ExpectNear(Bursts()[0], D3DXVECTOR3(109.5f, 0, 0));
    // A hit past the limit bursts but sends no command to the wall's script.
    EXPECT_TRUE(TakeCommands(*script).empty());
}

}  // namespace
