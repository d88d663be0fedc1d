/*
 * Tests CPPlayer's weapons. It checks how a weapon name maps to a firing kind, how selecting a
 * slot shows its model and flares, how ammunition falls per shot under the fire rate, and where
 * each kind launches its shots. It also covers barrel spin and how the firethrower burns what its
 * flames touch. SetUp loads particle types and the shot list, starts a looping "gamemenu" script
 * whose update commands are counted, and gives the vehicle seven weapon models, each with four
 * flares and a "stvol" child. Arm writes a catalogue record and selects slot 0, Shoot steps
 * UpdateWeapon with the trigger held, and Count and Particles read back what was fired.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/progress/PGameData.h"
#include "game/vehicles/PPlayer.h"
#include "game/weapons/PSimpleShot.h"
#include "game/weapons/WeaponsFixture.h"
#include "scene/QuadParticle.h"
#include "support/ScriptRun.h"

namespace weapons_test {
namespace {

constexpr float kPi = plat::gfxx::D3DX_PI;

// The player's shots as simple shots that stay in the air, so that each
// shot fired can be counted and read back.
constexpr const char* kPlayerShots =
    "trasser11 simple bullet.rdf;player;1;2;x;none\n"
    "trasser12 simple bullet.rdf;player;1;2;x;none\n"
    "trasser13 simple bullet.rdf;player;1;2;x;none\n"
    "srocket1 simple bullet.rdf;player;1;2;x;none\n"
    "rocket1 simple bullet.rdf;player;1;2;x;none\n"
    "plazma simple bullet.rdf;player;1;2;x;none\n"
    "gauss1 simple bullet.rdf;player;1;2;x;none\n";

// A vehicle at the origin facing -y whose weapons stand 1 above it, each
// with its four flares, on the shots of kPlayerShots and the particles
// "gilze" and "firethrower".
class PlayerWeapons : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        WriteBytes("data/particles.dat", Bytes("gilze error.tga simple.fx 1 1 1 0 0 \"\"\n"
                                               "firethrower error.tga simple.fx 1 1 1 0 0 \"\"\n"));
        particles_ = new CPParticlesManager;
        ASSERT_TRUE(particles_->Begin());
        ASSERT_TRUE(Load(kPlayerShots));
        // The script loops on Update, so each update the weapon code sends can be taken and
        // counted by GamemenuUpdates.
        gamemenu_ = StartTestScript("gamemenu", "while true do Update() end");
        scripts_.AddScript(gamemenu_, {});
        vehicle_ = new CPPlayer;
        // "odd" matches no firing kind, so it covers the case where a weapon has no shot to fire.
        for (const char* weapon : {"lgun", "hmgun", "rlauncher", "plasma", "shotgun", "firethrower", "odd"}) {
            CPRefPtr<CPGameObject> model(new CPGameObject(weapon));
            model->SetPosition({0.0f, 0.0f, 1.0f});
            model->SetVisible(false);
            const std::string flare = std::string("flare_") + weapon;
            for (const char* suffix : {"", "_01", "_02", "_03"}) {
                CPRefPtr<CPGameObject> light(new CPGameObject(flare + suffix));
                // Each flare stands 1 along -y, the way the vehicle faces, ahead of its weapon.
                light->SetPosition({0.0f, -1.0f, 0.0f});
                model->AddChild(light);
            }
            model->AddChild(CPRefPtr<CPGameObject>(new CPGameObject("stvol")));
            vehicle_->AddChild(model);
        }
        // Computes the children's world transforms before any shot reads a flare's position.
        vehicle_->UpdateTransform();
        world_.player = vehicle_;
    }

    void TearDown() override {
        vehicle_ = nullptr;
        gamemenu_ = nullptr;
        WeaponsTest::TearDown();
    }

    // The weapon in slot 0 with its catalogue record, selected.
    void Arm(const std::string& weapon, float count, float capacity, float rate, float damage = 7.0f) {
        gameData_.ActiveCar.Weapon1 = weapon;
        // Count, damage, capacity and rate fill the record positions where Arm's parameters place
        // them; the other fields are zero.
        gameData_.WeaponCatalogue.Add({weapon, 100, {count, 0.0f, 0.0f, damage, 0.0f, capacity, rate, 0.0f}, "", 1, ""});
        vehicle_->SetWeaponSlot(0);
        vehicle_->SelectWeapon();
    }

    // Frames of the weapon step with the trigger held.
    void Shoot(int frames, float seconds = 1.0f, const D3DXVECTOR3& aim = {0.0f, -10.0f, 1.0f}) {
        vehicle_->SetFiring(true);
        DeltaTime = seconds;
        for (int i = 0; i < frames; ++i) {
            vehicle_->UpdateWeapon(aim, nullptr);
        }
    }

    size_t Count(const std::string& weapon) const {
        size_t count = 0;
        for (const std::string& name : LiveNames()) {
            count += name == weapon ? 1 : 0;
        }
        return count;
    }

    // TakeCommands drains the script's queue, so each call counts only the commands sent since the
    // last call.
    size_t GamemenuUpdates() const { return scene_test::TakeCommands(*gamemenu_).size(); }

    CPGameData gameData_;
    CPRefPtr<CPLuaScript> gamemenu_;
    CPRefPtr<CPPlayer> vehicle_;
};

struct KindCase {
    const char* name;
    CPPlayer::FiringKind kind;
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class PlayerFiringKind : public testing::TestWithParam<KindCase> {};

// Matching is case-sensitive: "LGUN" and the empty name both give KindNone.
TEST_P(PlayerFiringKind, FollowsTheWeaponName) {
    EXPECT_EQ(CPPlayer::FiringKindOf(GetParam().name), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlayerFiringKind,
    testing::Values(KindCase{"lgun", CPPlayer::KindLightGun}, KindCase{"mgun", CPPlayer::KindLightGun},
                    KindCase{"mgun2x", CPPlayer::KindLightGun}, KindCase{"lgun2x", CPPlayer::KindDoubleLightGun},
                    KindCase{"hmgun", CPPlayer::KindHeavyGun}, KindCase{"ssrlauncher", CPPlayer::KindHomingRocket},
                    KindCase{"rlauncher", CPPlayer::KindRocket}, KindCase{"plasma", CPPlayer::KindPlasma},
                    KindCase{"shotgun", CPPlayer::KindShotgun}, KindCase{"autoshotgun", CPPlayer::KindShotgun},
                    KindCase{"gauss", CPPlayer::KindGauss}, KindCase{"firethrower", CPPlayer::KindFirethrower},
                    KindCase{"LGUN", CPPlayer::KindNone}, KindCase{"", CPPlayer::KindNone}),
    [](const testing::TestParamInfo<KindCase>& info) {
        // Gives the empty name a usable test name and marks the upper-case one.
        return info.param.name[0] == '\0' ? std::string("Empty")
                                          : info.param.name + std::string(info.param.name[0] == 'L' ? "Capitals" : "");
    });

TEST_F(PlayerWeapons, SelectingShowsTheSlotsWeaponWithItsFlaresDark) {
    Arm("lgun", 1, 20, 10);
    const CPRefPtr<CPGameObject>& model = vehicle_->GetWeaponModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetName(), "lgun");
    EXPECT_TRUE(model->IsVisible());
    EXPECT_EQ(vehicle_->GetWeaponRecord().Name, "lgun");
    EXPECT_EQ(vehicle_->GetFiringKind(), CPPlayer::KindLightGun);
    // The current flare starts at 3, so the first shot moves it round to 0, and all four flares
    // start dark.
    EXPECT_EQ(vehicle_->GetCurrentFlare(), 3);
    const char* const flares[] = {"flare_lgun", "flare_lgun_01", "flare_lgun_02", "flare_lgun_03"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(vehicle_->GetFlare(i));
        EXPECT_EQ(vehicle_->GetFlare(i)->GetName(), flares[i]);
        EXPECT_FALSE(vehicle_->GetFlare(i)->IsVisible());
    }
}

// Deselecting hides the model but keeps the weapon name and the aim point from the last
// UpdateWeapon.
TEST_F(PlayerWeapons, NoSlotOnlyHidesTheWeapon) {
    Arm("lgun", 1, 20, 10);
    vehicle_->UpdateWeapon({5, 5, 5}, nullptr);
    vehicle_->SetWeaponSlot(CPPlayer::kNoSlot);
    vehicle_->SelectWeapon();
    EXPECT_FALSE(vehicle_->GetWeaponModel()->IsVisible());
    EXPECT_EQ(vehicle_->GetWeaponName(), "lgun");
    EXPECT_EQ(vehicle_->GetAimPoint(), D3DXVECTOR3(5, 5, 5));
}

// A count of 1 over a capacity of 20 costs 0.05 per shot, and one-second frames always outlast a
// rate of 10. After 19 shots, 32-bit float subtraction leaves 0.04999984, just under one shot's
// cost, so frames 20 to 25 fire nothing and the weapon reports empty. Each shot adds one "gilze"
// particle and one script update.
TEST_F(PlayerWeapons, TwentyShotMagazineRunsDryAfterNineteen) {
    Arm("lgun", 1, 20, 10);
    Shoot(25);
    EXPECT_EQ(Count("trasser11"), 19u);
    EXPECT_EQ(Particles("gilze").size(), 19u);
    EXPECT_NEAR(vehicle_->GetSlotAmmunition(0), 0.04999984f, 1e-8f);
    EXPECT_LT(vehicle_->GetSlotAmmunition(0), 0.05f) << "below one shot's cost in 32-bit floats";
    EXPECT_TRUE(vehicle_->IsWeaponEmpty());
    EXPECT_EQ(GamemenuUpdates(), 19u);
}

TEST_F(PlayerWeapons, ShotsWaitForTheCooldownOfTheFireRate) {
    Arm("lgun", 1, 20, 10);
    // Four frames of 0.05 s give 0.2 s at rate 10, which yields two shots, and ammunition falls 1
    // - 2 x 0.05 = 0.9.
    Shoot(4, 0.05f);
    EXPECT_EQ(Count("trasser11"), 2u);
    EXPECT_FLOAT_EQ(vehicle_->GetSlotAmmunition(0), 0.9f);
}

// Zero capacity or zero rate fires nothing and does not count as empty.
TEST_F(PlayerWeapons, ARecordWithoutCapacityOrRateFiresNothing) {
    Arm("lgun", 1, 0, 10);
    Shoot(3);
    Arm("gauss", 1, 20, 0);
    Shoot(3);
    EXPECT_TRUE(LiveNames().empty());
    EXPECT_FALSE(vehicle_->IsWeaponEmpty());
}

TEST_F(PlayerWeapons, LightGunFiresFromTheLitFlareTowardsTheAim) {
    Arm("lgun", 1, 20, 10, 7.0f);
    // Aiming at (10,0,4) turns the weapon towards +x, so the lit flare, 1 ahead of it, launches
    // from (1,0,1). With no target passed, the shot flies level, and it carries the record's
    // damage of 7.
    Shoot(1, 1.0f, {10.0f, 0.0f, 4.0f});
    EXPECT_EQ(vehicle_->GetCurrentFlare(), 0);
    EXPECT_TRUE(vehicle_->GetFlare(0)->IsVisible());
    const auto shots = Live<CPSimpleShot>();
    ASSERT_EQ(shots.size(), 1u);
    const D3DXVECTOR3& from = shots[0]->GetLaunchPosition();
    EXPECT_NEAR(from.x, 1.0f, 1e-5f) << "the flare 1 ahead of the weapon, turned to +x";
    EXPECT_NEAR(from.y, 0.0f, 1e-5f);
    EXPECT_NEAR(from.z, 1.0f, 1e-5f);
    const D3DXVECTOR3& along = shots[0]->GetLaunchDirection();
    EXPECT_NEAR(along.x, 1.0f, 1e-5f);
    EXPECT_NEAR(along.z, 0.0f, 1e-5f) << "level, without a target";
    EXPECT_EQ(shots[0]->GetDamageOverride(), 7.0f);
}

TEST_F(PlayerWeapons, ShotgunFiresItsCountOfPelletsWithinTheirSpread) {
    // A count of 8 fires eight pellets, costing 8/40 of the slot and leaving 0.8. Each pellet is a
    // unit vector within 0.4 rad of the normalised base (0,-1,-0.2).
    Arm("shotgun", 8, 40, 2);
    Shoot(1);
    EXPECT_EQ(Count("trasser13"), 8u);
    EXPECT_EQ(Particles("gilze").size(), 8u);
    EXPECT_FLOAT_EQ(vehicle_->GetSlotAmmunition(0), 1.0f - 8.0f / 40.0f);
    D3DXVECTOR3 base(0.0f, -1.0f, -0.2f);
    plat::gfxx::D3DXVec3Normalize(&base, &base);
    for (const CPRefPtr<CPSimpleShot>& shot : Live<CPSimpleShot>()) {
        const D3DXVECTOR3& d = shot->GetLaunchDirection();
        EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&d), 1.0f, 1e-5f);
        EXPECT_GE(plat::gfxx::D3DXVec3Dot(&d, &base), std::cos(0.4f) - 1e-5f);
    }
}

struct ElevationCase {
    const char* name;
    float distance;
    float elevation;
    float tolerance;
};

void PrintTo(const ElevationCase& c, std::ostream* out) { *out << c.name; }

class PlayerRocketLauncher : public PlayerWeapons, public testing::WithParamInterface<ElevationCase> {};

// Aims straight along -y at the case's distance and compares the launch direction's z with the
// case's expected value.
TEST_P(PlayerRocketLauncher, FiresAtTheHighAngleForTheDistance) {
    Arm("rlauncher", 1, 10, 1);
    Shoot(1, 1.0f, {0.0f, -GetParam().distance, 1.0f});
    const auto shots = Live<CPSimpleShot>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NEAR(shots[0]->GetLaunchDirection().z, GetParam().elevation, GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerRocketLauncher,
                         testing::Values(ElevationCase{"CloseIsNearlyStraightUp", 0.01f, kPi / 2.0f, 1e-3f},
                                         ElevationCase{"AtFullReach", 289.0f / 9.8f, kPi / 4.0f, 1e-3f},
                                         ElevationCase{"BeyondReach", 100.0f, kPi / 4.0f, 1e-6f}),
                         [](const testing::TestParamInfo<ElevationCase>& info) { return info.param.name; });

TEST_F(PlayerWeapons, PlasmaFiresFromTheLitFlare) {
    Arm("plasma", 1, 10, 1);
    Shoot(1);
    const auto shots = Live<CPSimpleShot>();
    ASSERT_EQ(shots.size(), 1u);
    // With the default aim straight ahead, plasma launches exactly along the facing, (0,-1,0).
    EXPECT_EQ(shots[0]->GetLaunchDirection(), D3DXVECTOR3(0, -1, 0));
}

TEST_F(PlayerWeapons, AnUnknownWeaponTurnsAndFlashesButFiresNothing) {
    Arm("odd", 1, 10, 1);
    Shoot(2);
    EXPECT_TRUE(LiveNames().empty());
    // Two frames move the flare from 3 to 0 and then 1, so the weapon flashes, yet nothing is
    // fired and no ammunition is spent.
    EXPECT_EQ(vehicle_->GetCurrentFlare(), 1);
    EXPECT_EQ(vehicle_->GetSlotAmmunition(0), 1.0f);
}

TEST_F(PlayerWeapons, HeavyGunSpinsItsBarrelWhileFiring) {
    Arm("hmgun", 1, 100, 1);
    Shoot(1, 0.1f);
    // One 0.1 s firing frame spins the barrel to 1.05 rad. Releasing the trigger leaves the angle
    // where it is.
    EXPECT_FLOAT_EQ(vehicle_->GetBarrelAngle(), 1.05f);
    EXPECT_EQ(Count("trasser12"), 1u);
    vehicle_->SetFiring(false);
    vehicle_->UpdateWeapon({}, nullptr);
    EXPECT_FLOAT_EQ(vehicle_->GetBarrelAngle(), 1.05f);
}

TEST_F(PlayerWeapons, FirethrowerBurnsWhatItTouchedForEachIntervalPassed) {
    Arm("firethrower", 1, 100, 1, 3.0f);
    vehicle_->SetFiring(false);
    const CPRefPtr<CPGameObject> crate = LevelObject("crate", {0, -3, 0}, 0.5f, false);
    DamageRecorder recorder;
    crate->SetEnemyController(&recorder);
    crate->SetFlameType(0);
    vehicle_->AddToBurnSet(crate);
    vehicle_->SetBurnTimer(0.0f);
    // Starting from a zero burn timer, one 0.45 s step deals three hits of the record's damage of
    // 3, marks the crate burning with flame type -1, leaves 0.15 on the timer, and empties the
    // burn set.
    DeltaTime = 0.45f;
    vehicle_->UpdateWeapon({}, nullptr);
    EXPECT_EQ(recorder.hits.size(), 3u);
    EXPECT_EQ(recorder.hits[0].amount, 3.0f);
    EXPECT_EQ(crate->GetFlameType(), -1) << "set burning";
    EXPECT_FLOAT_EQ(vehicle_->GetBurnTimer(), 0.15f);
    EXPECT_TRUE(vehicle_->GetBurnSet().empty());
    // Detaches the recorder before it, a local, goes out of scope while the crate lives on.
    crate->SetEnemyController(nullptr);
}

TEST_F(PlayerWeapons, FlamesAreParticlesThatSetWhatTheyTouchBurning) {
    Arm("firethrower", 1, 100, 1);
    Shoot(1);
    const std::vector<QuadParticle> flames = Particles("firethrower");
    ASSERT_EQ(flames.size(), 1u);
    QuadParticle flame = flames[0];
    // A flame lives 0.8 to 1.1 s, moves at speed 14 and tests hits through FlameHitTest.
    EXPECT_GE(flame.life, 0.8f);
    EXPECT_LE(flame.life, 1.1f);
    EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&flame.velocity), 14.0f, 1e-3f);
    EXPECT_EQ(flame.callback, &CPPlayer::FlameHitTest);

    const CPRefPtr<CPGameObject> crate = LevelObject("crate", {0, -5, 1}, 0.5f, false);
    // The crate lies at (0,-5,1) with radius 0.5. A flame of size 0.5 at (0,-3,1), 2 away, misses
    // and keeps its age below 1. At (0,-4.8,1), 0.2 away, it hits: the crate joins the burn set
    // and the flame's age is set to 1000.
    flame.position = {0.0f, -3.0f, 1.0f};
    flame.size = 0.5f;
    flame.callback(flame.callbackObject.Get(), flame);
    EXPECT_TRUE(vehicle_->GetBurnSet().empty());
    EXPECT_LT(flame.age, 1.0f);
    flame.position = {0.0f, -4.8f, 1.0f};
    flame.callback(flame.callbackObject.Get(), flame);
    ASSERT_EQ(vehicle_->GetBurnSet().size(), 1u);
    EXPECT_EQ(vehicle_->GetBurnSet()[0], crate);
    EXPECT_EQ(flame.age, 1000.0f);
    // A repeat hit on the same crate adds no second entry to the burn set.
    flame.callback(flame.callbackObject.Get(), flame);
    EXPECT_EQ(vehicle_->GetBurnSet().size(), 1u) << "once";
}

}  // namespace
}  // namespace weapons_test
