// An explosion pushing and damaging a car on Bullet: however large the push
// factor and size a table gives it, one blast throws the car no faster than
// the most push speed and deals damage within the plain amounts; an
// ordinary blast gives its full push. However many blasts and shots one
// fire makes, the body they push takes no more than one step's push and
// stays on the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "WeaponsFixture.h"
#include "core/Budgets.h"
#include "core/CheckedNumber.h"
#include "game/vehicles/CarFixture.h"
#include "game/weapons/PExplosion.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
namespace kit = plat::physics;

constexpr float kMass = 5.0f;
constexpr auto kBlastPush = static_cast<float>(kMostBlastPushUnitsPerSecond);
const D3DXVECTOR3 kCarAt(0.0f, 0.0f, 1.5f);
// Two units behind the car, at its height.
const D3DXVECTOR3 kBlastAt(-2.0f, 0.0f, 1.5f);

// Push factor, damage factor and size of an explosion of one frame at one a
// second, no sprites, bursts or debris.
std::string Blast(const std::string& push, const std::string& damage, const std::string& size) {
    return "boom s_explosion error.tga;;;0;" + push + ";" + damage + ";1;1;1;" + size +
           ";0;0;0;1,1,1;;0;;0;;none\n";
}

// A car of the game's make on flat ground over Bullet, in a level that
// holds it alone, with the weapons system.
class ExplosionOnBullet : public car_test::CarTest {
protected:
    ExplosionOnBullet() : CarTest(true) {}

    void SetUp() override {
        kit::AnimatedBody* const ground = physics_->GetSimulator().CreateAnimatedBody();
        ground->AddGeometry()->SetBoxSize(2000.0f, 2000.0f, 2.0f);
        ground->UpdateBoundingInfo();
        ground->SetPos({0.0f, 0.0f, -1.0f});
        car_ = MakeVehicle("", false, kCarAt, mass_);
        car_->SetEnemyController(&damage_);
        world_.objects.push_back(car_);
        weapons_ = new CPWeaponsSystem;
        weapons_->SetWorld(&world_);
    }

    void TearDown() override {
        car_->SetEnemyController(nullptr);
        weapons_ = nullptr;
        world_.objects.clear();
        CollectGarbage();
    }

    void FireBlast(const std::string& table) { Fire(table, "boom", kBlastAt, D3DXVECTOR3()); }

    void Fire(const std::string& table, const std::string& weapon, const D3DXVECTOR3& at,
              const D3DXVECTOR3& direction) {
        WriteBytes("data/weapons.dat", Bytes(table));
        ASSERT_TRUE(weapons_->Begin());
        weapons_->Fire(weapon, at, direction, -1.0f, nullptr);
    }

    float Speed() const { return kit::Length(Body(*car_).GetVelocity()); }

    float mass_ = kMass;
    weapons_test::DamageRecorder damage_;
    weapons_test::FakeWorld world_;
    CPRefPtr<CPPlayer> car_;
    CPRefPtr<CPWeaponsSystem> weapons_;
};

// Push 1e6 and size 1e5 would throw the car at some 3e10 units a second and
// deal 1.5e11 damage.
TEST_F(ExplosionOnBullet, AHugeBlastThrowsTheCarNoFasterThanTheMostPushSpeed) {
    FireBlast(Blast("1000000", "1000000", "100000"));
    ASSERT_EQ(damage_.hits.size(), 1u);
    EXPECT_GT(damage_.hits[0].amount, 0.0f);
    EXPECT_LE(damage_.hits[0].amount, static_cast<float>(kMostAmount));

    EXPECT_LE(Speed(), kBlastPush * 1.001f) << "what the blast gave";
    float fastest = Speed();
    for (int step = 0; step < static_cast<int>(3.0f / car_test::kStep); ++step) {
        Steps(1);
        fastest = std::max(fastest, Speed());
    }
    EXPECT_LE(fastest, kBlastPush * 1.001f) << "tumbling over the ground adds no speed";
    const kit::Vec3 at = Body(*car_).GetPos();
    EXPECT_GT(at.x, kCarAt.x + 1.0f) << "thrown away from the blast";
    EXPECT_LT(std::hypot(at.x - kCarAt.x, at.y - kCarAt.y), 3.0f * kBlastPush)
        << "no farther than three seconds at the most push speed";
}

// Push 20 with reach 1.5 x 4 - 2 = 4 left: an impulse of 80 on a car of mass
// 5, and damage 4 x 10.
TEST_F(ExplosionOnBullet, AnOrdinaryBlastGivesItsFullPushAndDamage) {
    FireBlast(Blast("20", "10", "4"));
    EXPECT_NEAR(Body(*car_).GetVelocity().x, 16.0f, 1e-3f);
    ASSERT_EQ(damage_.hits.size(), 1u);
    EXPECT_NEAR(damage_.hits[0].amount, 40.0f, 1e-3f);
}

// The blast of push factor and size 4, firing the debris named, or none.
std::string FanBlast(const std::string& name, const std::string& push, const std::string& debris, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        list += (i == 0 ? "" : ",") + debris;
    }
    return name + " s_explosion error.tga;" + list + ";;0;" + push + ";0;1;1;1;4;0;0;0;1,1,1;;0;;0;;none\n";
}

// "top" fires 32 blasts that each fire 32 more: some thousand blasts at
// once, as many as one fire may launch, over the car's roof.
std::string BlastFan(const std::string& push) {
    return FanBlast("top", push, "mid", 32) + FanBlast("mid", push, "end", 32) + FanBlast("end", push, "", 0);
}

// One fire of a table the loader takes, at a car of the mass resting on
// the ground, with passes of the weapons task for shots in flight.
struct FireCase {
    std::string name;
    float mass;
    std::string table;
    D3DXVECTOR3 at;
    D3DXVECTOR3 direction;
    int weaponPasses;
};

void PrintTo(const FireCase& c, std::ostream* out) { *out << c.name; }

class OneFireOnBullet : public ExplosionOnBullet, public ::testing::WithParamInterface<FireCase> {
protected:
    OneFireOnBullet() { mass_ = GetParam().mass; }
};

// The pushes of a thousand blasts or a shot of a million add up to a
// change of speed far past the ground's reach in one step: the car went
// through it and fell for ever.
TEST_P(OneFireOnBullet, TheCarTakesNoMoreThanOneStepsPushAndStaysOnTheGround) {
    const FireCase& c = GetParam();
    Fire(c.table, "top", c.at, c.direction);
    for (int pass = 0; pass < c.weaponPasses; ++pass) {
        DeltaTime = 0.1f;
        weapons_->Update();
    }
    EXPECT_GT(Speed(), 1.0f) << "the fire reached the car";
    EXPECT_LE(Speed(), kMostPushPerStepUnitsPerSecond * 1.001);
    Steps(static_cast<int>(2.0f / car_test::kStep));
    const kit::Vec3 at = Body(*car_).GetPos();
    ASSERT_TRUE(kit::IsFinite(at));
    EXPECT_GE(at.z, -3.0f) << "below the ground's underside";
    EXPECT_LT(std::hypot(at.x, at.y), 900.0f) << "off the ground";
}

INSTANTIATE_TEST_SUITE_P(
    Fires, OneFireOnBullet,
    ::testing::Values(
        FireCase{"AThousandBlastsOnALightCar", 40.0f, BlastFan("30"), D3DXVECTOR3(0, 0, 2.5f), D3DXVECTOR3(), 0},
        FireCase{"AThousandStrongBlastsOnAHeavyBody", 100000.0f, BlastFan("1000000"), D3DXVECTOR3(0, 0, 2.5f),
                 D3DXVECTOR3(), 0},
        FireCase{"AShotOfAMillionOnALightCar", 40.0f,
                 "top trasser player;100;10;0.5;error.tga;simple.fx;5;;1000000;none\n", D3DXVECTOR3(0, 0, 10),
                 D3DXVECTOR3(0, 0, -1), 1}),
    [](const ::testing::TestParamInfo<FireCase>& info) { return info.param.name; });

}  // namespace
