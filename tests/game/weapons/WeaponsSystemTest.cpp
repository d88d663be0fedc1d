/*
 * Tests the weapons system: how a type name chooses the shot class, how a table loads into
 * per-name pools, and how shots are cloned, launched, pooled and relaunched. It also checks that
 * shots fired during a pass run in that same pass, and that lines which would hang or recurse are
 * refused, while long chains of launches are stopped. Each pool's front entry is the prototype
 * made from the table. Fire launches the back entry when the pool holds more than one, otherwise
 * it clones the prototype; a finished shot is pushed back onto its pool.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "game/weapons/PBloodSplash.h"
#include "game/weapons/PBonus.h"
#include "game/weapons/PEmp.h"
#include "game/weapons/PExplosion.h"
#include "game/weapons/PMine.h"
#include "game/weapons/PRocket.h"
#include "game/weapons/PSRocket.h"
#include "game/weapons/PSimpleShot.h"
#include "game/weapons/PSparks.h"
#include "scene/ModelFixture.h"
#include "support/LogCapture.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using weapons_test::WeaponsTest;

// Enough items for every type: a flip-book of one frame, a trail interval
// of 1, a largest spot size of 1.
constexpr const char* kAnyParameters = "error.tga;;;1;1;1;1;1;1;1;0;0;0;1,1,1;fire;0;smoke;0;scorch;none";

// A type name for CreateShot and a check the shot it makes must pass.
struct TypeCase {
    std::string name;
    std::string type;
    // The class made, or null for no shot.
    bool (*isExpected)(const CPShot*);
};

void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.name; }

// True when the shot is a Shot or derives from one.
template <class Shot>
bool Is(const CPShot* shot) {
    return dynamic_cast<const Shot*>(shot) != nullptr;
}

// s_explosion and s_explosion1 both make a CPExplosion, told apart by the variant number.
template <uint8_t Variant>
bool IsExplosion(const CPShot* shot) {
    const auto* explosion = dynamic_cast<const CPExplosion*>(shot);
    return explosion != nullptr && explosion->GetVariant() == Variant;
}

class ShotTypeTest : public WeaponsTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ShotTypeTest, TypeNameChoosesTheClass) {
    const TypeCase& c = GetParam();
    // One parameter line serves every type, since it holds enough items for each.
    const CPRefPtr<CPShot> shot = weapons_->CreateShot("w", c.type, kAnyParameters);
    if (c.isExpected == nullptr) {
        EXPECT_FALSE(shot);
        return;
    }
    ASSERT_TRUE(shot);
    EXPECT_TRUE(c.isExpected(shot.Get()));
    EXPECT_EQ(shot->GetWeaponName(), "w");
    // Every shot class reports this same type name.
    EXPECT_STREQ(shot->GetTypeName(), "CPGameObject - CPShot");
}

// "Simple", "cannon" and an empty name make no shot, so type matching is exact and case-sensitive,
// while blood, oil and alien share one class.
INSTANTIATE_TEST_SUITE_P(Factory, ShotTypeTest,
                         ::testing::Values(TypeCase{"Simple", "simple", Is<CPSimpleShot>},
                                           TypeCase{"Explosion", "s_explosion", IsExplosion<0>},
                                           TypeCase{"QuietExplosion", "s_explosion1", IsExplosion<1>},
                                           TypeCase{"Rocket", "rocket", Is<CPRocket>},
                                           TypeCase{"HomingRocket", "s_rocket", Is<CPSRocket>},
                                           TypeCase{"Sparks", "sparks", Is<CPSparks>},
                                           TypeCase{"Blood", "blood", Is<CPBloodSplash>},
                                           TypeCase{"Oil", "oil", Is<CPBloodSplash>},
                                           TypeCase{"Alien", "alien", Is<CPBloodSplash>},
                                           TypeCase{"Mine", "mine", Is<CPMine>},
                                           TypeCase{"Pulse", "emp", Is<CPEmp>},
                                           TypeCase{"Bonus", "bonus", Is<CPBonus>},
                                           TypeCase{"CaseMatters", "Simple", nullptr},
                                           TypeCase{"UnknownType", "cannon", nullptr},
                                           TypeCase{"EmptyType", "", nullptr}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

// A sparks weapon whose shot finishes within one pass of 0.01 s, which the pooling tests rely on.
constexpr const char* kSparks = "sparks sparks spark;0;0.1;10;0;1;0.5;none\n";

TEST_F(WeaponsTest, MissingTableKeepsTheTaskFromStarting) {
    LogCapture log;
    // Without a data/weapons.dat, Begin fails and logs the file name, and later fires do nothing.
    EXPECT_FALSE(weapons_->Begin());
    EXPECT_FALSE(weapons_->IsRunning());
    EXPECT_TRUE(log.Contains("weapons.dat"));
    Fire("sparks");
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
}

TEST_F(WeaponsTest, TableMakesOnePrototypePerLineAndRuns) {
    // Three lines: the sparks weapon, a simple gun with a model, and a weapon of an unknown type.
    ASSERT_TRUE(Load(std::string(kSparks) + "gun simple bullet.rdf;player;1;2;x;none\nodd cannon a\n"));
    EXPECT_TRUE(weapons_->IsRunning());
    EXPECT_EQ(weapons_->GetKind(), CPTask::KindLevel);
    ASSERT_NE(weapons_->FindWeapon("gun"), nullptr);
    EXPECT_EQ(weapons_->FindWeapon("gun")->size(), 1u);
    ASSERT_NE(weapons_->FindWeapon("odd"), nullptr) << "an unknown type still names a weapon";
    EXPECT_TRUE(weapons_->FindWeapon("odd")->empty());
    // Only the simple gun loads a model, at layer 20.
    EXPECT_EQ(models_.loaded, std::vector<std::string>{"bullet.rdf@20"});
}

TEST_F(WeaponsTest, FirstFireClonesThePrototypeAndAFinishedShotIsLaunchedAgain) {
    ASSERT_TRUE(Load(kSparks));
    // The front of the pool is the prototype from the table, and it is never launched itself.
    const CPRefPtr<CPShot> prototype = weapons_->FindWeapon("sparks")->front();
    Fire("sparks");
    const CPRefPtr<CPShot> first = weapons_->GetLiveShots().front();
    EXPECT_NE(first, prototype);
    Pass(0.01f);
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    // The finished shot is pushed onto the back of its pool, behind the prototype.
    EXPECT_EQ(weapons_->FindWeapon("sparks")->back(), first);
    Fire("sparks");
    EXPECT_EQ(weapons_->GetLiveShots().front(), first);
    EXPECT_EQ(weapons_->FindWeapon("sparks")->size(), 1u) << "the prototype stays, the pooled shot leaves";
}

TEST_F(WeaponsTest, ShotsFinishedInOrderRelaunchLastFirst) {
    ASSERT_TRUE(Load(kSparks));
    for (int i = 0; i < 3; ++i) {
        Fire("sparks");
    }
    const std::vector<CPRefPtr<CPShot>> fired(weapons_->GetLiveShots().begin(), weapons_->GetLiveShots().end());
    Pass(0.01f);
    for (int i = 0; i < 3; ++i) {
        Fire("sparks");
    }
    const std::vector<CPRefPtr<CPShot>> relaunched(weapons_->GetLiveShots().begin(),
                                                   weapons_->GetLiveShots().end());
    // Shots finish in live order and are pushed in that order, then taken from the back, so the
    // last one pushed is launched first.
    EXPECT_EQ(relaunched, (std::vector<CPRefPtr<CPShot>>{fired[2], fired[1], fired[0]}));
}

TEST_F(WeaponsTest, FireOfAnUnknownNameDoesNothing) {
    ASSERT_TRUE(Load(kSparks));
    Fire("nothing");
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    ASSERT_NE(weapons_->FindWeapon("nothing"), nullptr);
    // After Fire, the unknown name has an entry, and it is empty.
    EXPECT_TRUE(weapons_->FindWeapon("nothing")->empty());
}

TEST_F(WeaponsTest, SecondLineOfANameCountsAsAPooledShot) {
    ASSERT_TRUE(Load(std::string(kSparks) + kSparks));
    const std::vector<CPRefPtr<CPShot>> prototypes = *weapons_->FindWeapon("sparks");
    ASSERT_EQ(prototypes.size(), 2u);
    Fire("sparks");
    // With two entries, the back one is launched as it is; the next fire finds only the prototype
    // and clones it.
    EXPECT_EQ(weapons_->GetLiveShots().front(), prototypes[1]);
    Fire("sparks");
    EXPECT_NE(weapons_->GetLiveShots().back(), prototypes[0]) << "the first is cloned, never launched";
}

TEST_F(WeaponsTest, UnusableParametersMakeNoPrototype) {
    LogCapture log;
    // Only one item differs from the explosion used elsewhere: 0 stands where 4 does. Load still
    // succeeds, and the log names the weapon.
    ASSERT_TRUE(Load("boom s_explosion error.tga;;;1;1;1;0;2;16;4;1;0;0;1,1,1;fire;0;smoke;0;scorch;none\n"));
    EXPECT_TRUE(weapons_->FindWeapon("boom")->empty());
    EXPECT_TRUE(log.Contains("boom"));
    Fire("boom");
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
}

// A rocket fired straight along the ground bursts in its first pass; the
// explosion it fires runs later in the same pass, one fired after the pass
// waits for the next.
TEST_F(WeaponsTest, ShotsFiredDuringThePassRunInThatPass) {
    ASSERT_TRUE(Load("shell rocket shell.rdf;player;10;5;boom;puff;0.1;1;1;0;none\n"
                     "boom s_explosion error.tga;;;1;1;1;4;2;16;4;1;0;0;1,1,1;fire;0;smoke;0;scorch;none\n"));
    // The rocket is fired along the ground from height 0 and bursts in the first pass. Its
    // explosion is stepped later in that same pass, so it is already on frame 1.
    Fire("shell", D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0));
    Pass(0.1f);
    ASSERT_EQ(LiveNames(), std::vector<std::string>{"boom"});
    EXPECT_EQ(Live<CPExplosion>()[0]->GetCurrentFrame(), 1);

    Fire("boom");
    ASSERT_EQ(Live<CPExplosion>().size(), 2u);
    // An explosion fired after the pass has not been stepped yet.
    EXPECT_EQ(Live<CPExplosion>()[1]->GetCurrentFrame(), 0);
}

TEST_F(WeaponsTest, ClearShotsDropsLiveShotsAndKeepsPools) {
    ASSERT_TRUE(Load(std::string(kSparks) + "gun simple bullet.rdf;player;1;2;x;none\n"));
    Fire("sparks");
    Pass(0.01f);
    Fire("gun");
    Fire("gun");
    // At this point the sparks shot has finished and been pooled, and two gun shots are live.
    const std::vector<CPRefPtr<CPShot>> dropped(weapons_->GetLiveShots().begin(), weapons_->GetLiveShots().end());
    weapons_->ClearShots();
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    // Cleared shots are not pooled, so the gun pool keeps only its prototype, while the sparks
    // shot that finished earlier stays pooled beside its prototype.
    EXPECT_EQ(weapons_->FindWeapon("gun")->size(), 1u) << "dropped shots are not pooled";
    EXPECT_EQ(weapons_->FindWeapon("sparks")->size(), 2u);
    Fire("gun");
    // The next gun shot is a fresh clone, neither of the dropped ones.
    EXPECT_NE(weapons_->GetLiveShots().front(), dropped[0]);
    EXPECT_NE(weapons_->GetLiveShots().front(), dropped[1]);
}

TEST_F(WeaponsTest, WithoutAModelLoaderShotsTakeTheMeshLibrarysModelsAndKeepTheirName) {
    CPAnimationRegistry registry;
    CPMeshLibrary library;
    WriteBytes("data/meshes/bullet.msh", meshwriter::MeshWriter::PlainFile({scene_test::PlainTriangle("bullet")}));
    WriteBytes("data/meshes/bullet.rdf", Bytes("mesh = bullet.msh\n"));
    // With no loader set, the gun's model is read from bullet.rdf, which names the one-triangle
    // bullet.msh written above.
    weapons_->SetModelLoader(nullptr);
    ASSERT_TRUE(Load("gun simple bullet.rdf;player;1;2;x;none\n"));
    Fire("gun");
    const CPRefPtr<CPShot> shot = weapons_->GetLiveShots().front();
    EXPECT_TRUE(shot->GetRenderable()->GetMaterial()) << "the model's part, not the shot's own empty one";
    EXPECT_STREQ(shot->GetTypeName(), "CPGameObject - CPShot");
}

TEST_F(WeaponsTest, TheInstanceIsPublishedForItsLifetime) {
    // The system is published once it exists, and withdrawn once it has been released and
    // collected.
    EXPECT_EQ(GetWeaponsSystem(), weapons_.Get());
    EXPECT_STREQ(weapons_->GetTypeName(), "CPWeaponsSystem");
    weapons_ = nullptr;
    CollectGarbage();
    EXPECT_EQ(GetWeaponsSystem(), nullptr);
}

// Lines that would make firing hang or recurse without end: the weapons
// named are refused when the table loads, each with a log line, and firing
// every weapon of the table afterwards ends.
struct RefusalCase {
    std::string name;
    std::string table;
    std::vector<std::string> refused;
    std::vector<std::string> kept;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class WeaponRefusalTest : public WeaponsTest, public ::testing::WithParamInterface<RefusalCase> {};

constexpr const char* kBoomItems = ";;1;1;1;1;1;16;4;1;0;0;1,1,1;fire;0;smoke;0;scorch;none\n";

// Puts the debris list in the second item of an explosion line; kBoomItems fixes the rest.
std::string Explosion(const std::string& name, const std::string& debris) {
    return name + " s_explosion error.tga;" + debris + kBoomItems;
}

TEST_P(WeaponRefusalTest, RefusedWhenTheTableLoads) {
    const RefusalCase& c = GetParam();
    LogCapture log;
    // Loading succeeds, because refusal happens per weapon.
    ASSERT_TRUE(Load(c.table));
    for (const std::string& weapon : c.refused) {
        ASSERT_NE(weapons_->FindWeapon(weapon), nullptr) << weapon;
        EXPECT_TRUE(weapons_->FindWeapon(weapon)->empty()) << weapon;
        // The log must name each refused weapon in quotes.
        EXPECT_TRUE(log.Contains("\"" + weapon + "\"")) << weapon;
    }
    for (const std::string& weapon : c.kept) {
        ASSERT_NE(weapons_->FindWeapon(weapon), nullptr) << weapon;
        EXPECT_EQ(weapons_->FindWeapon(weapon)->size(), 1u) << weapon;
    }
    for (const std::string& weapon : c.refused) {
        Fire(weapon, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    }
    for (const std::string& weapon : c.kept) {
        Fire(weapon, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    }
    // Refused and kept weapons alike are fired, then 30 passes of 0.1 s run; the test only has to
    // return for all that firing to have ended.
    for (int pass = 0; pass < 30; ++pass) {
        Pass(0.1f);
    }
}

// Each rocket case pairs a trail interval of 1e-9, which is refused, with one of 0, which is kept;
// the splash case pairs a 1e-9 line with a line of zeros, which is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, WeaponRefusalTest,
    ::testing::Values(
        RefusalCase{"ExplosionWhoseDebrisIsItself", Explosion("boom", "spark,boom") + kSparks, {"boom"}, {"sparks"}},
        RefusalCase{"BonusWhoseAppearWeaponIsItself", "gift bonus crate;gift;;;1;money;none\n", {"gift"}, {}},
        RefusalCase{"BonusWhosePickupEndsInItself",
                    "gift bonus crate;;;pop;1;money;none\n" + Explosion("pop", "gift"), {"gift", "pop"}, {}},
        RefusalCase{"CycleThroughARocketAnExplosionAndAMine",
                    "shell rocket shell.rdf;player;10;5;boom;puff;0.1;1;1;0;none\n" + Explosion("boom", "mine") +
                        "mine mine shell;1;timer;none\nlead rocket shell.rdf;player;10;5;boom;puff;0.1;1;1;0;none\n",
                    {"shell", "boom", "mine"},
                    {"lead"}},
        RefusalCase{"RocketTrailIntervalTooShortToAdvance",
                    "shell rocket shell.rdf;player;10;5;;puff;0.1;1;1e-9;0;none\n"
                    "plain rocket shell.rdf;player;10;5;;puff;0.1;1;0;0;none\n",
                    {"shell"},
                    {"plain"}},
        RefusalCase{"HomingTrailIntervalTooShortToAdvance",
                    "seeker s_rocket shell.rdf;player;10;5;;puff;0.1;1;1e-9;0;none\n", {"seeker"}, {}},
        RefusalCase{"SplashTooSmallToAdvance",
                    "splat blood blood;x;3;0;1e-9;30\ndry blood blood;x;0;0;0;30\n", {"splat"}, {"dry"}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// Launches that fire in turn, twenty bonuses each appearing with the next:
// the chain stops at a fixed depth with one log line.
TEST_F(WeaponsTest, ALongChainOfLaunchEffectsStopsAtAFixedDepth) {
    std::string table;
    for (int i = 0; i < 20; ++i) {
        // Each giftN bonus names giftN+1 as the weapon that appears with it, so firing gift0
        // launches down the chain.
        table += "gift" + std::to_string(i) + " bonus crate;gift" + std::to_string(i + 1) + ";;;1;money;none\n";
    }
    LogCapture log;
    ASSERT_TRUE(Load(table));
    Fire("gift0");
    // Sixteen launches, gift0 to gift15, get through; the seventeenth, gift16, is logged as not
    // fired.
    EXPECT_EQ(weapons_->GetLiveShots().size(), 16u);
    EXPECT_TRUE(log.Contains("\"gift16\" not fired"));
}

// An explosion throwing four explosions as debris, each throwing four, six
// deep: the fire stops after a fixed number of launches.
TEST_F(WeaponsTest, DebrisFanningOutStopsAtAFixedNumberOfLaunches) {
    std::string table;
    for (int i = 0; i < 6; ++i) {
        const std::string next = "boom" + std::to_string(i + 1);
        // Each boomN throws four boomN+1 as debris, for boom0 to boom5.
        table += Explosion("boom" + std::to_string(i), next + "," + next + "," + next + "," + next);
    }
    LogCapture log;
    ASSERT_TRUE(Load(table));
    Fire("boom0");
    // The whole tree would be 1 + 4 + 16 + 64 + 256 + 1024 = 1365 launches, but firing stops with
    // 1024 live shots and a "not fired" log line.
    EXPECT_EQ(weapons_->GetLiveShots().size(), 1024u);
    EXPECT_TRUE(log.Contains("not fired"));
}

}  // namespace
