// Numbers of the weapon table that a launch would carry out: counts that
// drive its loops, sizes and factors that reach the scripts and the
// physics, times it divides by. Out of range, the weapon is refused when
// the table loads, with a log line naming the table, the weapon and the
// field; within it, a launch still stops at a burst's worth of particles.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "WeaponsFixture.h"
#include "support/LogCapture.h"
#include "support/SourcePaths.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using weapons_test::WeaponsTest;

// A table line with one number out of range, the weapon it defines, and the field the log line
// must name.
struct NumberCase {
    std::string name;
    std::string line;
    std::string weapon;
    std::string field;
};

// Lets gtest print a case by its name.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

// A parametrized form of the weapons fixture.
class WeaponNumberTest : public WeaponsTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(WeaponNumberTest, RefusesTheWeaponNamingTheField) {
    const NumberCase& c = GetParam();
    LogCapture log;
    // Loading still succeeds, because only that one weapon is refused.
    ASSERT_TRUE(Load(c.line + "\n"));
    // The refused name still has an entry, but its pool is empty.
    ASSERT_NE(weapons_->FindWeapon(c.weapon), nullptr);
    ASSERT_TRUE(weapons_->FindWeapon(c.weapon)->empty()) << "the weapon is refused before it is ever fired";
    // The expected text joins the table name, the weapon in quotes and the field in quotes. On
    // failure the first log line, if any, is printed.
    EXPECT_TRUE(log.Contains("Data\\weapons.dat, entry \"" + c.weapon + "\", field \"" + c.field + "\""))
        << (log.Lines().empty() ? "no log line" : log.Lines().front());

    // Firing along +X and passing 0.1 s must then produce neither a shot nor a particle from any
    // of the six definitions the fixture loads.
    Fire(c.weapon, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    Pass(0.1f);
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    for (const char* particle : {"spark", "puff", "fire", "smoke", "scorch", "blood"}) {
        EXPECT_TRUE(Particles(particle).empty()) << particle;
    }
}

// Counts are pushed to 2147483647 or written as 1e6. Sizes, factors and colours use 1e300, which
// is beyond float range. Frame rates are set to zero, negative or tiny values, and the gib
// emission interval to 1e-9.
INSTANTIATE_TEST_SUITE_P(
    Table, WeaponNumberTest,
    ::testing::Values(
        NumberCase{"SparksBeyondABurst", "sp sparks spark;2147483647;0.1;10;30;1;0.5;none", "sp", "count"},
        NumberCase{"SparksWrittenAsAMillion", "sp sparks spark;1e6;0.1;10;30;1;0.5;none", "sp", "count"},
        NumberCase{"SplashRaysBeyondABurst", "splat blood blood;x;2147483647;0.1;1;30", "splat", "ray count"},
        NumberCase{"BurstBeyondABurst",
                   "boom s_explosion error.tga;;;1;1;1;1;1;16;4;1;0;0;1,1,1;fire;2147483647;smoke;2;scorch;none",
                   "boom", "first burst count"},
        NumberCase{"ExplosionSizeInfinite",
                   "boom s_explosion error.tga;;;1;1;1;1;1;16;1e300;1;0;0;1,1,1;fire;2;smoke;2;scorch;none", "boom",
                   "size"},
        NumberCase{"ExplosionOfNoSize",
                   "boom s_explosion error.tga;;;1;1;1;1;1;16;0;1;0;0;1,1,1;fire;2;smoke;2;scorch;none", "boom",
                   "size"},
        NumberCase{"PushFactorInfinite",
                   "boom s_explosion error.tga;;;1;1e300;1;1;1;16;4;1;0;0;1,1,1;fire;2;smoke;2;scorch;none", "boom",
                   "push factor"},
        NumberCase{"LightColourInfinite",
                   "boom s_explosion error.tga;;;1;1;1;1;1;16;4;1;0;0;1,1e300,1;fire;2;smoke;2;scorch;none", "boom",
                   "light colour"},
        NumberCase{"FlipBookBeyondItsFrames",
                   "boom s_explosion error.tga;;;1;1;1;46341;46341;16;4;1;0;0;1,1,1;fire;2;smoke;2;scorch;none",
                   "boom", "flip-book rows"},
        NumberCase{"ExplosionFrameRateZero",
                   "boom s_explosion error.tga;;;1;1;1;4;2;0;4;1;0;0;1,1,1;fire;2;smoke;2;scorch;none", "boom",
                   "frame rate"},
        NumberCase{"ExplosionFrameRateNegative",
                   "boom s_explosion error.tga;;;1;1;1;4;2;-16;4;1;0;0;1,1,1;fire;2;smoke;2;scorch;none", "boom",
                   "frame rate"},
        NumberCase{"ExplosionFlipBookLongerThanADay",
                   "boom s_explosion error.tga;;;1;1;1;8;8;0.0001;4;1;0;0;1,1,1;fire;2;smoke;2;scorch;none", "boom",
                   "frame rate"},
        NumberCase{"GibExplosionFrameRateZero",
                   "gibs g_explosion head;error.tga;;;1;1;1;4;2;0;4;1;0;0;1,1,1;fire;2;smoke;2;scorch;none", "gibs",
                   "frame rate"},
        NumberCase{"EmpRadiusInfinite", "pulse emp pulse;2;0.1,0.05,0;1e300;1;none", "pulse", "radius"},
        NumberCase{"TracerDamageInfinite", "tr trasser player;100;1e300;0.5;error.tga;simple.fx;5;;2;none", "tr",
                   "damage"},
        NumberCase{"ChargeTimeInfinite", "charge plazma 1e300;2.0;4;0;simple.fx;error.tga;0.5;2;2;0.25;;none",
                   "charge", "charge time"},
        NumberCase{"ChargeLayerBeyondTheLayers",
                   "charge plazma 1;2.0;4;2147483647;simple.fx;error.tga;0.5;2;2;0.25;;none", "charge",
                   "layer offset"},
        NumberCase{"GibEmissionsFarBelowAFrame", "chunk gib chunk.rdf;1e-9;smoke;2;none", "chunk",
                   "emission interval"},
        NumberCase{"RocketSpeedNotANumber", "shell rocket shell.rdf;player;1e300;5;;puff;0.1;1;0;0;none", "shell",
                   "speed"}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST_F(WeaponsTest, ACountWrittenWithAnExponentIsTheNumberItWrites) {
    // 2e1 reads as 20, giving one spark each.
    ASSERT_TRUE(Load("sp sparks spark;2e1;0.1;10;30;1;0.5;none\n"));
    Fire("sp");
    EXPECT_EQ(Particles("spark").size(), 20u);
}

// Trails of spots a hundredth of a unit apart would come out at some
// fifty thousand.
TEST_F(WeaponsTest, ASplashStopsAtABurstsWorthOfSpots) {
    // Spots 0.01 apart are capped at 10000 rather than the tens of thousands the trail would lay.
    ASSERT_TRUE(Load("splat blood blood;x;100;0.01;0.01;30\n"));
    Fire("splat");
    EXPECT_EQ(Particles("blood").size(), 10000u);
}

// A frame of a hundred seconds (the process stopped) covers two hundred
// thousand puff intervals of the rocket's flight.
TEST_F(WeaponsTest, ARocketsTrailStopsAtABurstsWorthInALongFrame) {
    // The rocket starts with a rise in z; over the single 100 s frame its flight ends, and the
    // puffs it emits stop at the same 10000.
    ASSERT_TRUE(Load("shell rocket shell.rdf;player;10;5;;puff;0.1;1;0.001;0;none\n"));
    Fire("shell", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0.8f));
    Pass(100.0f);
    EXPECT_TRUE(weapons_->GetLiveShots().empty()) << "the flight ended on the ground";
    EXPECT_EQ(Particles("puff").size(), 10000u);
}

// The game's own tables pass every check as they are.
TEST_F(WeaponsTest, TheGamesOwnTablesLoadWithoutALogLine) {
    // Copies the shipped data files from the source tree into the test's data folder.
    for (const char* file : {"weapons.dat", "particles.dat", "spots.dat", "particlesystems.dat", "flames.dat",
                             "effects/particle.fx", "effects/super.fx", "textures/glow.tga"}) {
        WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
    }
    LogCapture log;
    // A fresh particle manager reads the copied tables in place of the fixture's small ones, so
    // the weapons table loads against them.
    particles_ = new CPParticlesManager;
    ASSERT_TRUE(particles_->Begin());
    ASSERT_TRUE(weapons_->Begin());
    // An empty log is the main check, because any refused field would have left a line.
    EXPECT_EQ(log.Lines(), std::vector<std::string>());
    // The shipped sparks weapon yields one prototype, and the shipped flame table yields one
    // flame.
    EXPECT_EQ(weapons_->FindWeapon("sparks")->size(), 1u);
    EXPECT_EQ(particles_->GetFlameCount(), 1u);
}

}  // namespace
