// A script's finaliser that runs while a registered function reads engine
// memory may free or move that memory. No finaliser runs until the function
// has returned; it runs at the script's next allocation after that.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "Input/NInput.h"
#include "Sound/PMusic.h"
#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/LevelLife.h"
#include "game/puzzle/PLevel.h"
#include "interface/PInterface.h"
#include "platform/input/ScriptedInputBackend.h"
#include "scriptapi/RegisteredNames.h"
#include "scriptapi/ScriptRegistry.h"
#include "support/FinaliserArm.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace {

std::string ActionLines(int count) {
    std::string lines;
    for (int i = 1; i <= count; ++i) {
        lines += "action" + std::to_string(i) + ";Action" + std::to_string(i) + ";Space;false\r\n";
    }
    return lines;
}

bool IsRegisteredFunction(lua_CFunction function) {
    for (const ScriptFunction* table : {g_EngineFunctions, g_GameFunctions, g_ExtraFunctions}) {
        for (const ScriptFunction* entry = table; entry->name != nullptr; ++entry) {
            if (entry->function == function) {
                return true;
            }
        }
    }
    return false;
}

// A finaliser: counts its runs in the global "finalised", and sets the
// global "ranInside" when a registered function is running below it.
int NoteWhereFinaliserRuns(lua_State* state) {
    lua_Debug frame;
    for (int level = 1; lua_getstack(state, level, &frame) != 0; ++level) {
        lua_getinfo(state, "f", &frame);
        const bool registered = lua_iscfunction(state, -1) != 0 && IsRegisteredFunction(lua_tocfunction(state, -1));
        lua_pop(state, 1);
        if (registered) {
            lua_pushboolean(state, 1);
            lua_setglobal(state, "ranInside");
        }
    }
    lua_getglobal(state, "finalised");
    lua_pushnumber(state, lua_tonumber(state, -1) + 1);
    lua_setglobal(state, "finalised");
    lua_pop(state, 1);
    return 0;
}

// The services the registered functions read, in a scratch game folder: the
// game data, the one level, the key bindings over scripted devices (two
// actions, and "more.cfg" with 300), the music task (whose pieces never
// open), an interface and a plain object. Scripts reach the interface as
// "ui" and the object as "thing".
class ScriptWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::input::SetInputBackend(backend_);
        WriteBytes("Actions.cfg", Bytes(ActionLines(2)));
        WriteBytes("more.cfg", Bytes(ActionLines(300)));
        ASSERT_TRUE(input_->Begin());
        // The one level; DestroyLevel deletes it unless a script did.
        static_cast<void>(new CPLevel);
    }

    // What any registered function may have changed goes back too.
    void TearDown() override {
        DestroyLevel();
        plat::input::SetInputBackend(nullptr);
        input_ = nullptr;
        music_ = nullptr;
        ui_->Remove();
        ui_ = nullptr;
        thing_->Remove();
        thing_ = nullptr;
        CPScriptHandles::DropAllScriptReferences();
        ResetSettings();
        TimeScale = 1.0f;
        DeltaTime = 0.0f;
        CollectGarbage();
    }

    // One pass of a script that knows "ui", "thing", arm (kArmFinaliser) and
    // NoteWhereFinaliserRuns, then runs the source.
    CPRefPtr<CPLuaScript> RunScript(const std::string& source) const {
        const std::string objects = "local ui = StringToPointer('" + CPScriptHandles::Format(ui_.Get()) + "')\n" +
                                    "local thing = StringToPointer('" + CPScriptHandles::Format(thing_.Get()) + "')\n";
        const CPRefPtr<CPLuaScript> script = StartTestScript("probe", objects + kArmFinaliser + source);
        lua_register(script->GetThread(), "NoteWhereFinaliserRuns", NoteWhereFinaliserRuns);
        script->Update();
        return script;
    }

    ScratchFolder folder_;
    LogCapture log_;
    CPGameData data_;
    std::shared_ptr<plat::input::ScriptedInputBackend> backend_ = std::make_shared<plat::input::ScriptedInputBackend>();
    CPRefPtr<CNInput> input_{new CNInput};
    CPRefPtr<CPMusic> music_{new CPMusic([](std::shared_ptr<plat::audio::FilterGraph>&) { return plat::E_FAIL; })};
    CPRefPtr<CPInterface> ui_{new CPInterface};
    CPRefPtr<CPGameObject> thing_{new CPGameObject("thing")};
};

struct ReadCase {
    const char* function;
    const char* setup;      // before the read
    const char* read;       // body of read(): calls the function once, returns a text
    const char* finaliser;  // changes, frees or moves what the function reads
    const char* before;     // what read() gives while the finaliser waits
    const char* after;      // what it gives once the finaliser ran
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.function; }

class FinaliserDuringCallTest : public ScriptWorldTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FinaliserDuringCallTest, WaitsUntilTheFunctionHasReturned) {
    const ReadCase& c = GetParam();
    const std::string summary = R"(
local function summary(text)
  if #text > 60 then return #text .. " characters" end
  return text
end
finalised = false
)";
    const CPRefPtr<CPLuaScript> script = RunScript(summary + c.setup + "\nlocal function read() " + c.read + " end\n" +
                                                   "arm(function() " + c.finaliser + " finalised = true end)\n" + R"(
result = read()
local made = {}
ranAtTheNextAllocation = finalised
collectgarbage()
afterwards = read()
)");
    EXPECT_EQ(ScriptGlobal(*script, "result"), c.before);
    EXPECT_EQ(ScriptGlobal(*script, "ranAtTheNextAllocation"), "true");
    EXPECT_EQ(ScriptGlobal(*script, "afterwards"), c.after);
}

// Each text starts longer than a string keeps in place, so replacing it
// frees its memory.
INSTANTIATE_TEST_SUITE_P(
    Readers, FinaliserDuringCallTest,
    ::testing::Values(
        ReadCase{"GetProfileName", "SetProfileName('a profile name long enough for the heap')",
                 "return summary(GetProfileName())", "SetProfileName(string.rep('p', 5000))",
                 "a profile name long enough for the heap", "5000 characters"},
        ReadCase{"GetPlayerName", "SetPlayerName('a player name long enough for the heap')",
                 "return summary(GetPlayerName())", "SetPlayerName(string.rep('n', 5000))",
                 "a player name long enough for the heap", "5000 characters"},
        ReadCase{"GetCarInfo",
                 "SetCarInfo('w1', 'w2', 'w3', 'e1', 'e2', 'b', 'en', 'ar', 'sw', 2, 'a mine name long enough for "
                 "the heap')",
                 "return summary((select(11, GetCarInfo())))",
                 "SetCarInfo('', '', '', '', '', '', '', '', '', 0, string.rep('m', 5000))",
                 "a mine name long enough for the heap", "5000 characters"},
        ReadCase{"GetCursor", "SetCursor(ui, 'a cursor name long enough for the heap')",
                 "return summary(GetCursor(ui))", "SetCursor(ui, string.rep('c', 5000))",
                 "a cursor name long enough for the heap", "5000 characters"},
        ReadCase{"GetMusicName", "PlayMusic('a piece name long enough for the heap.ogg')",
                 "return summary(GetMusicName())", "PlayMusic(string.rep('m', 5000))",
                 "a piece name long enough for the heap.ogg", "5000 characters"},
        ReadCase{"GetBonusList", "AddBonus(thing, 1) AddBonus(thing, 2)", "return #GetBonusList() .. ' bonuses'",
                 "for i = 1, 200 do AddBonus(thing, i) end", "2 bonuses", "202 bonuses"},
        ReadCase{"GetActionNames", "",
                 "local n, keys, values = GetActionNames() return n .. ' ' .. #keys .. ' ' .. #values",
                 "LoadActions('more.cfg')", "2 2 2", "300 300 300"},
        ReadCase{"GetAIDamage", "", "return tostring((GetAIDamage(12345)))", "DeleteLevel()", "0", "nil"},
        ReadCase{"IsPlayerDead", "", "return tostring((IsPlayerDead(12345)))", "DeleteLevel()", "false", "nil"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.function); });

struct WayCase {
    const char* name;
    // Lines of arm(finaliser) that leave garbage with that finaliser.
    const char* arm;
};

void PrintTo(const WayCase& c, std::ostream* out) { *out << c.name; }

class FinaliserWayTest : public ScriptWorldTest, public ::testing::WithParamInterface<WayCase> {};

// However a script gives something a finaliser, it does not run while a
// function reads what the finaliser frees: the profile name, which it
// replaces with a longer one.
TEST_P(FinaliserWayTest, NoneRunsWhileAFunctionReadsWhatItFrees) {
    const CPRefPtr<CPLuaScript> script = RunScript(std::string(R"(
ranInside = false
SetProfileName('a profile name long enough for the heap')
local function arm(finaliser)
  collectgarbage()
)") + GetParam().arm + R"(
  collectgarbage("stop")
  collectgarbage("restart")
end
arm(function() NoteWhereFinaliserRuns() SetProfileName(string.rep('p', 5000)) end)
result = GetProfileName()
)");
    EXPECT_EQ(ScriptGlobal(*script, "result"), "a profile name long enough for the heap");
    EXPECT_EQ(ScriptGlobal(*script, "ranInside"), "false");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FinaliserWayTest,
    ::testing::Values(
        WayCase{"AProxy", "local proxy = newproxy(true) getmetatable(proxy).__gc = finaliser proxy = nil"},
        WayCase{"AProxySharingAMetatable",
                "local first = newproxy(true) local second = newproxy(first) getmetatable(first).__gc = finaliser "
                "first, second = nil, nil"},
        WayCase{"AProxysMetatableRawly",
                "local proxy = newproxy(true) rawset(getmetatable(proxy), '__gc', finaliser) proxy = nil"},
        WayCase{"TheFilesMetatable", "getmetatable(io.stdout).__gc = finaliser local file = io.tmpfile() file = nil"},
        WayCase{"TheFilesMetatableRawly",
                "rawset(getmetatable(io.stdout), '__gc', finaliser) local file = io.tmpfile() file = nil"},
        WayCase{"AFilesIndex", "io.stdout.__index.__gc = finaliser local file = io.tmpfile() file = nil"}),
    [](const ::testing::TestParamInfo<WayCase>& info) { return std::string(info.param.name); });

class EveryRegisteredFunctionTest : public ScriptWorldTest, public ::testing::WithParamInterface<std::string> {};

// Each argument set is called with a collection due: none, numbers where
// texts may be read (turning them into text allocates), and each object of
// the world first.
TEST_P(EveryRegisteredFunctionTest, RunsNoFinaliserWhileItRuns) {
    const CPRefPtr<CPLuaScript> script = RunScript(R"(
local sets = {
  {n = 0},
  {n = 4, 12345, 12345, 12345, 12345},
  {n = 4, globalObject, 12345, 12345, 12345},
  {n = 4, ui, 12345, 12345, 12345},
  {n = 4, thing, 12345, 12345, 12345},
}
local f = )" + GetParam() + R"(
ranInside = false
finalised = 0
for i = 1, #sets do
  local args = sets[i]
  arm(NoteWhereFinaliserRuns)
  pcall(f, unpack(args, 1, args.n))
end
collectgarbage()
calls = #sets
)");
    EXPECT_EQ(ScriptGlobal(*script, "ranInside"), "false");
    EXPECT_EQ(ScriptGlobal(*script, "calls"), "5") << "the pass did not run through";
    EXPECT_EQ(ScriptGlobal(*script, "finalised"), "5") << "no collection was due at a call";
}

INSTANTIATE_TEST_SUITE_P(EveryName, EveryRegisteredFunctionTest, ::testing::ValuesIn(RegisteredNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
