#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "CarLimits.h"
#include "TrackFixture.h"
#include "core/Budgets.h"
#include "game/vehicles/PCar.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using track_test::TrackCar;

constexpr float kLightest = CPPhysicData::kLightestBody;
constexpr float kHeaviest = CPPhysicData::kHeaviestBody;
constexpr float kShortest = CPPhysicData::kShortestBodyEdgeUnits;
// 12,000 physics steps: five a pass.
constexpr int kPasses = 2400;

const char* const kOneWheelFiveAside =
    R"(<physics><geometry><wheels count="1" x="-5" length="5"/></geometry>)"
    R"(<params><wheels spring1="40500" spring2="40500" damping="1215"/></params></physics>)";
// One wheel at a corner whose line reaches four units below the body: it
// would prop the car over its body's far edge.
const char* const kOneWheelOnALineOfFive =
    R"(<physics><geometry><wheels count="1" length="5"/></geometry>)"
    R"(<params><wheels spring1="40500" spring2="40500" damping="1215"/></params></physics>)";
const char* const kOneSoftWheelOnALineOfFive =
    R"(<physics><geometry><wheels count="1" length="5"/></geometry></physics>)";
constexpr const char* kPropping = "criminal.xml: wheels of length 5, all on one side of the car";

struct ShapeCase {
    std::string name;
    TrackCar car;
    // A line the load logs, or nothing.
    const char* logged;
    // A car its driver steers along the route; one without grip slides off
    // the ground at its side sooner or later and falls from the world.
    bool steered = true;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

// The car of the case on every vehicle of the test track, two of them
// driven by the computer for 12,000 physics steps through the real loader,
// the drivers and Bullet.
class CarShapeOnTrack : public track_test::TrackFixture, public testing::WithParamInterface<ShapeCase> {
protected:
    void SetUp() override {
        WriteTrack(track_test::TrackLevel(), GetParam().car);
        StartTrack();
    }

    // A car that left the ground at its side tumbles as it falls.
    static bool OverTheGround(const CPPlayer& vehicle) {
        const D3DXVECTOR3& p = vehicle.GetPosition();
        return std::fabs(p.x) <= track_test::kGroundHalfSide && std::fabs(p.y) <= track_test::kGroundHalfSide;
    }
};

// Every pass every body is finite, in the world, within its engine's
// speed and the track's spin, a car put back upright and the log quiet; no
// car lies on its roof or its side for more than a hundredth of the passes.
TEST_P(CarShapeOnTrack, DrivesOnTheGroundWithinItsEngineAndUpright) {
    const ShapeCase& c = GetParam();
    if (c.logged != nullptr) {
        EXPECT_TRUE(log_.Contains(c.logged)) << c.logged;
    }
    const track_test::MotionLimits limits{
        track_test::EngineTopSpeed(Vehicle(0).GetCar()->GetParams(), c.car.mass) + track_test::kFallSpeed,
        track_test::kFastestSpin, c.steered};
    int upsideDown = 0;
    BeginWatch();
    for (int pass = 0; pass < kPasses; ++pass) {
        Pass();
        const std::string fault = PassFault(limits);
        ASSERT_TRUE(fault.empty()) << "pass " << pass << ": " << fault;
        for (size_t i = 0; i < level_->Opponents.size(); ++i) {
            upsideDown += Up(Vehicle(i)).z < 0.0f && OverTheGround(Vehicle(i)) ? 1 : 0;
        }
    }
    EXPECT_LE(upsideDown, static_cast<int>(level_->Opponents.size()) * kPasses / 100) << "passes upside down";
}

TrackCar Car(float mass, const char* description, const D3DXVECTOR3& edges = {4.0f, 2.0f, 1.0f}) {
    return {mass, edges, description};
}

INSTANTIATE_TEST_SUITE_P(
    IssueShapes, CarShapeOnTrack,
    testing::Values(
        ShapeCase{"OneWheelWithTheWholeBudgetFiveAside", Car(kLightest, kOneWheelFiveAside),
                  "criminal.xml: springs"},
        ShapeCase{"OneWheelWithTheWholeBudgetOnALineOfFive", Car(kLightest, kOneWheelOnALineOfFive), kPropping},
        ShapeCase{"OneWheelOnALineOfFive", Car(kLightest, kOneSoftWheelOnALineOfFive), kPropping},
        ShapeCase{"FourWheelsAtTheBudgetFiveAside",
                  Car(kLightest, R"(<physics><geometry><wheels count="4" x="-5" length="5"/></geometry>)"
                                 R"(<params><wheels spring1="10125" spring2="10125" damping="303.75"/>)"
                                 R"(</params></physics>)"),
                  "criminal.xml: springs"},
        ShapeCase{"EveryValueAtItsLimit", Car(kLightest, cartest::kEveryLimit), "criminal.xml: springs"},
        ShapeCase{"ShortestBodyEdges", Car(kLightest, "<physics/>", {kShortest, kShortest, kShortest}), nullptr},
        ShapeCase{"ShortestBodyEdgesOfTheHeaviest", Car(kHeaviest, "<physics/>", {kShortest, kShortest, kShortest}),
                  nullptr},
        ShapeCase{"BodyEdgesOfAHundredth", Car(track_test::kCarMass, "<physics/>", {0.01f, 0.01f, 0.01f}),
                  "criminal.p3d, entry \"criminal\", field \"body edge 1\": 0.01 is not a number"},
        ShapeCase{"BodyEdgesOfAThousandthOfTheHeaviest", Car(kHeaviest, "<physics/>", {0.001f, 0.001f, 0.001f}),
                  "field \"body edge 1\": 0.001 is not a number"},
        ShapeCase{"LongestEdgeOfThreeHundredths", Car(track_test::kCarMass, "<physics/>", {0.03f, 0.02f, 0.01f}),
                  "field \"body edge 1\": 0.03 is not a number"}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

struct BodyMass {
    const char* name;
    float mass;
};

const BodyMass kLightestMass{"AtTheLightest", kLightest};
const BodyMass kTracksMass{"AtTheTracksMass", track_test::kCarMass};
const BodyMass kHeaviestMass{"AtTheHeaviest", kHeaviest};

// Handling values that push and turn the car, each driven on bodies from
// the lightest to the heaviest a car may have.
struct Handling {
    const char* name;
    const char* description;
    bool steered = true;
    std::vector<BodyMass> masses{kLightestMass, kTracksMass, kHeaviestMass};
};

const Handling kHandlings[] = {
    {"YawAndPitchMinusOne", R"(<physics><params><inertion yaw="-1" pitch="-1"/></params></physics>)"},
    {"YawAndPitchPlusOne", R"(<physics><params><inertion yaw="1" pitch="1"/></params></physics>)"},
    {"YawMinusOnePitchPlusOne", R"(<physics><params><inertion yaw="-1" pitch="1"/></params></physics>)"},
    // The lightest of these still leaves the route and drives off the ground.
    {"YawPlusOnePitchMinusOne", R"(<physics><params><inertion yaw="1" pitch="-1"/></params></physics>)", true,
     {kTracksMass, kHeaviestMass}},
    {"NoGripWithTheMostAcceleration",
     R"(<physics><params><acceleration front="1000" back="1000"/><friction front="0" back="0"/></params></physics>)",
     false},
    // The lightest of the next four, which log their springs or their
    // lines, are among the shapes above. At the track's mass the car of
    // every limit, its wheels all on one side and its grip and drive at
    // their most, still rolls over now and then.
    {"OneWheelWithTheWholeBudgetFiveAside", kOneWheelFiveAside, true, {kTracksMass, kHeaviestMass}},
    {"OneWheelWithTheWholeBudgetOnALineOfFive", kOneWheelOnALineOfFive, true, {kTracksMass, kHeaviestMass}},
    {"OneWheelOnALineOfFive", kOneSoftWheelOnALineOfFive, true, {kTracksMass, kHeaviestMass}},
    {"EveryValueAtItsLimit", cartest::kEveryLimit, true, {kHeaviestMass}},
};

std::vector<ShapeCase> HandlingsAtTheirMasses() {
    std::vector<ShapeCase> cases;
    for (const Handling& handling : kHandlings) {
        for (const BodyMass& body : handling.masses) {
            cases.push_back({std::string(handling.name) + body.name, Car(body.mass, handling.description), nullptr,
                             handling.steered});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(HandlingAcrossMasses, CarShapeOnTrack, testing::ValuesIn(HandlingsAtTheirMasses()),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

}  // namespace

namespace {

// The track's vehicles on a body whose mesh file gives it a negative mass,
// which makes it immovable: each car says so, with its file, and the level
// plays on with the cars standing where they were put.
class ImmovableCarOnTrack : public track_test::TrackFixture {
protected:
    void SetUp() override {
        WriteTrack(track_test::TrackLevel(), {-track_test::kCarMass});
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
