// A registered function holds the script's collector while it runs, also
// when script code runs inside it; what the script asked of collectgarbage
// stands, and the collector goes on once the outermost call has ended.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scriptapi/ScriptRegistry.h"
#include "support/FinaliserArm.h"
#include "support/ScriptRun.h"

namespace {

// Calls its first argument with the others and returns what it returns: a
// registered function that runs script code.
int CallArgument(lua_State* state) {
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

// A finaliser that sets "finalised", and arm (kArmFinaliser).
const std::string kPrologue = std::string(R"(
finalised = false
local function setFinalised() finalised = true end
)") + kArmFinaliser;

struct HoldCase {
    const char* name;
    // Sets "early" to whether the finaliser ran where it must wait, and
    // "late" to whether it ran at the script's first allocation once it may.
    const char* source;
};

void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

class CollectorHoldTest : public ::testing::TestWithParam<HoldCase> {
protected:
    void TearDown() override { CollectGarbage(); }
};

TEST_P(CollectorHoldTest, FinaliserWaitsForItsTurn) {
    static const ScriptFunction kCallBack[] = {{"CallBack", Guarded<CallArgument>}, {nullptr, nullptr}};
    const CPRefPtr<CPLuaScript> script = StartTestScript("holder", kPrologue + GetParam().source);
    RegisterFunctionTable(script->GetThread(), kCallBack);
    script->Update();
    EXPECT_FALSE(script->IsKilled());
    EXPECT_EQ(ScriptGlobal(*script, "early"), "false");
    EXPECT_EQ(ScriptGlobal(*script, "late"), "true");
}

INSTANTIATE_TEST_SUITE_P(
    Holds, CollectorHoldTest,
    ::testing::Values(HoldCase{"AScriptsOwnStopOutlastsACall", R"(
arm(setFinalised)
collectgarbage("stop")
PointerToString(globalObject)
local made = {}
early = finalised
collectgarbage("restart")
local more = {}
late = finalised
)"},
                      HoldCase{"ACallbackRunsNoFinaliserUntilTheOutermostCallHasReturned", R"(
local function callback()
  PointerToString(globalObject)
  local made = {}
  collectgarbage()
  collectgarbage("step")
  return finalised
end
arm(setFinalised)
early = CallBack(callback)
local made = {}
late = finalised
)"},
                      HoldCase{"AnErrorHandlerRunsNoFinaliserAndTheErrorLetsTheCollectorGo", R"(
local function handler()
  local made = {}
  return finalised
end
arm(setFinalised)
local ok
ok, early = xpcall(InitLevel, handler)
local made = {}
late = finalised
)"}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Full collections over many small allocations, each after a call of
// "call": a weakly held key is gone once a cycle has run.
std::string CyclesAfterCalls(const std::string& call) {
    const CPRefPtr<CPLuaScript> script = RunProbe(R"(
local call = )" + call + R"(
local watch = setmetatable({}, {__mode = "k"})
watch[{}] = true
result = 0
for i = 1, 200000 do
  call()
  local made = {i}
  if next(watch) == nil then
    result = result + 1
    watch[{}] = true
  end
end
)");
    return ScriptGlobal(*script, "result");
}

}  // namespace

// A registered call in a script without finalisers leaves the collector's
// pace as it is: restarting a held collector makes a step due at the next
// allocation, which over many calls ran dozens of cycles instead of a few.
TEST(CollectorHoldCost, CallsRunNoMoreCollectionsThanPlainFunctions) {
    const int plain = std::stoi(CyclesAfterCalls("function() end"));
    const int registered = std::stoi(CyclesAfterCalls("GetMoves"));
    EXPECT_GT(plain, 0);
    EXPECT_LE(registered, plain + plain / 2 + 1) << "plain functions ran " << plain << " cycles";
}
