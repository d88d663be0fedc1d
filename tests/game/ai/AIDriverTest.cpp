/*
 * Tests the AI task and its drivers. The task is one scheduled job that hands a single driver a
 * turn each pass and keeps time gathered for each driver, stepping the current one in whole kStep
 * amounts. Targets go to drivers by index and route slot. FakeDriverWorld supplies routes,
 * direction, the player and the player's segment, set directly by each test. The driver tests run
 * one AI_Vehicle on the fake kit and check steering, throttle, braking, nitro, backing out when
 * stuck, keeping its distance to the player, and staying idle. The last fixture runs the task, the
 * vehicle's drive and physics over Bullet, in that order each pass, for a whole lap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "game/ai/AI_Task.h"
#include "game/ai/AI_Vehicle.h"
#include "game/ai/DriverWorld.h"
#include "game/vehicles/CarFixture.h"
#include "platform/physics/AnimatedBody.h"
#include "scene/PLine.h"
#include "scene/SplineFile.h"
#include "support/LogCapture.h"

namespace car_test {
namespace {

constexpr float kPi = plat::gfxx::D3DX_PI;

// A level of routes, direction, player and player segment as the test sets
// them.
class FakeDriverWorld : public DriverWorld {
public:
    // Each override returns the field below, so a test changes the world by setting a field.
    Routes GetRoutes() const override { return routes; }
    bool IsReversed() const override { return reversed; }
    CPPlayer* GetPlayerVehicle() const override { return player; }
    CPLine* GetPlayerSegment() const override { return playerSegment; }

    Routes routes;
    bool reversed = false;
    CPPlayer* player = nullptr;
    CPLine* playerSegment = nullptr;
};

// One spline segment is made for each side that scene_test::Polygon gives for the corners, and it
// is built into a route.
CPRefPtr<CPSpline> Route(const std::vector<D3DXVECTOR3>& corners) {
    SplineRecord record;
    record.name = "c_path";
    for (const scene_test::PathPoints& side : scene_test::Polygon(corners)) {
        record.segments.push_back(SplineSegment{side.start, side.control1, side.control2, side.end});
    }
    CPRefPtr<CPSpline> route(new CPSpline);
    route->Build(record);
    return route;
}

// Turns the vehicle so that its forward direction has the heading.
void Face(CPPlayer& vehicle, float heading) {
    plat::gfxx::D3DXQUATERNION rotation;
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    plat::gfxx::D3DXQuaternionRotationAxis(&rotation, &up, heading + kPi / 2.0f);
    vehicle.SetRotation(rotation);
    vehicle.UpdateTransform();
}

class AITaskTest : public testing::Test {
protected:
    // Releasing the task and collecting clears GetAITask for the next test; the global DeltaTime
    // goes back to zero.
    ~AITaskTest() override {
        task_ = nullptr;
        CollectGarbage();
        DeltaTime = 0.0f;
    }

    void Pass(float seconds) {
        // The task reads the global DeltaTime, so it is set before every Update.
        DeltaTime = seconds;
        task_->Update();
    }

    LogCapture log_;
    CPRefPtr<AI_Task> task_{new AI_Task};
};

TEST_F(AITaskTest, AdvancesOneDriverAPassWithTheTimeGatheredForIt) {
    // Making the task registers it as the one GetAITask returns.
    EXPECT_EQ(GetAITask(), task_.Get());
    EXPECT_EQ(task_->GetOrderKey(), 5000);
    EXPECT_STREQ(task_->GetTypeName(), "AI_Task");
    Pass(0.01f);
    // kStep is 1/60 s, about 0.0167, so the 0.01 gathered by driver 0 is too little for a step;
    // the turn still moves on to driver 1.
    EXPECT_FLOAT_EQ(task_->GetGatheredTime(0), 0.01f) << "too little for a step";
    EXPECT_EQ(task_->GetCurrentDriver(), 1);
    for (int pass = 2; pass <= 5; ++pass) {
        Pass(0.01f);
    }
    // After five passes the turn comes back to driver 0.
    EXPECT_EQ(task_->GetCurrentDriver(), 0);
    Pass(0.01f);
    // By pass 6 every driver has gathered 0.06. Driver 0 steps three times (0.05) and keeps about
    // 0.01. Driver 1 stepped once in pass 2 with its 0.02 and has gathered since.
    EXPECT_NEAR(task_->GetGatheredTime(0), 0.06f - 3.0f * AI_Task::kStep, 1e-6f) << "three steps";
    EXPECT_NEAR(task_->GetGatheredTime(1), 0.06f - AI_Task::kStep, 1e-6f) << "one step in pass 2";
}

TEST_F(AITaskTest, APassWithoutTimeStillStepsWhatGathered) {
    Pass(0.01f);
    Pass(0.01f);
    Pass(0.01f);
    EXPECT_EQ(task_->GetCurrentDriver(), 3);
    EXPECT_NEAR(task_->GetGatheredTime(3), 0.03f, 1e-6f);
    // Driver 3 has gathered 0.03, which is at least one kStep, so a pass adding no time still
    // steps it once, leaving about 0.0133.
    Pass(0.0f);
    EXPECT_NEAR(task_->GetGatheredTime(3), 0.03f - AI_Task::kStep, 1e-6f);
    EXPECT_EQ(task_->GetCurrentDriver(), 4);
}

TEST_F(AITaskTest, TargetsReachTenDriversAndNoMore) {
    FakeDriverWorld world;
    const CPRefPtr<CPSpline> route = Route({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
    // Three routes fill the world's three route slots, and SetWorld hands them to every driver.
    world.routes = {route, route, route};
    task_->SetWorld(&world);
    CPLine* const segment = route->GetFirstNode();
    task_->SetVehicleTarget(0, 0, segment);
    task_->SetVehicleTarget(9, 2, segment);
    task_->SetVehicleTarget(9, 3, segment->GetNext());
    EXPECT_EQ(task_->GetDriver(0)->GetRouteCursor(0), segment);
    EXPECT_EQ(task_->GetDriver(9)->GetRouteCursor(2), segment) << "slot 3 stores nothing";
    EXPECT_EQ(task_->GetDriver(9)->GetRoutes()[1], route);
    // Drivers run from 0 to 9. Index 10 and −1 change nothing, and 10 is logged as missing.
    task_->SetVehicleTarget(10, 0, segment);
    task_->SetVehicleTarget(-1, 0, segment);
    EXPECT_EQ(task_->GetDriver(10), nullptr);
    EXPECT_TRUE(log_.Contains("AI driver 10 does not exist"));
    // Releasing the last reference and collecting unregisters the task.
    task_ = nullptr;
    CollectGarbage();
    EXPECT_EQ(GetAITask(), nullptr);
}

// One driver with a car on the fake kit, on a straight route along x that
// runs towards -x, the vehicle on its line.
class AIDriverTest : public CarTest {
protected:
    void SetUp() override {
        // The route is the rectangle through these four corners; its first node is the straight
        // along y = 0.
        route_ = Route({{-300, 0, 0}, {300, 0, 0}, {300, 50, 0}, {-300, 50, 0}});
        world_.routes = {route_, route_, route_};
        driver_->SetWorld(&world_);
        vehicle_ = MakeVehicle("");
        driver_->SetDrivenVehicle(vehicle_);
        driver_->SetTarget(0, route_->GetFirstNode());
    }

    // The vehicle at x, y facing the route's way turned by the angle, moving
    // forward at the speed.
    void Place(float x, float y, float turn, float speed = 0.0f) {
        // Facing π + turn and moving along −(cos turn, sin turn) means the vehicle heads the
        // route's way turned by `turn` and moves forward.
        vehicle_->SetPosition(D3DXVECTOR3(x, y, 0.0f));
        Face(*vehicle_, kPi + turn);
        Body(*vehicle_).SetVelocity({-speed * std::cos(turn), -speed * std::sin(turn), 0.0f});
        Steps(1);
    }

    FakeDriverWorld world_;
    CPRefPtr<CPSpline> route_;
    CPRefPtr<CPPlayer> vehicle_;
    CPRefPtr<AI_Vehicle> driver_{new AI_Vehicle};
};

TEST_F(AIDriverTest, OnItsLineItDrivesStraightAtTheThrottleShare) {
    Place(0.0f, 0.0f, 0.0f);
    driver_->Think(AI_Task::kStep);
    // On the line and facing the route's way, the throttle gets its full share of 0.85 with no
    // steering, and nitro on the clear straight.
    EXPECT_FLOAT_EQ(vehicle_->GetThrottle(), 0.85f);
    EXPECT_NEAR(vehicle_->GetSteering(), 0.0f, 1e-6f);
    EXPECT_GT(Car(*vehicle_).GetNitroRequest(), 0.0f) << "nitro on a clear straight";
    EXPECT_FALSE(Car(*vehicle_).IsBraking());
}

struct SteerCase {
    const char* name;
    float turn;
    float speed;
    float steering;
    bool brakes;
};

void PrintTo(const SteerCase& c, std::ostream* out) { *out << c.name; }

class AIDriverSteers : public AIDriverTest, public testing::WithParamInterface<SteerCase> {};

// Steering is the angle off the route, squared with its sign and scaled so
// that the limit 0.7 steers 0.7; a hard turn at speed brakes.
TEST_P(AIDriverSteers, BackTowardsItsRoute) {
    const SteerCase& c = GetParam();
    Place(0.0f, 0.0f, c.turn, c.speed);
    driver_->Think(AI_Task::kStep);
    EXPECT_NEAR(vehicle_->GetSteering(), c.steering, 1e-4f);
    EXPECT_EQ(Car(*vehicle_).IsBraking(), c.brakes);
    // In these cases nitro is asked for exactly when the driver does not brake.
    EXPECT_EQ(Car(*vehicle_).GetNitroRequest() > 0.0f, !c.brakes);
}

INSTANTIATE_TEST_SUITE_P(
    AIDriver, AIDriverSteers,
    testing::Values(SteerCase{"TurnedLeft", 0.3f, 0.0f, 0.3f * 0.3f * 1.4285715f, false},
                    SteerCase{"TurnedRight", -0.3f, 0.0f, -0.3f * 0.3f * 1.4285715f, false},
                    SteerCase{"WithinTheDeadZone", 0.01f, 0.0f, 0.0f, false},
                    SteerCase{"AcrossAtRest", 1.2f, 0.0f, 0.7f, false},
                    SteerCase{"AcrossAtSpeed", 1.2f, 6.0f, 0.7f, true}),
    [](const testing::TestParamInfo<SteerCase>& info) { return std::string(info.param.name); });

TEST_F(AIDriverTest, OffToOneSideItSteersBackHarderWithSpeed) {
    Place(0.0f, 2.0f, 0.0f, 0.0f);
    driver_->Think(AI_Task::kStep);
    EXPECT_NEAR(vehicle_->GetSteering(), 0.0f, 1e-6f) << "at rest the side counts nothing";
    Place(0.0f, 2.0f, 0.0f, 8.0f);
    driver_->Think(AI_Task::kStep);
    // The side error is offset × speed × kStep × 0.22 = 2 × 8 × 0.0167 × 0.22 ≈ 0.059. It gets the
    // same signed square and scale, about −0.0049.
    const float steer = -2.0f * 8.0f * AI_Task::kStep * 0.22f;
    EXPECT_NEAR(vehicle_->GetSteering(), steer * std::fabs(steer) * 1.4285715f, 1e-4f);
}

TEST_F(AIDriverTest, HardSteeringSlowsDownAndSavesTheNitro) {
    driver_->SetHardSteering(true);
    Place(0.0f, 0.0f, 0.05f);
    driver_->Think(AI_Task::kStep);
    // A turn of 0.05 lies inside the wider dead zone of hard steering, so the drive stays straight
    // and at full share.
    EXPECT_EQ(vehicle_->GetSteering(), 0.0f) << "within its wider dead zone";
    EXPECT_FLOAT_EQ(vehicle_->GetThrottle(), 0.85f);
    Place(0.0f, 0.0f, 0.3f);
    driver_->Think(AI_Task::kStep);
    // Beyond that zone, hard steering cuts the throttle to a third of its share and asks for no
    // nitro.
    EXPECT_FLOAT_EQ(vehicle_->GetThrottle(), 0.85f * 0.33333334f);
    EXPECT_EQ(Car(*vehicle_).GetNitroRequest(), 0.0f);
}

TEST_F(AIDriverTest, StuckForASecondAndAHalfItBacksOutForTwo) {
    // The vehicle is turned 0.3 off the route and is never driven out of place, so the driver
    // finds itself stuck.
    Place(0.0f, 0.0f, 0.3f);
    float backing = 0.0f;
    float forward = 0.0f;
    for (int step = 1; step <= 300; ++step) {
        driver_->Think(AI_Task::kStep);
        const float seconds = static_cast<float>(step) * AI_Task::kStep;
        if (vehicle_->GetThrottle() < 0.0f) {
            // While backing, steering is small and negative, although forward it would be about
            // +0.129 for this turn.
            EXPECT_GT(vehicle_->GetSteering(), -0.2f) << "steering turned round";
            EXPECT_LT(vehicle_->GetSteering(), 0.0f);
            backing += AI_Task::kStep;
            EXPECT_GT(seconds, 1.5f);
        } else if (backing > 0.0f) {
            forward = seconds;
            break;
        }
    }
    // Backing starts after 1.5 s, lasts about 2 s, and forward driving is back at about 3.5 s.
    EXPECT_NEAR(backing, 2.0f, 2.0f * AI_Task::kStep);
    EXPECT_NEAR(forward, 3.5f, 3.0f * AI_Task::kStep);
    EXPECT_FLOAT_EQ(vehicle_->GetThrottle(), 0.85f);
}

TEST_F(AIDriverTest, ThePlayerFarAlongOneWaySlowsItDown) {
    Place(0.0f, 0.0f, 0.0f);
    driver_->Think(AI_Task::kStep);
    // Gap limits of 3 and 6 segments are set after the first think has placed the cursor.
    driver_->SetGapLimits(3, 6);
    CPLine* const cursor = driver_->GetRouteCursor(0);
    CPLine* far = cursor;
    for (int i = 0; i < 10; ++i) {
        // Ten links back along GetPrevious puts the player past the larger limit.
        far = far->GetPrevious();
    }
    world_.playerSegment = far;
    driver_->Think(AI_Task::kStep);
    CPLine* const at = driver_->GetRouteCursor(0);
    EXPECT_EQ(at, cursor) << "the driver stays on its segment";
    // This far one way, the throttle drops to 0.2 of its share and nitro is off.
    EXPECT_FLOAT_EQ(vehicle_->GetThrottle(), 0.85f * 0.2f);
    EXPECT_EQ(Car(*vehicle_).GetNitroRequest(), 0.0f);
    // Two links along GetNext puts the player the other way, where the throttle rises to 1.2 of
    // its share with nitro.
    world_.playerSegment = cursor->GetNext()->GetNext();
    driver_->Think(AI_Task::kStep);
    EXPECT_FLOAT_EQ(vehicle_->GetThrottle(), 0.85f * 1.2f) << "just the other way speeds it up";
    EXPECT_GT(Car(*vehicle_).GetNitroRequest(), 0.0f);
}

TEST_F(AIDriverTest, IdleWithoutAVehicleOrWhileItsInputIsLocked) {
    Place(0.0f, 0.0f, 0.3f);
    vehicle_->SetInputLocked(true);
    driver_->Think(AI_Task::kStep);
    // The vehicle is turned 0.3, which would otherwise draw input, yet throttle stays at zero
    // while input is locked.
    EXPECT_EQ(vehicle_->GetThrottle(), 0.0f);
    vehicle_->SetInputLocked(false);
    driver_->SetDrivenVehicle(nullptr);
    driver_->Think(AI_Task::kStep);
    EXPECT_EQ(vehicle_->GetThrottle(), 0.0f);
    EXPECT_FALSE(driver_->GetDrivenVehicle());
}

TEST_F(AIDriverTest, BeforeItsStartItKeepsItsLastInput) {
    driver_->SetStartTimer(-0.5f);
    Place(0.0f, 0.0f, 0.3f);
    driver_->Think(AI_Task::kStep);
    // With the start timer still below zero, the input stays at 0.85 and 0 even though the vehicle
    // is turned 0.3.
    EXPECT_FLOAT_EQ(vehicle_->GetThrottle(), 0.85f);
    EXPECT_EQ(vehicle_->GetSteering(), 0.0f);
}

// A driver of the task on a round route of radius 150 over Bullet, the level
// stepped pass by pass: the AI task, the vehicle's drive and the physics
// service.
class AIDriverOnBullet : public CarTest {
protected:
    static constexpr float kRadius = 150.0f;
    static constexpr int kCorners = 24;

    AIDriverOnBullet() : CarTest(true) {}

    void SetUp() override {
        kit::AnimatedBody* const ground = physics_->GetSimulator().CreateAnimatedBody();
        // A box 400 wide and 2 thick at z = −1 gives ground with its top at z = 0, under the whole
        // circle.
        ground->AddGeometry()->SetBoxSize(400.0f, 400.0f, 2.0f);
        ground->UpdateBoundingInfo();
        ground->SetPos({0.0f, 0.0f, -1.0f});
        std::vector<D3DXVECTOR3> corners;
        for (int i = 0; i < kCorners; ++i) {
            // Twenty-four corners at equal angles on a circle of radius 150 make the route; only
            // slot 0 has a route.
            const float a = 2.0f * kPi * static_cast<float>(i) / kCorners;
            corners.emplace_back(kRadius * std::cos(a), kRadius * std::sin(a), 0.0f);
        }
        world_.routes = {Route(corners), nullptr, nullptr};
        task_->SetWorld(&world_);
    }

    // The task is released here, before world_, which it points to, is destroyed after this body.
    ~AIDriverOnBullet() override { task_ = nullptr; }

    // Passes of 1/60 s until the vehicle has gone once round the centre,
    // at most the given number; the passes taken. The farthest the vehicle
    // strayed from the route's circle is kept.
    int DriveALap(CPPlayer& vehicle, int most) {
        float turned = 0.0f;
        float last = std::atan2(vehicle.GetPosition().y, vehicle.GetPosition().x);
        for (int pass = 1; pass <= most; ++pass) {
            DeltaTime = AI_Task::kStep;
            task_->Update();
            vehicle.StepVehicle();
            physics_->Update();
            const D3DXVECTOR3& p = vehicle.GetPosition();
            const float angle = std::atan2(p.y, p.x);
            // remainder wraps each change of angle into [−π, π], so crossing atan2's jump at ±π
            // adds only the small real turn. Going from 3.1 to −3.1 adds about +0.083, not −6.2.
            turned += std::remainder(angle - last, 2.0f * kPi);
            last = angle;
            // The stray is the distance from the circle of radius 150.
            stray_ = std::max(stray_, std::fabs(std::hypot(p.x, p.y) - kRadius));
            // A full turn either way, 2π in total, counts as a lap.
            if (std::fabs(turned) >= 2.0f * kPi) {
                return pass;
            }
        }
        return -1;
    }

    CPRefPtr<AI_Task> task_{new AI_Task};
    FakeDriverWorld world_;
    float stray_ = 0.0f;
};

TEST_F(AIDriverOnBullet, CompletesALapOfItsRoute) {
    // The vehicle starts on the circle at (150, 0), 1.5 up, with a mass of 40.
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle("", false, {kRadius, 0.0f, 1.5f}, 40.0f);
    // A heading of −π/2 points along −y, tangent to the circle at the start.
    Face(*vehicle, -kPi / 2.0f);
    physics_->ActivateObject(vehicle);
    task_->GetDriver(0)->SetDrivenVehicle(vehicle);
    task_->SetVehicleTarget(0, 0, world_.routes[0]->GetFirstNode());
    // 60 × 120 passes of 1/60 s make two minutes.
    const int passes = DriveALap(*vehicle, 60 * 120);
    ASSERT_GT(passes, 0) << "no lap in two minutes; strayed " << stray_;
    // The vehicle must stay within 3 of the circle for the whole lap and end faster than 10.
    EXPECT_LT(stray_, 3.0f);
    EXPECT_GT(task_->GetDriver(0)->GetSpeed(), 10.0f);
}

}  // namespace
}  // namespace car_test
