// A registered function holds back the script's finalisers while it runs,
// also when script code runs inside it (a callback, an error handler) and
// whatever the script asks of collectgarbage; they run at the script's
// first allocation once the outermost call has ended. The collector itself
// keeps its pace.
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
                      HoldCase{"AnErrorHandlerRunsNoFinaliserAndTheErrorLetsItRun", R"(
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

// A registered function's work: a list of three texts, as many functions
// that return a list make.
int MakeList(lua_State* state) {
    lua_createtable(state, 3, 0);
    for (int i = 1; i <= 3; ++i) {
        lua_pushliteral(state, "item");
        lua_rawseti(state, -2, i);
    }
    return 1;
}

int Refuse(lua_State* state) { return luaL_error(state, "refused"); }

struct CostCase {
    const char* name;
    const char* finalisers;  // what the script has made before its calls
};

void PrintTo(const CostCase& c, std::ostream* out) { *out << c.name; }

// The same functions with the hold, as "HeldList" and "HeldRefusal", and
// without it, as "PlainList" and "PlainRefusal".
class CollectorHoldCost : public ::testing::TestWithParam<CostCase> {
protected:
    void TearDown() override { CollectGarbage(); }

    // The global "result" of a pass of the source after the case's
    // finalisers were made.
    static std::string Result(const std::string& source) {
        static const ScriptFunction kHeld[] = {
            {"HeldList", Guarded<MakeList>}, {"HeldRefusal", Guarded<Refuse>}, {nullptr, nullptr}};
        const CPRefPtr<CPLuaScript> script =
            StartTestScript("costs", std::string(GetParam().finalisers) + "\n" + source);
        lua_State* const thread = script->GetThread();
        RegisterFunctionTable(thread, kHeld);
        lua_register(thread, "PlainList", MakeList);
        lua_register(thread, "PlainRefusal", Refuse);
        script->Update();
        EXPECT_FALSE(script->IsKilled()) << source;
        return ScriptGlobal(*script, "result");
    }

    // Full collections over 200,000 calls of the function, each followed
    // by a small allocation: a weakly held key is gone once a cycle has run.
    static int CyclesOverCalls(const std::string& function) {
        return std::stoi(Result("local call = " + function + R"(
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
)"));
    }

    // The most the script's memory grows, in kilobytes, over 20,000 calls
    // of the function that each raise an error whose handler makes garbage.
    static double GrowthWithErrorHandlers(const std::string& function) {
        return std::stod(Result("local call = " + function + R"(
local function handler()
  local garbage = {}
  for i = 1, 20 do garbage[i] = {i} end
  return "handled"
end
local base = collectgarbage("count")
result = 0
for i = 1, 20000 do
  xpcall(call, handler)
  result = math.max(result, collectgarbage("count") - base)
end
)"));
    }
};

// Restarting a held collector makes a step due at the next allocation,
// which over many calls runs many cycles instead of a few.
TEST_P(CollectorHoldCost, CallsRunNoMoreCollectionsThanPlainFunctions) {
    const int plain = CyclesOverCalls("PlainList");
    const int held = CyclesOverCalls("HeldList");
    EXPECT_GT(plain, 0);
    EXPECT_LE(held, plain + plain / 2 + 1) << "plain functions ran " << plain << " cycles";
}

// A collector held through a call collects nothing an error handler makes
// inside it; with every allocation inside calls, it never collects at all.
TEST_P(CollectorHoldCost, GarbageMadeInsideACallIsCollectedAsOutsideOne) {
    const double plain = GrowthWithErrorHandlers("PlainRefusal");
    const double held = GrowthWithErrorHandlers("HeldRefusal");
    EXPECT_LE(held, plain * 1.5 + 64) << "plain functions grew the script by " << plain << " KB";
}

INSTANTIATE_TEST_SUITE_P(
    Finalisers, CollectorHoldCost,
    ::testing::Values(CostCase{"NoneMade", ""},
                      CostCase{"AProxyDropped",
                               "do local dropped = newproxy(true) getmetatable(dropped).__gc = function() end end"},
                      CostCase{"AProxyKept", "kept = newproxy(true) getmetatable(kept).__gc = function() end"}),
    [](const ::testing::TestParamInfo<CostCase>& info) { return std::string(info.param.name); });

}  // namespace
