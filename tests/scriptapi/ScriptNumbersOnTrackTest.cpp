// Script calls on the test track, through the real loader, kernel, script
// host and Bullet: a number that is not finite, or beyond the floats,
// reaches no body, position or step; it is refused with a log line naming
// the function, and the call does nothing. Impulses that are finite but
// huge, or many in one pass, change a car's speed by no more than one
// step's push. Either way every body stays finite, over the ground and
// above it.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "game/puzzle/LevelLife.h"
#include "game/vehicles/PCar.h"
#include "game/vehicles/TrackFixture.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"
#include "scriptapi/RegisteredNames.h"
#include "support/ScriptRun.h"

namespace {

namespace kit = plat::physics;

// Blasts of size 4 without debris, sprites or bursts: "e9" of push factor
// 30, "e6" of push factor 1,000,000.
constexpr const char* kWeapons =
    "e9 s_explosion error.tga;;;0;30;0;1;1;1;4;0;0;0;1,1,1;;0;;0;;none\n"
    "e6 s_explosion error.tga;;;0;1000000;0;1;1;1;4;0;0;0;1,1,1;;0;;0;;none\n";

// The track of the car with the blasts; scripts know the player's car as
// "player" and a computer car as "rival". The level's life is the scripts'
// as in the game: one may stop or delete it.
class ScriptOnTrackTest : public track_test::TrackFixture {
protected:
    void SetUp() override { StartTrackOf({}); }

    void StartTrackOf(const track_test::TrackCar& car) {
        WriteTrack(track_test::TrackLevel(), car);
        StartTrack(kWeapons);
        static_cast<void>(level_.release());
        Pass();
    }

    void TearDown() override {
        DestroyLevel();
        CPScriptHandles::DropAllScriptReferences();
        TimeScale = 1.0f;
        TrackFixture::TearDown();
    }

    // A script of the source, which knows the cars, started.
    CPRefPtr<CPLuaScript> StartScript(const std::string& source) const {
        const std::string cars = Local("player", Vehicle(0)) + Local("rival", Vehicle(1));
        return StartTestScript("probe", cars + source);
    }

    static std::string Local(const char* name, CPPlayer& vehicle) {
        return std::string("local ") + name + " = StringToPointer('" + CPScriptHandles::Format(&vehicle) + "')\n";
    }

    CPPlayer& Vehicle(size_t i) const { return static_cast<CPPlayer&>(*GetLevel()->Opponents.at(i)); }
    static const kit::RigidBody& Body(const CPPlayer& vehicle) { return *vehicle.GetPhysicData()->GetRigidBody(); }
};

// A script's pushes on a car (0 the player's, 1 the computer's) of the
// track's cars: the source runs on each of the first passes, knowing the
// car as "car", its place at the start as x, y and z and the pass as
// "pass". The log line of a refusal of the first pass's pushes, or none
// when they are taken; whether the pushes may carry the car out of the
// world (to be put back).
struct PushCase {
    std::string name;
    size_t car;
    track_test::TrackCar body;
    std::string source;
    int passes;
    std::string refusal;
    bool mayLeave = false;
};

void PrintTo(const PushCase& c, std::ostream* out) { *out << c.name; }

// The track's car with its collision box three units under its origin.
const track_test::TrackCar kBoxThreeUnderTheOrigin{track_test::kCarMass, {4, 2, 1}, "<physics/>", {0, 0, -3}};

class ScriptPushOnTrackTest : public ScriptOnTrackTest, public ::testing::WithParamInterface<PushCase> {
protected:
    void SetUp() override { StartTrackOf(GetParam().body); }

    // The fastest a car may go after the case's passes of pushes, each
    // within a step's bounds.
    track_test::MotionLimits Limits() const {
        const PushCase& c = GetParam();
        const float pushed = static_cast<float>(c.passes * kMostPushPerStepUnitsPerSecond);
        return {track_test::EngineTopSpeed(Vehicle(0).GetCar()->GetParams(), c.body.mass) + track_test::kFallSpeed +
                pushed};
    }
};

// The first pass's pushes change the car's speed and spin by no more than
// a step's bounds, and every pass of ten seconds leaves every body finite,
// in the world and within its speed and spin, a car put back upright, and
// the log quiet; a car the pushes cannot carry out of the world stays in
// it.
TEST_P(ScriptPushOnTrackTest, LeavesEveryBodyOnTheGroundEveryPass) {
    const PushCase& c = GetParam();
    const kit::RigidBody& body = Body(Vehicle(c.car));
    const kit::Vec3 velocity = body.GetVelocity();
    const kit::Vec3 spin = body.GetAngularVelocity();
    const CPRefPtr<CPLuaScript> script =
        StartScript(std::string("local car = ") + (c.car == 0 ? "player" : "rival") +
                    "\nlocal x, y, z = GetPosition(car)\nfor pass = 1, " + std::to_string(c.passes) + " do\n" +
                    c.source + "\nUpdate()\nend\ndone = true\n");
    script->Update();
    const float pushed = kit::Length(body.GetVelocity() - velocity);
    const float turned = kit::Length(body.GetAngularVelocity() - spin);
    if (c.refusal.empty()) {
        EXPECT_GT(pushed + turned, 1.0f) << "the push was taken";
        EXPECT_LE(pushed, kMostPushPerStepUnitsPerSecond * 1.001);
        EXPECT_LE(turned, kMostTurnPerStepRadiansPerSecond * 1.001);
    } else {
        EXPECT_EQ(pushed, 0.0f) << "the call does nothing";
        EXPECT_EQ(turned, 0.0f) << "the call does nothing";
        EXPECT_TRUE(log_.Contains(c.refusal)) << c.refusal;
    }
    const track_test::MotionLimits limits = Limits();
    DeltaTime = track_test::kPass;
    BeginWatch();
    for (int pass = 0; pass < 600 && kernel_.RunPass(); ++pass) {
        const std::string fault = PassFault(limits);
        ASSERT_TRUE(fault.empty()) << "pass " << pass << ": " << fault;
        if (ScriptGlobal(*script, "done") != "true") {
            script->Update();
        }
    }
    EXPECT_FALSE(script->IsKilled());
    if (!c.mayLeave) {
        EXPECT_FALSE(log_.Contains("left the world"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, ScriptPushOnTrackTest,
    ::testing::Values(
        PushCase{"PlayerImpulseOfNaN", 0, {track_test::kCarMass}, "PlayerApplyImpulse(0/0, 0, 0)", 1,
                 "PlayerApplyImpulse, field \"argument 1\": nan is not a number"},
        PushCase{"PlayerImpulseBeyondTheFloats", 0, {track_test::kCarMass}, "PlayerApplyImpulse(1e39, 0, 0)", 1,
                 "PlayerApplyImpulse, field \"argument 1\": 1e+39 is not a number"},
        PushCase{"PlayerImpulseAtAnEndlessPoint", 0, {track_test::kCarMass}, "PlayerApplyImpulse(0, 1/0, 0, 0, 0, 100)",
                 1, "PlayerApplyImpulse, field \"argument 2\": inf is not a number"},
        PushCase{"ImpulseOfMinusInfinity", 1, {track_test::kCarMass}, "ApplyImpulse(rival, 0, 0, -1/0)", 1,
                 "ApplyImpulse, field \"argument 4\": -inf is not a number"},
        PushCase{"JumpOfNaN", 0, {track_test::kCarMass}, "Jump(player, 0, 0/0, 0)", 1,
                 "Jump, field \"argument 3\": nan is not a number"},
        PushCase{"PlayerImpulseIntoTheGround", 0, {track_test::kCarMass}, "PlayerApplyImpulse(0, 0, -1e6)", 1, ""},
        PushCase{"JumpIntoTheGround", 1, {track_test::kCarMass}, "Jump(rival, 0, 0, -1e6)", 1, ""},
        PushCase{"AThousandBlastsOverTheCar", 1, {track_test::kCarMass},
                 "for i = 1, 1000 do Explosion('e9', x, y, z + 1.5) end", 1, ""},
        PushCase{"FarPointOnTheHeaviestCar", 0, {CPPhysicData::kHeaviestBody},
                 "PlayerApplyImpulse(x, 99999, z, 0, 0, 1e6)", 1, "farther than 100"},
        PushCase{"FarPointOnTheLightestCar", 0, {CPPhysicData::kLightestBody},
                 "PlayerApplyImpulse(x, 99999, z, 0, 0, 1e6)", 1, "farther than 100"},
        PushCase{"TinyPushAtAFarPoint", 0, {track_test::kCarMass}, "PlayerApplyImpulse(x, 99999, z, 0, 0, 100)", 1,
                 "farther than 100"},
        PushCase{"DownwardPushAtAFarPoint", 0, {track_test::kCarMass},
                 "PlayerApplyImpulse(x + 99000, y, z, 0, 0, -1e6)", 1, "farther than 100"},
        PushCase{"PushAtTheReachOfAPush", 0, {CPPhysicData::kLightestBody},
                 "PlayerApplyImpulse(x, y + 99, z, 0, 0, 1e6)", 1, ""},
        PushCase{"ThirtyPassesUpThenNinetyDown", 1, {track_test::kCarMass},
                 "ApplyImpulse(rival, 0, 0, pass <= 30 and 1e6 or -1e6)", 120, "", true},
        PushCase{"BoxThreeUnderTheOriginEightPassesUpThenDown", 1, kBoxThreeUnderTheOrigin,
                 "ApplyImpulse(rival, 0, 0, pass <= 8 and 1e6 or -1e6)", 120, ""},
        PushCase{"UpEveryPassForTenSeconds", 0, {track_test::kCarMass}, "PlayerApplyImpulse(0, 0, 1e6)", 600, "",
                 true},
        PushCase{"AtAnArmOfNinetyNineEveryPassForTenSeconds", 0, {track_test::kCarMass},
                 "local px, py, pz = GetPosition(car) PlayerApplyImpulse(px, py + 99, pz, 0, 0, 1e6)", 600, "", true},
        PushCase{"AtAFarPointEveryPass", 0, {track_test::kCarMass}, "PlayerApplyImpulse(x, 99999, z, 0, 0, 100)", 60,
                 "farther than 100"},
        PushCase{"BlastsOnEitherSideOfACarHighUp", 1, {track_test::kCarMass},
                 "if pass == 1 then SetPosition(car, x, y, 480) end local bx, by, bz = GetPosition(car) "
                 "Explosion('e9', bx + (pass % 2 == 0 and 2 or -2), by, bz)",
                 300, ""},
        PushCase{"FourMillionFoldBlastsAPassUnderTheCar", 1, {track_test::kCarMass},
                 "local bx, by, bz = GetPosition(rival) for i = 1, 4 do Explosion('e6', bx, by, bz - 1) end", 60,
                 "", true}),
    [](const ::testing::TestParamInfo<PushCase>& info) { return info.param.name; });

// A number the script functions set on a vehicle or its car, and the
// value each test call starts from: away from every bound a function keeps
// it in, so a bad number that slips through shows.
struct VehicleValue {
    const char* name;
    float start;
    float (*read)(const CPPlayer&);
    void (*write)(CPPlayer&, float);
};

const VehicleValue kVehicleValues[] = {
    {"nitro reserve", 50.0f, [](const CPPlayer& v) { return v.GetCar()->GetNitroReserve(); },
     [](CPPlayer& v, float x) { v.GetCar()->SetNitroReserve(x); }},
    {"nitro request", 0.5f, [](const CPPlayer& v) { return v.GetCar()->GetNitroRequest(); },
     [](CPPlayer& v, float x) { v.GetCar()->SetNitroRequest(x); }},
    {"engine moment", 1.0f, [](const CPPlayer& v) { return v.GetCar()->GetEngineMoment(); },
     [](CPPlayer& v, float x) { v.GetCar()->SetEngineMoment(x); }},
    {"life", 50000.0f, [](const CPPlayer& v) { return v.GetLife(); }, [](CPPlayer& v, float x) { v.SetLife(x); }},
    {"damage", 10.0f, [](const CPPlayer& v) { return v.GetDamage(); },
     [](CPPlayer& v, float x) { v.SetDamage(x); }},
    {"ability count", 3.0f, [](const CPPlayer& v) { return static_cast<float>(v.GetAbilityCount()); },
     [](CPPlayer& v, float x) { v.SetAbilityCount(static_cast<int32_t>(x)); }},
    {"time bonus", 1.0f, [](const CPPlayer& v) { return v.GetTimeBonus(); },
     [](CPPlayer& v, float x) { v.SetTimeBonus(x); }},
};

class EveryFunctionOnTrackTest : public ScriptOnTrackTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The level's vehicles while it lasts (a call may delete it).
    static std::vector<CPPlayer*> Vehicles() {
        std::vector<CPPlayer*> vehicles;
        if (const CPLevel* const level = GetLevel()) {
            for (const auto& object : level->Opponents) {
                auto* const vehicle = static_cast<CPPlayer*>(object.Get());
                if (vehicle->GetCar() != nullptr) {
                    vehicles.push_back(vehicle);
                }
            }
        }
        return vehicles;
    }

    static std::vector<float> Values() {
        std::vector<float> values;
        for (const CPPlayer* const vehicle : Vehicles()) {
            for (const VehicleValue& value : kVehicleValues) {
                values.push_back(value.read(*vehicle));
            }
        }
        return values;
    }

    static void SetStartValues() {
        for (CPPlayer* const vehicle : Vehicles()) {
            for (const VehicleValue& value : kVehicleValues) {
                value.write(*vehicle, value.start);
            }
        }
    }

    // After a call with a bad number each value is where the call started
    // it (the number refused) or where the same call with an ordinary
    // number in that place left it (the number not read).
    static void ExpectRefusedOrUnread(const std::vector<float>& ordinary, const std::string& call) {
        const std::vector<float> values = Values();
        if (values.size() != ordinary.size()) {
            return;
        }
        const size_t count = std::size(kVehicleValues);
        for (size_t i = 0; i < values.size(); ++i) {
            const VehicleValue& value = kVehicleValues[i % count];
            EXPECT_TRUE(values[i] == value.start || values[i] == ordinary[i])
                << call << ": vehicle " << i / count << "'s " << value.name << " is " << values[i] << ", not "
                << value.start << " as before nor " << ordinary[i] << " as with an ordinary number";
        }
    }
};

// Each argument set is called with a NaN, an infinity of either sign and a
// number beyond the floats in each of its number places in turn, the other
// numbers ordinary: bare numbers, then after the player's car, the blast's
// name, and the blast's name with the car. Seven numbers reach the widest
// call that places, turns or pushes something. Each argument set is first
// called with ordinary numbers alone, and every call starts from the same
// vehicle values. Every call with a bad number is followed by a pass, so a
// later call cannot mend what an earlier one did.
TEST_P(EveryFunctionOnTrackTest, LeavesEveryBodyAndValueAsAnOrdinaryNumberWould) {
    const CPRefPtr<CPLuaScript> script = StartScript("local f = " + GetParam() + R"(
local bad = {0/0, 1/0, -1/0, 1e39}
local heads = {{n = 0}, {n = 1, player}, {n = 1, 'e9'}, {n = 2, 'e9', player}}
local numbers = 7
for h, head in ipairs(heads) do
  local ordinary = {}
  for i = 1, head.n do ordinary[i] = head[i] end
  for i = head.n + 1, head.n + numbers do ordinary[i] = 2 end
  ordinaryCall = true
  pcall(f, unpack(ordinary, 1, head.n + numbers))
  Update()
  ordinaryCall = false
  for place = head.n + 1, head.n + numbers do
    for _, value in ipairs(bad) do
      local args = {}
      for i = 1, head.n + numbers do args[i] = ordinary[i] end
      args[place] = value
      call = 'argument set ' .. h .. ', ' .. tostring(value) .. ' in place ' .. place
      pcall(f, unpack(args, 1, head.n + numbers))
      Update()
    end
  end
end
done = true
)");
    // A call may have stopped the game: the passes then change nothing.
    DeltaTime = track_test::kPass;
    std::vector<float> ordinary;
    SetStartValues();
    for (script->Update(); ScriptGlobal(*script, "done") != "true" && !script->IsKilled(); script->Update()) {
        if (ScriptGlobal(*script, "ordinaryCall") == "true") {
            ordinary = Values();
        } else {
            const std::string call = GetParam() + ", " + ScriptGlobal(*script, "call");
            ExpectRefusedOrUnread(ordinary, call);
            ExpectEveryBodyInTheWorld(call);
            kernel_.RunPass();
        }
        SetStartValues();
    }
    for (int pass = 0; pass < 30 && kernel_.RunPass(); ++pass) {
    }
    ExpectEveryBodyInTheWorld(GetParam() + ", passes later");
}

INSTANTIATE_TEST_SUITE_P(EveryName, EveryFunctionOnTrackTest, ::testing::ValuesIn(RegisteredNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
