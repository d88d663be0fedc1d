// One command round trip to a script (send by name, resume, SetNextCommand,
// GetCurrentCommand, GetCurrentParams with three parameters) beside a bare
// resume and yield of an empty coroutine: the round trip should cost at most
// eight times the bare resume. The texts are copied once into the queued
// command, the parameters straight from the sender's text into their place,
// and once more onto the script's stack.
#include <benchmark/benchmark.h>

#include <lua.hpp>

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

BENCHMARK_MAIN();
