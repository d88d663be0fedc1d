/*
 * Drives one car of the default parameters over Bullet on a flat box of ground and compares it
 * with worked-out values. These are the springs' sag at rest, the top speed that throttle and
 * linear damping allow, the turning circle set by wheelbase and steering angle, braking to a stop,
 * and nitro shortening the time to a speed. Drive sets the drive input before each fixed step and
 * can stop early once a goal speed is reached.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/CarFixture.h"
#include "platform/physics/AnimatedBody.h"

namespace car_test {
namespace {

constexpr float kMass = 5.0f;
constexpr float kDrag = 0.5f;
constexpr float kGravity = 9.8f;
// Wheels 1.5 ahead of and behind the centre; springs 140 in front, 150 behind.
constexpr float kWheelbase = 3.0f;
// The four springs add up to 580, so the car's weight sinks it by 5 × 9.8 / 580 ≈ 0.084 below its
// start height.
constexpr float kSpringTotal = 2.0f * 140.0f + 2.0f * 150.0f;

// A car of the default parameters on flat ground over Bullet; its body
// loses the fraction kDrag of its speed each second.
class CarOnBullet : public CarTest {
protected:
    CarOnBullet() : CarTest(true) {}

    void SetUp() override {
        kit::AnimatedBody* const ground = physics_->GetSimulator().CreateAnimatedBody();
        // A box 2 thick centred at z = −1 puts the ground's top at z = 0.
        ground->AddGeometry()->SetBoxSize(2000.0f, 2000.0f, 2.0f);
        ground->UpdateBoundingInfo();
        ground->SetPos({0.0f, 0.0f, -1.0f});
        car_ = MakeVehicle("", false, {0.0f, 0.0f, 1.5f}, kMass);
        Body(*car_).SetLinearDamping(kDrag);
    }

    // Steps of the given drive; true once the speed reached the goal.
    bool Drive(float seconds, float throttle, float steering, float goal = -1.0f) {
        // The seconds are turned into a whole number of steps, rounded to the nearest.
        const int steps = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < steps; ++i) {
            Car(*car_).SetDrive(throttle, steering);
            physics_->GetSimulator().Advance(kStep, 1);
            // A negative goal means no goal, so every step is run.
            if (goal >= 0.0f && Speed() >= goal) {
                return true;
            }
        }
        return false;
    }

    // Seconds from rest to the speed, or -1 when not within ten seconds.
    float TimeTo(float speed, float throttle) {
        for (int i = 0; i < 1500; ++i) {
            // Each try is one step; i + 1 steps have passed when the goal is met.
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
    // Throttle 0.1 times 4 × 100 gives a force of 40.
    const float force = 0.1f * 4.0f * 100.0f;
    // Losing the fraction d of the speed each second is a decay rate of −ln(1 − d), which is 0.693
    // for d = 0.5. The top speed where the force balances it is 40 / 5 / 0.693 ≈ 11.5.
    const float top = force / kMass / -std::log(1.0f - kDrag);
    Drive(1.0f, 0.1f, 0.0f);
    EXPECT_GT(Speed(), 0.3f * top);
    Drive(9.0f, 0.1f, 0.0f);
    EXPECT_NEAR(Speed(), top, 0.02f * top);
}

TEST_F(CarOnBullet, SteersIntoTheCircleOfItsWheelbaseAndAngle) {
    const float angle = 0.3f;
    // Twenty seconds first let the car settle on its circle before the bounds are gathered.
    Drive(20.0f, 0.05f, angle);
    kit::Vec3 low{1e9f, 1e9f, 0.0f};
    kit::Vec3 high{-1e9f, -1e9f, 0.0f};
    for (int i = 0; i < 3000; ++i) {
        Drive(kStep, 0.05f, angle);
        const kit::Vec3 p = Position();
        low = {std::min(low.x, p.x), std::min(low.y, p.y), 0.0f};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), 0.0f};
    }
    // The rear axle turns on a radius of L / tan(angle) = 3 / tan 0.3 ≈ 9.70. The centre, half the
    // wheelbase ahead, turns on √(9.70² + 1.5²) ≈ 9.82.
    const float rearRadius = kWheelbase / std::tan(angle);
    const float radius = std::sqrt(rearRadius * rearRadius + 0.25f * kWheelbase * kWheelbase);
    // The half-width of the box the car sweeps on each axis must match that radius within 10%.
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
    // The speed is cleared and the car settles for two seconds, so the nitro run starts at rest
    // like the plain one.
    Body(*car_).SetVelocity({});
    Drive(2.0f, 0.0f, 0.0f);
    Car(*car_).SetNitroRequest(0.1f);
    const float boosted = TimeTo(8.0f, 0.1f);
    ASSERT_GT(boosted, 0.0f);
    EXPECT_LT(boosted, 0.8f * plain);
}

}  // namespace
}  // namespace car_test
