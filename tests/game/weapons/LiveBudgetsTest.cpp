// Counts that multiply: debris fanning out into bursts, bursts fired pass
// after pass, particles that live a day, shots that never end. What lives at
// once stops at the particle manager's and the weapons system's budgets, what
// ends gives its room back, and a refusal episode leaves one log line however
// many passes it lasts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "core/Budgets.h"
#include "support/LogCapture.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using weapons_test::WeaponsTest;

// A full burst of sparks that live the longest time a table allows.
constexpr const char* kDaySparks = "sp sparks spark;10000;0.1;10;30;1;86400;none\n";

// An explosion of one frame that stands for a second, throwing the debris,
// with the burst counts.
std::string Explosion(const std::string& name, const std::string& debris, int bursts = 0) {
    return name + " s_explosion error.tga;" + debris + ";;1;0;0;1;1;1;4;1;0;0;1,1,1;fire;" + std::to_string(bursts) +
           ";smoke;" + std::to_string(bursts) + ";;none\n";
}

// The weapon named count times, as a debris list.
std::string Times(const std::string& weapon, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += (i == 0 ? "" : ",") + weapon;
    }
    return list;
}

size_t CountLines(const LogCapture& log, const std::string& part) {
    size_t count = 0;
    for (const std::string& line : log.Lines()) {
        count += line.find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

class LiveBudgetTest : public WeaponsTest {
protected:
    // One pass of the game: the fires a script makes, the weapons task, then
    // the particle manager.
    void GamePass(const std::string& weapon, int fires) {
        for (int i = 0; i < fires; ++i) {
            Fire(weapon, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
        }
        Pass(1.0f / 60.0f);
        particles_->Update();
    }

    size_t LiveParticles() const {
        size_t live = 0;
        for (const char* name : {"spark", "puff", "fire", "smoke", "scorch", "blood"}) {
            live += particles_->FindDefinition(name)->GetParticleCount();
        }
        return live;
    }
};

struct ParticleCase {
    std::string name;
    std::string table;
    std::string weapon;
    int passes;
    int firesPerPass;
};

void PrintTo(const ParticleCase& c, std::ostream* out) { *out << c.name; }

class ParticleBudgetTest : public LiveBudgetTest, public ::testing::WithParamInterface<ParticleCase> {};

TEST_P(ParticleBudgetTest, LiveParticlesStopAtTheBudgetWithOneLogLine) {
    const ParticleCase& c = GetParam();
    ASSERT_TRUE(Load(c.table));
    LogCapture log;
    for (int pass = 0; pass < c.passes; ++pass) {
        GamePass(c.weapon, c.firesPerPass);
    }
    EXPECT_EQ(LiveParticles(), static_cast<size_t>(kMostLiveParticles));
    EXPECT_EQ(CountLines(log, "not spawned"), 1u) << "one line for the whole episode";
}

INSTANTIATE_TEST_SUITE_P(
    Launches, ParticleBudgetTest,
    ::testing::Values(ParticleCase{"DebrisFanningOutIntoSparkBursts", Explosion("fan", Times("sp", 25)) + kDaySparks,
                                   "fan", 1, 1},
                      ParticleCase{"SparkBurstsFiredEveryPass", kDaySparks, "sp", 25, 1},
                      ParticleCase{"ExplosionBurstsFannedOut",
                                   Explosion("fan", Times("boom", 12)) + Explosion("boom", "", 10000), "fan", 1, 1},
                      ParticleCase{"SplashesFiredEveryPass", "splat blood blood;x;100;0.01;0.01;30\n", "splat", 25, 1}),
    [](const ::testing::TestParamInfo<ParticleCase>& info) { return info.param.name; });

// Particles that die make room again; the next time the budget fills is a
// new episode with a line of its own.
TEST_F(LiveBudgetTest, ParticlesRefusedAgainAfterTheBudgetFreedUpLogAgain) {
    ASSERT_TRUE(Load("sp sparks spark;10000;0.1;10;30;1;0.5;none\n"));
    LogCapture log;
    GamePass("sp", 21);
    EXPECT_EQ(LiveParticles(), static_cast<size_t>(kMostLiveParticles));
    for (int pass = 0; pass < 3; ++pass) {
        Pass(0.5f);
        particles_->Update();
    }
    ASSERT_EQ(LiveParticles(), 0u);
    GamePass("sp", 1);
    EXPECT_EQ(LiveParticles(), 10000u);
    EXPECT_EQ(CountLines(log, "not spawned"), 1u);

    GamePass("sp", 21);
    EXPECT_EQ(LiveParticles(), static_cast<size_t>(kMostLiveParticles));
    EXPECT_EQ(CountLines(log, "not spawned"), 2u);
}

// Simple shots stay until the level stops; a script firing a thousand
// every pass fills the budget, each a bare shot of one object, and the
// level's stop empties it.
TEST_F(LiveBudgetTest, LiveShotsStopAtTheBudgetWithOneLogLine) {
    ASSERT_TRUE(Load("chip simple bullet.rdf;player;0;0;x;none\n"));
    LogCapture log;
    for (int pass = 0; pass < 9; ++pass) {
        GamePass("chip", 1000);
    }
    EXPECT_EQ(weapons_->GetLiveShots().size(), static_cast<size_t>(kMostLiveShotObjects));
    EXPECT_EQ(CountLines(log, "not fired: the live shots"), 1u) << "one line for the whole episode";

    weapons_->ClearShots();
    GamePass("chip", 1);
    EXPECT_EQ(weapons_->GetLiveShots().size(), 1u);
}

// Explosions of 98 sprites and a glow, a hundred of them fanned out every
// pass: the live shots stop where the objects they carry fill the budget.
TEST_F(LiveBudgetTest, ShotsCountWithTheObjectsTheyCarry) {
    const std::string heavy =
        "big s_explosion error.tga;;;1;0;0;1;1;1;4;98;0;0;1,1,1;fire;0;smoke;0;;none\n";
    ASSERT_TRUE(Load(Explosion("fan", Times("big", 100)) + heavy));
    LogCapture log;
    for (int pass = 0; pass < 3; ++pass) {
        GamePass("fan", 1);
    }
    size_t objects = 0;
    std::vector<const CPGameObject*> pending;
    for (const CPRefPtr<CPShot>& shot : weapons_->GetLiveShots()) {
        pending.push_back(shot.Get());
    }
    while (!pending.empty()) {
        const CPGameObject* const object = pending.back();
        pending.pop_back();
        ++objects;
        for (const CPRefPtr<CPGameObject>& child : object->GetChildren()) {
            pending.push_back(child.Get());
        }
    }
    EXPECT_LE(objects, static_cast<size_t>(kMostLiveShotObjects));
    EXPECT_GT(objects + 100, static_cast<size_t>(kMostLiveShotObjects)) << "filled to within a shot";
    EXPECT_EQ(CountLines(log, "not fired: the live shots"), 1u);
}

// A budget held full, the room that ends taken again by a gun firing every
// fifth pass: one line for the whole stretch, and the gun still fires into
// the room its own shots or sparks leave as they end.
struct HeldFullCase {
    std::string name;
    std::string table;
    // Fired in the first pass, before the gun, to fill most of the budget.
    std::string filler;
    int fillerFires;
    std::string gun;
    int gunFires;
    bool particles;
};

void PrintTo(const HeldFullCase& c, std::ostream* out) { *out << c.name; }

class HeldFullTest : public LiveBudgetTest, public ::testing::WithParamInterface<HeldFullCase> {
protected:
    size_t Live(const HeldFullCase& c) const {
        return c.particles ? LiveParticles() : weapons_->GetLiveShots().size();
    }
};

TEST_P(HeldFullTest, OneLineWhileAGunFiresEveryFifthPass) {
    const HeldFullCase& c = GetParam();
    ASSERT_TRUE(Load(c.table));
    LogCapture log;
    for (int i = 0; i < c.fillerFires; ++i) {
        Fire(c.filler, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    }
    for (int pass = 0; pass < 180; ++pass) {
        GamePass(c.gun, pass % 5 == 0 ? c.gunFires : 0);
    }
    for (int i = 0; i < c.gunFires; ++i) {
        Fire(c.gun, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    }
    EXPECT_EQ(Live(c), static_cast<size_t>(c.particles ? kMostLiveParticles : kMostLiveShotObjects))
        << "the gun fills the room that ended";
    EXPECT_EQ(CountLines(log, c.particles ? "not spawned" : "not fired: the live shots"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, HeldFullTest,
    ::testing::Values(HeldFullCase{"ParticlesOfADayAndSparksOfHalfASecond",
                                   "day sparks puff;10000;0.1;10;30;1;86400;none\n"
                                   "gun sparks spark;10000;0.1;10;30;1;0.5;none\n",
                                   "day", 19, "gun", 1, true},
                      HeldFullCase{"ShotsThatStayAndShotsOfOnePass",
                                   "chip simple bullet.rdf;player;0;0;x;none\n"
                                   "gun sparks spark;0;0.1;10;0;1;0.5;none\n",
                                   "chip", 8000, "gun", 500, false}),
    [](const ::testing::TestParamInfo<HeldFullCase>& info) { return info.param.name; });

// Bare shots that end in the pass after their fire, a thousand a pass: far
// more are fired over ten passes than may live at once, and every one flies.
TEST_F(LiveBudgetTest, ShotsThatEndGiveTheirRoomBack) {
    ASSERT_TRUE(Load("pop sparks spark;0;0.1;10;0;1;0.5;none\n"));
    LogCapture log;
    for (int pass = 0; pass < 10; ++pass) {
        for (int i = 0; i < 1000; ++i) {
            Fire("pop");
        }
        ASSERT_EQ(weapons_->GetLiveShots().size(), 1000u) << "in pass " << pass;
        Pass(1.0f / 60.0f);
    }
    EXPECT_EQ(CountLines(log, "not fired"), 0u);
}

// Two weapons whose fires fan out past the launch caps, fired in turn every
// pass for three seconds: each is named once. The explosions end in two
// passes, so the live shots never fill their budget.
TEST_F(LiveBudgetTest, LaunchCapsNameEachWeaponOnce) {
    std::string table = Explosion("left", "boom1,boom1,boom1,boom1") + Explosion("right", "boom1,boom1,boom1,boom1");
    for (int i = 1; i < 6; ++i) {
        const std::string next = "boom" + std::to_string(i + 1);
        table += Explosion("boom" + std::to_string(i), next + "," + next + "," + next + "," + next);
    }
    ASSERT_TRUE(Load(table));
    LogCapture log;
    for (int pass = 0; pass < 180; ++pass) {
        Fire(pass % 2 == 0 ? "left" : "right");
        Pass(2.0f);
        ASSERT_EQ(weapons_->GetLiveShots().size(), static_cast<size_t>(kMostLaunchesPerFire)) << "in pass " << pass;
    }
    ASSERT_EQ(CountLines(log, "the live shots"), 0u);
    EXPECT_EQ(CountLines(log, "not fired"), 2u);
    EXPECT_EQ(CountLines(log, "\"left\""), 1u);
    EXPECT_EQ(CountLines(log, "\"right\""), 1u);
}

}  // namespace
