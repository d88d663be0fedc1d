/*
 * Drives CPLuaScript through StartTestScript, LoadTestScript and ScriptGlobal to check what an
 * Update pass does and what it logs. Each Update resumes the script's coroutine once. Yielding 7,
 * or a value read as 7, keeps the script alive, any other end finishes it, and most errors also
 * kill it. Other tests cover re-adding with End and Begin, globals kept per script, the libraries
 * that are opened, command order and parameter splitting, ReleaseAll, a failed allocation inside a
 * registered function, and errors outside a protected call.
 */
#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <string>

#include "scriptapi/ScriptRegistry.h"
#include "support/ChildWait.h"
#include "support/LogCapture.h"
#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"

namespace {

class LuaScriptTest : public ::testing::Test {
protected:
    void TearDown() override { CollectGarbage(); }
    LogCapture log;
};

struct PassCase {
    const char* name;
    const char* source;
    bool alive;
    bool killed;
    const char* logged;  // part of a log line, or "" for none
};

// The test list shows a case by its name.
void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }

class LuaScriptPassTest : public LuaScriptTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(LuaScriptPassTest, FirstPassOutcome) {
    const PassCase& c = GetParam();
    CPRefPtr<CPLuaScript> script = StartTestScript("probe", c.source);
    script->Update();
    EXPECT_EQ(!script->IsFinished(), c.alive);
    EXPECT_EQ(script->IsKilled(), c.killed);
    // IsRunning stays true in every case, so finishing or being killed on the first pass does not
    // clear it.
    EXPECT_TRUE(script->IsRunning());
    // A case with a logged part needs a log line holding it and one naming the script; every other
    // case must log nothing.
    if (*c.logged != '\0') {
        EXPECT_TRUE(log.Contains(c.logged)) << c.source;
        EXPECT_TRUE(log.Contains("probe")) << c.source;
    } else {
        EXPECT_TRUE(log.Lines().empty()) << c.source;
    }
}

// 7.9 truncates to 7, the text '7' counts as 7, and of two values only the first is read.
// error({}) finishes the script without killing it, but the log still mentions a table.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LuaScriptPassTest,
    ::testing::Values(PassCase{"UpdateKeepsAlive", "Update()", true, false, ""},
                      PassCase{"FractionTruncatesToSeven", "coroutine.yield(7.9)", true, false, ""},
                      PassCase{"TextSeven", "coroutine.yield('7')", true, false, ""},
                      PassCase{"SevenFirstOfTwo", "coroutine.yield(7, 'x')", true, false, ""},
                      PassCase{"YieldNothing", "coroutine.yield()", false, false, ""},
                      PassCase{"YieldEight", "coroutine.yield(8)", false, false, ""},
                      PassCase{"YieldWord", "coroutine.yield('seven')", false, false, ""},
                      PassCase{"Returns", "return", false, false, ""},
                      PassCase{"TextError", "error('boom')", false, true, "boom"},
                      PassCase{"NumberError", "error(42)", false, true, "42"},
                      PassCase{"TableError", "error({})", false, false, "table"},
                      PassCase{"CompileError", "this is not Lua", false, true, "'=' expected"},
                      PassCase{"UnclosedCall", "Update(", false, true, "unexpected symbol"}),
    [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

TEST_F(LuaScriptTest, AliveScriptIsResumedOncePerPass) {
    // n counts resumes: after pass k it is k, so each Update resumes exactly once.
    CPRefPtr<CPLuaScript> script = StartTestScript("loop", "n = 0 while true do n = n + 1 Update() end");
    for (int pass = 1; pass <= 3; ++pass) {
        script->Update();
        EXPECT_EQ(ScriptGlobal(*script, "n"), std::to_string(pass));
    }
}

TEST_F(LuaScriptTest, FinishedScriptDoesNothingMore) {
    // The body ends on the first pass; the second Update runs nothing, so n stays 1.
    CPRefPtr<CPLuaScript> script = StartTestScript("once", "n = (n or 0) + 1");
    script->Update();
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "n"), "1");
    EXPECT_TRUE(script->IsFinished());
    EXPECT_FALSE(script->IsKilled());
}

TEST_F(LuaScriptTest, NothingRunsBeforeBegin) {
    // Loaded but never begun, the script runs nothing on Update and reads as finished.
    CPRefPtr<CPLuaScript> script = LoadTestScript("idle", "ran = true Update()");
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "ran"), "nil");
    EXPECT_TRUE(script->IsFinished());
}

// The body has ended: adding the script again must not run anything left
// on the coroutine, and the script is stopped instead.
TEST_F(LuaScriptTest, EndedCoroutineIsNeverResumedAgain) {
    CPRefPtr<CPLuaScript> script = StartTestScript("ended", "n = 1 return function() n = 100 end");
    // The returned function is never called: n stays 1, and Lua's own dead-coroutine message is
    // what gets logged.
    script->Update();
    script->End();
    ASSERT_TRUE(script->Begin());
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "n"), "1");
    EXPECT_TRUE(script->IsKilled());
    EXPECT_TRUE(log.Contains("cannot resume dead coroutine"));
}

TEST_F(LuaScriptTest, ReturningSevenStaysAliveOnePassThenStops) {
    // return 7 keeps the script alive for that pass, like yielding 7, but the next Update kills it
    // because the body has already returned.
    CPRefPtr<CPLuaScript> script = StartTestScript("seven", "return 7");
    script->Update();
    EXPECT_FALSE(script->IsFinished());
    script->Update();
    EXPECT_TRUE(script->IsKilled());
}

TEST_F(LuaScriptTest, OtherYieldResumesWhereItStoppedWhenAddedAgain) {
    // yield(1) finishes the script for now, but after End and Begin the next Update continues
    // right after the yield.
    CPRefPtr<CPLuaScript> script = StartTestScript("paused", "coroutine.yield(1) resumed = true Update()");
    script->Update();
    ASSERT_TRUE(script->IsFinished());
    script->End();
    ASSERT_TRUE(script->Begin());
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "resumed"), "true");
    EXPECT_FALSE(script->IsFinished());
}

TEST_F(LuaScriptTest, LoadingAgainReplacesTheSource) {
    CPRefPtr<CPLuaScript> script = LoadTestScript("twice", "a = 1");
    // The second load replaces the first, so a = 1 never runs; the type name carries the script's
    // name.
    script->LoadSource("twice", "b = 2");
    script->Begin();
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "a"), "nil");
    EXPECT_EQ(ScriptGlobal(*script, "b"), "2");
    EXPECT_STREQ(script->GetTypeName(), "CPLuaScript-twice");
}

TEST_F(LuaScriptTest, ScriptsShareNoGlobals) {
    CPRefPtr<CPLuaScript> first = StartTestScript("first", "shared = 'first' Update()");
    CPRefPtr<CPLuaScript> second = StartTestScript("second", "Update()");
    first->Update();
    second->Update();
    // Each script has its own global table, so second never sees first's assignment.
    EXPECT_EQ(ScriptGlobal(*second, "shared"), "nil");
}

TEST_F(LuaScriptTest, OpensIoAndOsButNotPackageOrDebug) {
    const ScratchFolder folder;
    CPRefPtr<CPLuaScript> script = StartTestScript("libs", R"(
local f = io.open("io_probe.txt", "w") f:write("written") f:close()
f = io.open("io_probe.txt", "r") text = f:read("*a") f:close()
now = type(os.time())
helpers = type(string.format) .. type(math.floor) .. type(table.insert) .. type(coroutine.yield)
closed = type(require) .. type(package) .. type(debug)
ok, message = pcall(function() return require("x") end)
)");
    // io writes a file and reads it back, os.time returns a number, and the string, math, table
    // and coroutine functions exist, while require, package and debug are nil and calling require
    // fails under pcall.
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "text"), "written");
    EXPECT_EQ(ScriptGlobal(*script, "now"), "number");
    EXPECT_EQ(ScriptGlobal(*script, "helpers"), "functionfunctionfunctionfunction");
    EXPECT_EQ(ScriptGlobal(*script, "closed"), "nilnilnil");
    EXPECT_EQ(ScriptGlobal(*script, "ok"), "false");
}

TEST_F(LuaScriptTest, CommandsAreReadOldestFirst) {
    // The expected text records each command as its name, then its parameters joined by | in
    // brackets, then a semicolon.
    CPRefPtr<CPLuaScript> script = StartTestScript("reader", kCommandReader);
    script->QueueCommand("one", "a,b");
    script->QueueCommand("two", "");
    script->Update();
    // "," gives no parameters, the same as an empty string.
    script->QueueCommand("three", ",");
    script->Update();
    EXPECT_EQ(ScriptGlobal(*script, "seen"), "one(a|b);two();three();");
    // Once all commands are read the queue is empty and no command is current.
    EXPECT_FALSE(script->NextCommand());
    EXPECT_EQ(script->GetCurrentCommand(), nullptr);
}

// Spaces round a parameter are trimmed, and one trailing comma adds nothing. A leading or doubled
// comma gives an empty parameter, and a lone space between commas is kept. Quotes keep a comma
// inside a parameter, and a doubled quote inside quotes becomes one quote mark.
TEST_F(LuaScriptTest, ParametersReachTheScriptSplitAsSent) {
    const struct {
        const char* params;
        const char* seen;
    } cases[] = {
        {"first,second,third", "c(first|second|third);"},
        {"  a , b ,", "c(a|b);"},
        {"a, ,b", "c(a| |b);"},
        {",a,,b", "c(|a||b);"},
        {"x,\"y, z\" , w", "c(x|y, z|w);"},
        {"\"say \"\"hi\"\"\",,", "c(say \"hi\"|);"},
        {"   ", "c();"},
    };
    for (const auto& c : cases) {
        // A fresh script per case, so each seen string holds only that case's command.
        CPRefPtr<CPLuaScript> script = StartTestScript("reader", kCommandReader);
        script->QueueCommand("c", c.params);
        script->Update();
        EXPECT_EQ(ScriptGlobal(*script, "seen"), c.seen) << c.params;
    }
}

TEST_F(LuaScriptTest, CommandsKeepTheirOrderWhenTheQueueGrowsPartWayRound) {
    CPRefPtr<CPLuaScript> script = LoadTestScript("queue", "");
    std::string sent;
    std::string read;
    int next = 0;
    const auto send = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            script->QueueCommand(std::to_string(next), "");
            sent += std::to_string(next) + ";";
        }
    };
    const auto take = [&](int count) {
        for (int i = 0; i < count && script->NextCommand(); ++i) {
            read += std::string(script->GetCurrentCommand()->GetCommand()) + ";";
        }
    };
    // Taking 2 of 3 leaves one waiting when 40 more arrive, so the queue grows while it is partly
    // consumed.
    send(3);
    take(2);
    send(40);
    take(10);
    send(5);
    take(100);
    // All 48 commands, 0 to 47, come out in the order sent; the final take of 100 stops when
    // NextCommand returns false.
    EXPECT_EQ(read, sent);
}

TEST_F(LuaScriptTest, CurrentCommandStaysPutWhileOthersArrive) {
    CPRefPtr<CPLuaScript> script = LoadTestScript("queue", "");
    script->QueueCommand("first", "");
    ASSERT_TRUE(script->NextCommand());
    const CPScriptCommand* const current = script->GetCurrentCommand();
    for (int i = 0; i < 1000; ++i) {
        script->QueueCommand("later", "");
    }
    // A thousand arrivals after it leave the current command at the same address, still reading
    // "first".
    EXPECT_EQ(script->GetCurrentCommand(), current);
    EXPECT_EQ(current->GetCommand(), "first");
}

TEST_F(LuaScriptTest, ReleaseAllOnAScriptNeverAddedRunsNothing) {
    CPRefPtr<CPLuaScript> script = LoadTestScript("never", "ran = true Update()");
    // On a script never begun, ReleaseAll runs no Lua but leaves a release_all command queued.
    script->ReleaseAll();
    EXPECT_EQ(ScriptGlobal(*script, "ran"), "nil");
    ASSERT_TRUE(script->NextCommand());
    EXPECT_EQ(script->GetCurrentCommand()->GetCommand(), "release_all");
}

TEST_F(LuaScriptTest, ReleaseAllGivesALiveScriptItsLastRun) {
    CPRefPtr<CPLuaScript> script = StartTestScript("live", kCommandReader);
    script->Update();
    // On a live script ReleaseAll gives one more pass, in which the reader sees release_all with
    // no parameters.
    script->ReleaseAll();
    EXPECT_EQ(ScriptGlobal(*script, "seen"), "release_all();");
}

// A registered function whose only act is to throw std::bad_alloc.
int FailToAllocate(lua_State*) { throw std::bad_alloc(); }

TEST_F(LuaScriptTest, AnAllocationFailureInAFunctionIsTheScriptsOutOfMemoryError) {
    // Guarded turns the thrown exception into the script's out-of-memory error; the null pair ends
    // the table.
    static const ScriptFunction kFailing[] = {{"Allocate", Guarded<FailToAllocate>}, {nullptr, nullptr}};
    CPRefPtr<CPLuaScript> script = StartTestScript("hungry", "Allocate() after = true");
    // Registered on the script's thread before the first Update, which is when the body first
    // runs.
    RegisterFunctionTable(script->GetThread(), kFailing);
    script->Update();
    EXPECT_TRUE(script->IsFinished());
    EXPECT_TRUE(script->IsKilled());
    EXPECT_EQ(ScriptGlobal(*script, "after"), "nil");
    // Lua's memory error message follows the chunk name and line, and the statement after Allocate
    // never runs.
    EXPECT_TRUE(log.Contains("Script hungry stopped: [string \"hungry\"]:1: not enough memory"));
}

using LuaScriptDeathTest = LuaScriptTest;

TEST_F(LuaScriptDeathTest, ErrorOutsideAProtectedCallEndsTheProcess) {
    CPRefPtr<CPLuaScript> script = LoadTestScript("panic", "");
    // An error raised by lua_call with no protected call round it must end the child process with
    // code 1, printing "Script Error!" and then the message.
    EXPECT_EXIT(
        {
            EndThisProcessWhenHung();
            lua_State* const thread = script->GetThread();
            lua_getglobal(thread, "error");
            lua_pushstring(thread, "unprotected boom");
            lua_call(thread, 1, 0);
        },
        ::testing::ExitedWithCode(1), "Script Error!\n+unprotected boom");
    // An error object that is not a string is reported by its type instead.
    EXPECT_EXIT(
        {
            EndThisProcessWhenHung();
            lua_State* const thread = script->GetThread();
            lua_newtable(thread);
            lua_error(thread);
        },
        ::testing::ExitedWithCode(1), "Script Error!\n+error object is a table value");
}

}  // namespace
