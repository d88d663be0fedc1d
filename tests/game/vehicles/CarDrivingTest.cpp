#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/vehicles/CarFixture.h"
#include "platform/physics/AnimatedBody.h"

namespace car_test {
namespace {

constexpr float kMass = 5.0f;
constexpr float kGravity = 9.8f;
// The share of the speed the game's damping takes away each second of
// physics steps.
const float kDragRate = -std::log(1.0f - CPPhysicData::kLinearDamping) / kStep;
// Wheels 1.5 ahead of and behind the centre; springs 140 in front, 150 behind.
constexpr float kWheelbase = 3.0f;
constexpr float kSpringTotal = 2.0f * 140.0f + 2.0f * 150.0f;

// A car of the default parameters on flat ground over Bullet, damped as
// the game damps every body.
class CarOnBullet : public CarTest {
protected:
    CarOnBullet() : CarTest(true) {}

    void SetUp() override {
        kit::AnimatedBody* const ground = physics_->GetSimulator().CreateAnimatedBody();
        ground->AddGeometry()->SetBoxSize(2000.0f, 2000.0f, 2.0f);
        ground->UpdateBoundingInfo();
        ground->SetPos({0.0f, 0.0f, -1.0f});
        car_ = MakeVehicle("", false, {0.0f, 0.0f, 1.5f}, kMass);
    }

    // Steps of the given drive; true once the speed reached the goal.
    bool Drive(float seconds, float throttle, float steering, float goal = -1.0f) {
        const int steps = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < steps; ++i) {
            Car(*car_).SetDrive(throttle, steering);
            physics_->GetSimulator().Advance(kStep, 1);
            if (goal >= 0.0f && Speed() >= goal) {
                return true;
            }
        }
        return false;
    }

    // Seconds from rest to the speed, or -1 when not within ten seconds.
    float TimeTo(float speed, float throttle) {
        for (int i = 0; i < 1500; ++i) {
            if (Drive(kStep, throttle, 0.0f, speed)) {
                return static_cast<float>(i + 1) * kStep;
            }
        }
        return -1.0f;
    }

    float Speed() const { return kit::Length(Body(*car_).GetVelocity()); }
    kit::Vec3 Position() const { return Body(*car_).GetPos(); }

    CPRefPtr<CPPlayer> car_;
};

TEST_F(CarOnBullet, StandsOnItsSpringsAndReachesATopSpeed) {
    Drive(6.0f, 0.0f, 0.0f);
    EXPECT_NEAR(Position().z, 1.5f - kMass * kGravity / kSpringTotal, 0.01f);
    EXPECT_LT(Speed(), 0.05f);
    const float force = 0.1f * 4.0f * 100.0f;
    const float top = force / kMass / kDragRate;
    Drive(1.0f, 0.1f, 0.0f);
    EXPECT_GT(Speed(), 0.3f * top);
    Drive(9.0f, 0.1f, 0.0f);
    EXPECT_NEAR(Speed(), top, 0.02f * top);
}

TEST_F(CarOnBullet, SteersIntoTheCircleOfItsWheelbaseAndAngle) {
    const float angle = 0.3f;
    Drive(20.0f, 0.05f, angle);
    kit::Vec3 low{1e9f, 1e9f, 0.0f};
    kit::Vec3 high{-1e9f, -1e9f, 0.0f};
    for (int i = 0; i < 3000; ++i) {
        Drive(kStep, 0.05f, angle);
        const kit::Vec3 p = Position();
        low = {std::min(low.x, p.x), std::min(low.y, p.y), 0.0f};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), 0.0f};
    }
    const float rearRadius = kWheelbase / std::tan(angle);
    const float radius = std::sqrt(rearRadius * rearRadius + 0.25f * kWheelbase * kWheelbase);
    EXPECT_NEAR((high.x - low.x) / 2.0f, radius, 0.1f * radius);
    EXPECT_NEAR((high.y - low.y) / 2.0f, radius, 0.1f * radius);
}

TEST_F(CarOnBullet, BrakesToAStop) {
    Drive(3.0f, 0.1f, 0.0f);
    ASSERT_GT(Speed(), 5.0f);
    car_->SetBrake(true);
    Drive(10.0f, 0.0f, 0.0f);
    EXPECT_LT(Speed(), 0.05f);
    EXPECT_EQ(Car(*car_).GetSlideAmount(), 0.0f);
}

TEST_F(CarOnBullet, NitroShortensTheTimeToASpeed) {
    Drive(1.0f, 0.0f, 0.0f);
    const float plain = TimeTo(8.0f, 0.1f);
    ASSERT_GT(plain, 0.0f);
    Body(*car_).SetVelocity({});
    Drive(2.0f, 0.0f, 0.0f);
    Car(*car_).SetNitroRequest(0.1f);
    const float boosted = TimeTo(8.0f, 0.1f);
    ASSERT_GT(boosted, 0.0f);
    EXPECT_LT(boosted, 0.8f * plain);
}

// A car of each mass its springs carry, dropped onto flat ground over
// Bullet, settles on its springs and then stays: no creeping, no rocking.
class CarAtRestOnBullet : public CarTest, public ::testing::WithParamInterface<float> {
protected:
    CarAtRestOnBullet() : CarTest(true) {}
};

TEST_P(CarAtRestOnBullet, SettlesAndStaysStill) {
    kit::AnimatedBody* const ground = physics_->GetSimulator().CreateAnimatedBody();
    ground->AddGeometry()->SetBoxSize(200.0f, 200.0f, 2.0f);
    ground->UpdateBoundingInfo();
    ground->SetPos({0.0f, 0.0f, -1.0f});
    const CPRefPtr<CPPlayer> car = MakeVehicle("", false, {20.0f, -40.0f, 2.0f}, GetParam());
    // The dampers hold the springs back hard: the car sinks the last
    // centimetre over seconds.
    Steps(10 * 150);
    const kit::Vec3 settled = Body(*car).GetPos();
    float lowest = settled.z;
    float highest = settled.z;
    for (int i = 0; i < 2 * 150; ++i) {
        Steps(1);
        lowest = std::min(lowest, Body(*car).GetPos().z);
        highest = std::max(highest, Body(*car).GetPos().z);
    }
    const kit::Vec3 moved = Body(*car).GetPos() - settled;
    EXPECT_NEAR(settled.z, 0.0f + 1.5f - GetParam() * kGravity / kSpringTotal, 0.02f) << "on its springs";
    EXPECT_LT(std::hypot(moved.x, moved.y), 0.01f) << "creeps";
    EXPECT_LT(highest - lowest, 0.005f) << "rocks";
    EXPECT_LT(kit::Length(Body(*car).GetVelocity()), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Masses, CarAtRestOnBullet, ::testing::Values(5.0f, 10.0f, 20.0f, 40.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "Mass" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
}  // namespace car_test
