// An explosion pushing and damaging a car on Bullet: however large the push
// factor and size a table gives it, one blast throws the car no faster than
// the most push speed and deals damage within the plain amounts; an
// ordinary blast gives its full push.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "WeaponsFixture.h"
#include "core/CheckedNumber.h"
#include "game/vehicles/CarFixture.h"
#include "game/weapons/PExplosion.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
namespace kit = plat::physics;

constexpr float kMass = 5.0f;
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
        car_ = MakeVehicle("", false, kCarAt, kMass);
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

    void FireBlast(const std::string& table) {
        WriteBytes("data/weapons.dat", Bytes(table));
        ASSERT_TRUE(weapons_->Begin());
        weapons_->Fire("boom", kBlastAt, D3DXVECTOR3(), -1.0f, nullptr);
    }

    float Speed() const { return kit::Length(Body(*car_).GetVelocity()); }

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

    EXPECT_LE(Speed(), CPExplosion::kMostPushSpeed * 1.001f) << "what the blast gave";
    float fastest = Speed();
    for (int step = 0; step < static_cast<int>(3.0f / car_test::kStep); ++step) {
        Steps(1);
        fastest = std::max(fastest, Speed());
    }
    EXPECT_LE(fastest, CPExplosion::kMostPushSpeed * 1.001f) << "tumbling over the ground adds no speed";
    const kit::Vec3 at = Body(*car_).GetPos();
    EXPECT_GT(at.x, kCarAt.x + 1.0f) << "thrown away from the blast";
    EXPECT_LT(std::hypot(at.x - kCarAt.x, at.y - kCarAt.y), 3.0f * CPExplosion::kMostPushSpeed)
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

}  // namespace
