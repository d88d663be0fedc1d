// One command round trip to a script (send by name, resume, SetNextCommand,
// GetCurrentCommand, GetCurrentParams with three parameters), measured
// against the same reader on stand-in functions that only push fixed
// texts: that is the interpreter's own share, which no host can go below,
// and the round trip less it is the host's share (the send, the queue, the
// script's handle and the parameters split as they are pushed). A bare
// resume and yield of an empty coroutine, and an empty pass through the
// script task, show what one resume costs on its own. The round trip must
// cost at most 1.65 times the reader on stand-ins; the program fails when it
// does not. From run to run on a busy machine, pinned to two cores beside
// spinning processes, it measures 1.50 to 1.55 (the reader paired with
// itself stays within a few hundredths of 1). A host that did half as much
// again would still fail.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <lua.hpp>

#include "FailingReporter.h"
#include "PairedRatio.h"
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

// The reader on stand-ins, one resume a pass with a command waiting.
class StandInReader {
public:
    StandInReader() {
        lua_pushcfunction(lua_, luaopen_base);
        lua_call(lua_, 0, 0);
        lua_register(lua_, "SetNextCommand", StandInNextCommand);
        lua_register(lua_, "GetCurrentCommand", StandInCommand);
        lua_register(lua_, "GetCurrentParams", StandInParams);
        lua_register(lua_, "Update", StandInUpdate);
        lua_pushlightuserdata(lua_, nullptr);
        lua_setglobal(lua_, "globalObject");
        thread_ = lua_newthread(lua_);
        luaL_loadstring(thread_, kReader);
    }
    ~StandInReader() { lua_close(lua_); }
    StandInReader(const StandInReader&) = delete;
    StandInReader& operator=(const StandInReader&) = delete;

    void Pass() {
        g_StandInCommandWaiting = true;
        benchmark::DoNotOptimize(lua_resume(thread_, 0));
        lua_settop(thread_, 0);
    }

private:
    lua_State* lua_ = luaL_newstate();
    lua_State* thread_ = nullptr;
};

// The same reader as a script task of the host, sent one command a pass.
class RoundTrip {
public:
    RoundTrip() : script_(new CPLuaScript) {
        script_->LoadSource("bench", kReader);
        script_->Begin();
        manager_.AddScript(script_, {});
    }

    void Pass() {
        manager_.SendCommandByName(name_, command_, params_);
        script_->Update();
    }
    bool Stopped() const { return script_->IsFinished(); }

private:
    CPScriptManager manager_;
    CPRefPtr<CPLuaScript> script_;
    const std::string name_ = "bench";
    const std::string command_ = "command";
    const std::string params_ = "first,second,third";
};

void BM_ReaderOnStandIns(benchmark::State& state) {
    StandInReader reader;
    for (auto _ : state) {
        reader.Pass();
    }
}
BENCHMARK(BM_ReaderOnStandIns);

void BM_CommandRoundTrip(benchmark::State& state) {
    RoundTrip trip;
    for (auto _ : state) {
        trip.Pass();
    }
    if (trip.Stopped()) {
        state.SkipWithError("the script stopped");
    }
}
BENCHMARK(BM_CommandRoundTrip);

// The host's share stays under two thirds of the interpreter's own.
bool RoundTripHolds() {
    StandInReader reader;
    RoundTrip trip;
    const bool holds = CheckPairedRatio({"command round trip / reader on stand-ins", 1.65, 41, 20000},
                                        [&reader] { reader.Pass(); }, [&trip] { trip.Pass(); });
    if (trip.Stopped()) {
        std::fprintf(stderr, "FAILED: the round trip's script stopped\n");
        return false;
    }
    return holds;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = RunBenchmarks(argc, argv);
    return RoundTripHolds() ? status : 1;
}
