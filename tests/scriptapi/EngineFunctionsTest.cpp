/*
 * Checks the engine-level script functions by starting a small script, running one pass and
 * reading its globals back as text. Most tests use Run or RunAndRead. Tests that need commands
 * queue them with QueueCommand, or register the script with a CPScriptManager so SendCommandByName
 * and SendCommandByCategory can reach it by name or category. Handle tests turn engine objects
 * into numeric text with CPScriptHandles::Format, turn it back with StringToPointer, and check
 * reference counts around CollectGarbage. The last test drives RegisterFunctionTable on a bare Lua
 * state.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/FrameValues.h"
#include "core/PKernel.h"
#include "core/PScriptHandles.h"
#include "script/PScriptManager.h"
#include "scriptapi/ScriptRegistry.h"
#include "support/LogCapture.h"
#include "support/ScriptRun.h"
#include "support/TestObjects.h"

namespace {

class EngineFunctionsTest : public ::testing::Test {
protected:
    // Collects garbage after each test, so objects a test released are gone before the next one
    // starts.
    void TearDown() override { CollectGarbage(); }

    // Runs one pass of a script whose source is the text given.
    CPRefPtr<CPLuaScript> Run(const std::string& source) {
        CPRefPtr<CPLuaScript> script = StartTestScript("probe", source);
        script->Update();
        return script;
    }
    // The global is read as text after the pass, so an unset one reads as "nil".
    std::string RunAndRead(const std::string& source, const char* global = "result") {
        return ScriptGlobal(*Run(source), global);
    }

    LogCapture log;
};

TEST_F(EngineFunctionsTest, GetDeltaTimeReadsTheFrameTime) {
    DeltaTime = 0.25f;
    EXPECT_EQ(RunAndRead("result = GetDeltaTime()"), "0.25");
    // DeltaTime is shared frame state, so it goes back to zero for later tests.
    DeltaTime = 0.0f;
}

TEST_F(EngineFunctionsTest, ToIntTruncatesTowardZero) {
    // Text is converted first: '9.5' gives 9, and nil gives 0.
    EXPECT_EQ(RunAndRead("result = ToInt(-2.7) .. ',' .. ToInt(2.7) .. ',' .. ToInt('9.5') .. ',' .. ToInt(nil)"),
              "-2,2,9,0");
}

// NaN, made by the script or read from a text, has no whole part.
TEST_F(EngineFunctionsTest, ToIntOfNaNIsZero) {
    // n == n being true shows the result is a real number, not NaN.
    EXPECT_EQ(RunAndRead("local n = ToInt(0/0) result = n .. ',' .. ToInt('nan') .. ',' .. tostring(n == n)"),
              "0,0,true");
}

TEST_F(EngineFunctionsTest, CheckStringReturnsItsTextOrEndsTheScript) {
    // A number argument is accepted and comes back as its text, "12".
    EXPECT_EQ(RunAndRead("result = CheckString('abc') .. CheckString(12)"), "abc12");
    // With no argument the script is killed at the call, so the assignment after it never runs and
    // reached stays nil.
    const CPRefPtr<CPLuaScript> script = Run("CheckString() reached = true");
    EXPECT_TRUE(script->IsKilled());
    EXPECT_EQ(ScriptGlobal(*script, "reached"), "nil");
    EXPECT_TRUE(log.Contains("bad argument #1 to 'CheckString'"));
}

struct SplitCase {
    const char* call;
    const char* joined;  // the results joined with "|"
};

TEST_F(EngineFunctionsTest, SplitStringPushesEveryToken) {
    // Spaces around the text are trimmed, an empty separator leaves the text whole, and quotes
    // keep a separator inside one token and are dropped. A separator may be several characters,
    // and an empty text joins to "".
    const SplitCase cases[] = {
        {"SplitString('1;2;3', ';')", "1|2|3"},
        {"SplitString('  a b  ', ';')", "a b"},
        {"SplitString('a,b', '')", "a,b"},
        {"SplitString('x,\"a,b\",y', ',')", "x|a,b|y"},
        {"SplitString('1::2::3', '::')", "1|2|3"},
        {"SplitString('', ',')", ""},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(RunAndRead(std::string("result = table.concat({") + c.call + "}, '|')"), c.joined) << c.call;
    }
}

TEST_F(EngineFunctionsTest, SplitStringReturnsManyResults) {
    // 300 tokens for 't,' repeated 300 times: the trailing separator adds no empty token.
    EXPECT_EQ(RunAndRead("result = select('#', SplitString(string.rep('t,', 300), ','))"), "300");
}

TEST_F(EngineFunctionsTest, GetCurrentParamsReturnsManyResults) {
    const CPRefPtr<CPLuaScript> script = StartTestScript("many", R"(
SetNextCommand(globalObject)
result = select('#', GetCurrentParams(globalObject))
)");
    // 300 commas: 300 empty parameters.
    script->QueueCommand("many", std::string(300, ','));
    // The command with 300 commas waits in the queue until SetNextCommand in this pass takes it
    // up.
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "result"), "300");
}

// Lists longer than a script's stack holds (8000 values) reach it cut
// short, with a log line; the script goes on.
TEST_F(EngineFunctionsTest, ListsLongerThanTheStackReachTheReaderCutShort) {
    // The manager lets SendCommandByName find the reader by its name.
    CPScriptManager manager;
    const CPRefPtr<CPLuaScript> reader = StartTestScript("reader", R"(
Update()
SetNextCommand(globalObject)
params = select('#', GetCurrentParams(globalObject))
tokens = select('#', SplitString(string.rep('t,', 9000), ','))
reached = true
)");
    manager.AddScript(reader, {});
    // The first pass stops at the reader's own Update(), before it reads any command.
    reader->Update();
    // A second script sends 9000 commas, more parameters than the reader's stack takes.
    Run("SendCommandByName('reader', 'many', string.rep(',', 9000))");
    // The resumed pass takes the command and also splits a 9000-token text; each list arrives cut
    // short.
    reader->Update();
    EXPECT_FALSE(reader->IsKilled());
    EXPECT_EQ(ScriptGlobal(*reader, "reached"), "true");
    for (const char* global : {"params", "tokens"}) {
        const int count = std::stoi(ScriptGlobal(*reader, global));
        // Only a range is checked: each list must be cut to somewhat under the 8000 values.
        EXPECT_GT(count, 7900) << global;
        EXPECT_LT(count, 8000) << global;
    }
    EXPECT_TRUE(log.Contains("texts reach the script: its stack holds no more"));
}

TEST_F(EngineFunctionsTest, CommandFunctionsIgnoreAForeignHandle) {
    CPRefPtr<Thing> thing(new Thing);
    const std::string handle = CPScriptHandles::Format(thing.Get());
    const CPRefPtr<CPLuaScript> script = StartTestScript("foreign", R"(
local other = StringToPointer(")" + handle + R"(")
result = tostring(SetNextCommand(other)) .. tostring(SetNextCommand(nil)) ..
         select('#', GetCurrentCommand(other)) .. select('#', GetCurrentParams(io.stdout))
)");
    script->QueueCommand("kept", "");
    script->Update();
    // Both SetNextCommand calls give false, and the reads with the foreign handle and with
    // io.stdout give no values at all.
    EXPECT_EQ(ScriptGlobal(*script, "result"), "falsefalse00");
    // The foreign calls leave the queued "kept" command untouched, so the host still advances to
    // it.
    ASSERT_TRUE(script->NextCommand());
    EXPECT_EQ(script->GetCurrentCommand()->GetCommand(), "kept");
}

TEST_F(EngineFunctionsTest, ReadingPastTheLastCommandGivesNothing) {
    const CPRefPtr<CPLuaScript> script = StartTestScript("drain", R"(
SetNextCommand(globalObject)
first = GetCurrentCommand(globalObject)
more = SetNextCommand(globalObject)
result = select('#', GetCurrentCommand(globalObject))
)");
    script->QueueCommand("only", "");
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "first"), "only");
    EXPECT_EQ(ScriptGlobal(*script, "more"), "false");
    // Past the only command, SetNextCommand gives false and GetCurrentCommand then gives no value
    // at all, not even nil.
    EXPECT_EQ(ScriptGlobal(*script, "result"), "0");
}

TEST_F(EngineFunctionsTest, ScriptsSendCommandsThroughTheHost) {
    CPScriptManager manager;
    const CPRefPtr<CPLuaScript> reader = StartTestScript("reader", kCommandReader);
    // SendCommandByCategory matches on the "readers" category.
    manager.AddScript(reader, {"readers"});
    reader->Update();
    Run(R"(
SendCommandByName("reader", "by_name", "1,2")
SendCommandByCategory("readers", "by_category", "")
SendCommandByName("nobody", "lost", "")
)");
    reader->Update();
    // kCommandReader records each command as its name with its parameters joined by "|"; the send
    // to "nobody" is dropped and the sender goes on.
    EXPECT_EQ(ScriptGlobal(*reader, "seen"), "by_name(1|2);by_category();");
    // A send that lacks its parameter text kills the sender.
    EXPECT_TRUE(Run("SendCommandByName('reader', 'missing parameters')")->IsKilled());
}

TEST_F(EngineFunctionsTest, HandleSurvivesATextRoundTrip) {
    CPRefPtr<Thing> thing(new Thing);
    const std::string text = CPScriptHandles::Format(thing.Get());
    const CPRefPtr<CPLuaScript> script = Run(R"(
self = PointerToString(globalObject)
same = StringToPointer(self) == globalObject
engine = PointerToString(StringToPointer(")" + text + R"("))
)");
    // globalObject prints as the script's own handle number.
    EXPECT_EQ(ScriptGlobal(*script, "self"), std::to_string(CPScriptHandles::HandleOf(script.Get())));
    EXPECT_EQ(ScriptGlobal(*script, "same"), "true");
    // An engine object's handle text survives StringToPointer and PointerToString unchanged.
    EXPECT_EQ(ScriptGlobal(*script, "engine"), text);
}

TEST_F(EngineFunctionsTest, StaleAndForgedHandlesReadAsNull) {
    CPRefPtr<Thing> thing(new Thing);
    const std::string stale = CPScriptHandles::Format(thing.Get());
    // Dropping the last reference and collecting leaves the handle text stale.
    thing = nullptr;
    CollectGarbage();
    const std::string source = "result = PointerToString(StringToPointer('" + stale +
                               "')) .. PointerToString(StringToPointer('2000000000')) .. "
                               "PointerToString(StringToPointer('junk')) .. PointerToString(io.stdout) .. "
                               "PointerToString(nil) .. tostring(StringToPointer('99999') == StringToPointer('0'))";
    // A stale handle, an unissued number, junk text, a non-object value and nil each print as "0",
    // and an unknown handle equals the null one.
    EXPECT_EQ(RunAndRead(source), "00000true");
}

TEST_F(EngineFunctionsTest, ScriptReleasesOnlyReferencesScriptsTook) {
    CPRefPtr<Thing> thing(new Thing);
    const std::string handle = CPScriptHandles::Format(thing.Get());
    Run("local h = StringToPointer('" + handle + "') AddRef(h) AddRef(h) Release(h)");
    // One engine reference plus the script's net one: 1 + 2 - 1 = 2.
    EXPECT_EQ(thing->GetRefCount(), 2);
    EXPECT_FALSE(log.Contains("Release ignored"));
    // The first Release drops the script's reference; the second finds none and is ignored with a
    // log line.
    Run("local h = StringToPointer('" + handle + "') Release(h) Release(h)");
    EXPECT_EQ(thing->GetRefCount(), 1) << "the engine's own reference stays";
    EXPECT_TRUE(log.Contains("Release ignored: scripts hold no reference to Thing"));
    CollectGarbage();
    // The handle still resolves after a collection, so the ignored Release did not free the
    // object.
    EXPECT_EQ(CPScriptHandles::Find<Thing>(std::stoi(handle)), thing.Get());
}

TEST_F(EngineFunctionsTest, KillAllTasksMarksEveryRunningTask) {
    CPKernel kernel;
    const CPRefPtr<CPLuaScript> killer = LoadTestScript("killer", "KillAllTasks() Update()");
    const CPRefPtr<CPLuaScript> bystander = LoadTestScript("bystander", "Update()");
    ASSERT_TRUE(kernel.AddTask(killer));
    ASSERT_TRUE(kernel.AddTask(bystander));
    // The killer's own pass ends every task the kernel holds, the bystander included.
    killer->Update();
    EXPECT_TRUE(killer->IsKilled());
    EXPECT_TRUE(bystander->IsKilled());
    // Without a kernel, KillAllTasks does nothing and the script goes on.
    EXPECT_EQ(RunAndRead("KillAllTasks() result = 'no kernel is fine'"), "no kernel is fine");
}

TEST_F(EngineFunctionsTest, DumpObjectsWritesTheReport) {
    CPRefPtr<Thing> thing(new Thing);
    // Released but not yet collected, the object still shows in the report.
    thing = nullptr;
    Run("DumpObjects()");
    EXPECT_TRUE(log.Contains("Thing"));
}

// Two functions told apart by the text they return, so the registry test can see which one a name
// is bound to.
int First(lua_State* state) {
    lua_pushstring(state, "first");
    return 1;
}

int Second(lua_State* state) {
    lua_pushstring(state, "second");
    return 1;
}

TEST(ScriptRegistryTest, LaterTableReplacesAnEarlierName) {
    // Each table ends with an entry whose name is null.
    const ScriptFunction earlier[] = {{"Shared", First}, {"OnlyEarlier", First}, {nullptr, nullptr}};
    const ScriptFunction later[] = {{"Shared", Second}, {nullptr, nullptr}};
    lua_State* const state = luaL_newstate();
    RegisterFunctionTable(state, earlier);
    RegisterFunctionTable(state, later);
    ASSERT_EQ(luaL_dostring(state, "return Shared() .. OnlyEarlier()"), 0);
    // "second" shows the later table won for Shared, and "first" shows that OnlyEarlier kept its
    // binding.
    EXPECT_STREQ(lua_tostring(state, -1), "secondfirst");
    lua_close(state);
}

}  // namespace
