#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "CarLimits.h"
#include "TrackFixture.h"
#include "game/vehicles/PCar.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using track_test::kGroundHalfSide;

constexpr float kLightest = CPPhysicData::kLightestBody;
// 12,000 physics steps: five a pass.
constexpr int kPasses = 2400;
constexpr float kPi = 3.14159265f;
// The share of the speed the game's damping takes away each second of
// physics steps.
const float kDragRate = -std::log(1.0f - CPPhysicData::kLinearDamping) * (1.0f / CPPhysics::kStep);

struct ShapeCase {
    const char* name;
    const char* description;
    // A car that can stand on its wheels; one on a single long line at a
    // corner falls over at any mass and any spring.
    bool stands;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

// The fastest the car's engine drives it on flat ground: every wheel's
// drive at its steepest (1 + 5 alpha, alpha up to a quarter turn) and the
// nitro, against the damping every body takes.
float EngineTopSpeed(const CarParameters& params, float mass) {
    const float drive = std::max(params.frontAcceleration, params.rearAcceleration) * (1.0f + 5.0f * kPi / 2.0f);
    const float nitro = 250.0f * params.frontAcceleration * CPPhysics::kStep;
    return (static_cast<float>(params.wheelCount) * drive + nitro) / (mass * kDragRate);
}

// The lightest car a mesh file gives, of the description, on every vehicle
// of the test track, two of them driven by the computer for 12,000 physics
// steps through the real loader, the drivers and Bullet.
class CarShapeOnTrack : public track_test::TrackFixture, public testing::WithParamInterface<ShapeCase> {
protected:
    void SetUp() override {
        WriteTrack(track_test::TrackLevel(), kLightest, GetParam().description);
        StartTrack();
    }

    // What went wrong with the vehicle at this pass, or nothing.
    std::string Fault(const CPPlayer& vehicle) const {
        const D3DXVECTOR3& p = vehicle.GetPosition();
        const float speed = Speed(vehicle);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(speed)) {
            return "not finite";
        }
        if (std::fabs(p.x) > kGroundHalfSide || std::fabs(p.y) > kGroundHalfSide || p.z < track_test::kLowestZ) {
            return "off or through the ground at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                   std::to_string(p.z) + ")";
        }
        const float top = EngineTopSpeed(vehicle.GetCar()->GetParams(), kLightest);
        if (speed > top) {
            return "speed " + std::to_string(speed) + " beyond the engine's " + std::to_string(top);
        }
        return {};
    }
};

TEST_P(CarShapeOnTrack, DrivesOnTheGroundWithinItsEngineAndUpright) {
    EXPECT_TRUE(log_.Contains("criminal.xml: springs")) << "the softened suspension is logged";
    int upsideDown = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
        Pass();
        for (size_t i = 0; i < level_->Opponents.size(); ++i) {
            const std::string fault = Fault(Vehicle(i));
            ASSERT_TRUE(fault.empty()) << "vehicle " << i << ", pass " << pass << ": " << fault;
            upsideDown += Up(Vehicle(i)).z < 0.0f ? 1 : 0;
        }
    }
    if (GetParam().stands) {
        EXPECT_LE(upsideDown, static_cast<int>(level_->Opponents.size()) * kPasses / 100) << "passes upside down";
    }
}

INSTANTIATE_TEST_SUITE_P(
    IssueShapes, CarShapeOnTrack,
    testing::Values(ShapeCase{"OneWheelWithTheWholeBudgetFiveAside",
                              R"(<physics><geometry><wheels count="1" x="-5" length="5"/></geometry>)"
                              R"(<params><wheels spring1="40500" spring2="40500" damping="1215"/></params></physics>)",
                              true},
                    ShapeCase{"OneWheelWithTheWholeBudgetOnALineOfFive",
                              R"(<physics><geometry><wheels count="1" length="5"/></geometry>)"
                              R"(<params><wheels spring1="40500" spring2="40500" damping="1215"/></params></physics>)",
                              false},
                    ShapeCase{
                        "FourWheelsAtTheBudgetFiveAside",
                        R"(<physics><geometry><wheels count="4" x="-5" length="5"/></geometry>)"
                        R"(<params><wheels spring1="10125" spring2="10125" damping="303.75"/></params></physics>)",
                        true},
                    ShapeCase{"EveryValueAtItsLimit", cartest::kEveryLimit, true}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The track's vehicles on a body whose mesh file gives it a negative mass,
// which makes it immovable: each car says so, with its file, and the level
// plays on with the cars standing where they were put.
class ImmovableCarOnTrack : public track_test::TrackFixture {
protected:
    void SetUp() override {
        WriteTrack(track_test::TrackLevel(), -track_test::kCarMass);
        StartTrack();
    }
};

TEST_F(ImmovableCarOnTrack, EachCarSaysItCannotDrive) {
    EXPECT_TRUE(log_.Contains("criminal.xml: the car's body has mass -40 in its mesh file, so it cannot move"));
    const D3DXVECTOR3 start = Vehicle(1).GetPosition();
    Passes(2.0f);
    EXPECT_EQ(Vehicle(1).GetPosition(), start);
}

}  // namespace
