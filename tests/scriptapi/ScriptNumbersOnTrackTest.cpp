// Script calls on the test track, through the real loader, kernel, script
// host and Bullet: a number that is not finite, or beyond the floats,
// reaches no body, position or step; it is refused with a log line naming
// the function, and the call does nothing. Impulses that are finite but
// huge, or many in one pass, change a car's speed by no more than one
// step's push. Either way every body stays finite, over the ground and
// above it.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "game/puzzle/LevelLife.h"
#include "game/vehicles/TrackFixture.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"
#include "scriptapi/RegisteredNames.h"
#include "support/ScriptRun.h"

namespace {

namespace kit = plat::physics;

// Push factor 30 and size 4, no debris, sprites or bursts.
constexpr const char* kWeapons = "e9 s_explosion error.tga;;;0;30;0;1;1;1;4;0;0;0;1,1,1;;0;;0;;none\n";

// The track with the blast "e9"; scripts know the player's car as "player"
// and a computer car as "rival". The level's life is the scripts' as in the
// game: one may stop or delete it.
class ScriptOnTrackTest : public track_test::TrackFixture {
protected:
    void SetUp() override {
        WriteTrack(track_test::TrackLevel());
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

    // One pass of a script of the source, which must not fail.
    void RunScript(const std::string& source) const {
        const CPRefPtr<CPLuaScript> script = StartScript(source);
        script->Update();
        EXPECT_FALSE(script->IsKilled()) << source;
    }

    static std::string Local(const char* name, CPPlayer& vehicle) {
        return std::string("local ") + name + " = StringToPointer('" + CPScriptHandles::Format(&vehicle) + "')\n";
    }

    CPPlayer& Vehicle(size_t i) const { return static_cast<CPPlayer&>(*GetLevel()->Opponents.at(i)); }
    static const kit::RigidBody& Body(const CPPlayer& vehicle) { return *vehicle.GetPhysicData()->GetRigidBody(); }
};

// A script's pushes on a car (0 the player's, 1 the computer's), and the
// log line of a refusal (none when the push is taken). Blasts spare the
// player's car.
struct PushCase {
    std::string name;
    size_t car;
    std::string source;
    std::string refusal;
};

void PrintTo(const PushCase& c, std::ostream* out) { *out << c.name; }

class ScriptPushOnTrackTest : public ScriptOnTrackTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ScriptPushOnTrackTest, LeavesTheCarFiniteOnTheGround) {
    const PushCase& c = GetParam();
    const kit::RigidBody& body = Body(Vehicle(c.car));
    const kit::Vec3 before = body.GetVelocity();
    RunScript(c.source);
    const kit::Vec3 change = body.GetVelocity() - before;
    if (c.refusal.empty()) {
        EXPECT_GT(kit::Length(change), 1.0f) << "the push was taken";
        EXPECT_LE(kit::Length(change), kMostPushPerStepUnitsPerSecond * 1.001);
    } else {
        EXPECT_EQ(change, kit::Vec3()) << "the call does nothing";
        EXPECT_TRUE(log_.Contains(c.refusal)) << c.refusal;
    }
    Passes(10.0f);
    ExpectEveryBodyInTheWorld(c.source);
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, ScriptPushOnTrackTest,
    ::testing::Values(
        PushCase{"PlayerImpulseOfNaN", 0, "PlayerApplyImpulse(0/0, 0, 0)",
                 "PlayerApplyImpulse, field \"argument 1\": nan is not a number"},
        PushCase{"PlayerImpulseBeyondTheFloats", 0, "PlayerApplyImpulse(1e39, 0, 0)",
                 "PlayerApplyImpulse, field \"argument 1\": 1e+39 is not a number"},
        PushCase{"PlayerImpulseAtAnEndlessPoint", 0, "PlayerApplyImpulse(0, 1/0, 0, 0, 0, 100)",
                 "PlayerApplyImpulse, field \"argument 2\": inf is not a number"},
        PushCase{"ImpulseOfMinusInfinity", 1, "ApplyImpulse(rival, 0, 0, -1/0)",
                 "ApplyImpulse, field \"argument 4\": -inf is not a number"},
        PushCase{"JumpOfNaN", 0, "Jump(player, 0, 0/0, 0)", "Jump, field \"argument 3\": nan is not a number"},
        PushCase{"PlayerImpulseIntoTheGround", 0, "PlayerApplyImpulse(0, 0, -1e6)", ""},
        PushCase{"JumpIntoTheGround", 1, "Jump(rival, 0, 0, -1e6)", ""},
        PushCase{"AThousandBlastsOverTheCar", 1,
                 "local x, y, z = GetPosition(rival) for i = 1, 1000 do Explosion('e9', x, y, z + 1.5) end", ""}),
    [](const ::testing::TestParamInfo<PushCase>& info) { return info.param.name; });

class EveryFunctionOnTrackTest : public ScriptOnTrackTest, public ::testing::WithParamInterface<std::string> {};

// Each argument set is called with a NaN, an infinity of either sign and a
// number beyond the floats in each of its number places in turn, the other
// numbers ordinary: bare numbers, then after the player's car, the blast's
// name, and the blast's name with the car. Seven numbers reach the widest
// call that places, turns or pushes something. Every call is followed by a
// pass, so a later call cannot mend what an earlier one did.
TEST_P(EveryFunctionOnTrackTest, LeavesEveryBodyFiniteOnTheGround) {
    const CPRefPtr<CPLuaScript> script = StartScript("local f = " + GetParam() + R"(
local bad = {0/0, 1/0, -1/0, 1e39}
local heads = {{n = 0}, {n = 1, player}, {n = 1, 'e9'}, {n = 2, 'e9', player}}
local numbers = 7
for h, head in ipairs(heads) do
  for place = head.n + 1, head.n + numbers do
    for _, value in ipairs(bad) do
      local args = {}
      for i = 1, head.n do args[i] = head[i] end
      for i = head.n + 1, head.n + numbers do args[i] = i == place and value or 2 end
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
    for (script->Update(); ScriptGlobal(*script, "done") != "true" && !script->IsKilled(); script->Update()) {
        ExpectEveryBodyInTheWorld(GetParam() + ", " + ScriptGlobal(*script, "call"));
        kernel_.RunPass();
    }
    for (int pass = 0; pass < 30 && kernel_.RunPass(); ++pass) {
    }
    ExpectEveryBodyInTheWorld(GetParam() + ", passes later");
}

INSTANTIATE_TEST_SUITE_P(EveryName, EveryFunctionOnTrackTest, ::testing::ValuesIn(RegisteredNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
