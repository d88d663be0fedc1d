// One command round trip to a script (send by name, resume, SetNextCommand,
// GetCurrentCommand, GetCurrentParams with three parameters), measured
// against the same reader on stand-in functions that only push fixed
// texts: that is the interpreter's own share, which no host can go below,
// and the round trip less it is the host's share (the send, the queue, the
// script's handle and the parameters split as they are pushed). A bare
// resume and yield of an empty coroutine, and an empty pass through the
// script task, show what one resume costs on its own.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "FailingReporter.h"
#include "script/PScriptManager.h"

namespace {

void BM_BareResume(benchmark::State& state) {
    lua_State* const lua = luaL_newstate();
    lua_pushcfunction(lua, luaopen_base);
    lua_call(lua, 0, 0);
    lua_State* const thread = lua_newthread(lua);
    luaL_loadstring(thread, "local yield = coroutine.yield while true do yield() end");
    for (auto _ : state) {
        benchmark::DoNotOptimize(lua_resume(thread, 0));
        lua_settop(thread, 0);
    }
    lua_close(lua);
}
BENCHMARK(BM_BareResume);

// The same resume through the script task, for the host's own share.
void BM_EmptyScriptPass(benchmark::State& state) {
    CPRefPtr<CPLuaScript> script(new CPLuaScript);
    script->LoadSource("empty", "while true do Update() end");
    script->Begin();
    for (auto _ : state) {
        script->Update();
    }
}
BENCHMARK(BM_EmptyScriptPass);

constexpr const char* kReader = R"(
while true do
  while SetNextCommand(globalObject) do
    local command = GetCurrentCommand(globalObject)
    local a, b, c = GetCurrentParams(globalObject)
  end
  Update()
end
)";

bool g_StandInCommandWaiting = false;

int StandInNextCommand(lua_State* state) {
    lua_pushboolean(state, g_StandInCommandWaiting ? 1 : 0);
    g_StandInCommandWaiting = false;
    return 1;
}

int StandInCommand(lua_State* state) {
    lua_pushliteral(state, "command");
    return 1;
}

int StandInParams(lua_State* state) {
    lua_pushliteral(state, "first");
    lua_pushliteral(state, "second");
    lua_pushliteral(state, "third");
    return 3;
}

int StandInUpdate(lua_State* state) {
    lua_pushnumber(state, CPLuaScript::kAliveValue);
    return lua_yield(state, 1);
}

void BM_ReaderOnStandIns(benchmark::State& state) {
    lua_State* const lua = luaL_newstate();
    lua_pushcfunction(lua, luaopen_base);
    lua_call(lua, 0, 0);
    lua_register(lua, "SetNextCommand", StandInNextCommand);
    lua_register(lua, "GetCurrentCommand", StandInCommand);
    lua_register(lua, "GetCurrentParams", StandInParams);
    lua_register(lua, "Update", StandInUpdate);
    lua_pushlightuserdata(lua, nullptr);
    lua_setglobal(lua, "globalObject");
    lua_State* const thread = lua_newthread(lua);
    luaL_loadstring(thread, kReader);
    for (auto _ : state) {
        g_StandInCommandWaiting = true;
        benchmark::DoNotOptimize(lua_resume(thread, 0));
        lua_settop(thread, 0);
    }
    lua_close(lua);
}
BENCHMARK(BM_ReaderOnStandIns);

void BM_CommandRoundTrip(benchmark::State& state) {
    CPScriptManager manager;
    CPRefPtr<CPLuaScript> script(new CPLuaScript);
    script->LoadSource("bench", kReader);
    script->Begin();
    manager.AddScript(script, {});
    const std::string name = "bench";
    const std::string command = "command";
    const std::string params = "first,second,third";
    for (auto _ : state) {
        manager.SendCommandByName(name, command, params);
        script->Update();
    }
    if (script->IsFinished()) {
        state.SkipWithError("the script stopped");
    }
}
BENCHMARK(BM_CommandRoundTrip);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
