#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/PRefPtr.h"
#include "script/PLuaScript.h"

// Small scripts written by the tests, compiled from memory.
inline CPRefPtr<CPLuaScript> LoadTestScript(const std::string& name, const std::string& source) {
    CPRefPtr<CPLuaScript> script(new CPLuaScript);
    script->LoadSource(name, source);
    return script;
}

// Loaded and marked running, as the kernel's AddTask would.
inline CPRefPtr<CPLuaScript> StartTestScript(const std::string& name, const std::string& source) {
    CPRefPtr<CPLuaScript> script = LoadTestScript(name, source);
    script->Begin();
    return script;
}

// One pass of a new script "probe" of that source, which must not fail.
inline CPRefPtr<CPLuaScript> RunProbe(const std::string& source) {
    CPRefPtr<CPLuaScript> script = StartTestScript("probe", source);
    script->Update();
    EXPECT_FALSE(script->IsKilled()) << source;
    return script;
}

// The bytes Lua writes for the chunk it compiles from the text, made on a
// state of its own.
inline std::string PrecompiledChunk(const char* text) {
    lua_State* const state = luaL_newstate();
    luaL_loadstring(state, text);
    std::string bytes;
    lua_dump(
        state,
        [](lua_State*, const void* part, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(part), size);
            return 0;
        },
        &bytes);
    lua_close(state);
    return bytes;
}

// A global of the script as text: a text or number as such, a flag as
// "true" or "false", anything else as its type name.
inline std::string ScriptGlobal(const CPLuaScript& script, const char* name) {
    lua_State* const thread = script.GetThread();
    lua_getglobal(thread, name);
    const int type = lua_type(thread, -1);
    std::string value = type == LUA_TBOOLEAN ? (lua_toboolean(thread, -1) != 0 ? "true" : "false")
                        : lua_isstring(thread, -1) != 0 ? lua_tostring(thread, -1)
                                                        : lua_typename(thread, type);
    lua_pop(thread, 1);
    return value;
}

// The global "result" of a probe run on that source.
inline std::string ProbeResult(const std::string& source) { return ScriptGlobal(*RunProbe(source), "result"); }

// A command as "command(param|param)".
inline std::string CommandText(const CPScriptCommand& command) {
    std::string text = std::string(command.GetCommand()) + "(";
    const char* separator = "";
    command.ForEachParam([&](std::string_view param) {
        text.append(separator).append(param);
        separator = "|";
    });
    return text + ")";
}

// The results of a call expression run by a probe, as texts joined by ",";
// a table shows as its entries between braces.
inline std::string ProbeResults(const std::string& call) {
    return ProbeResult("local function text(v)\n"
                       "  if type(v) ~= 'table' then return tostring(v) end\n"
                       "  return '{' .. table.concat(v, ' ') .. '}'\n"
                       "end\n"
                       "local function join(...)\n"
                       "  local texts = {}\n"
                       "  for i = 1, select('#', ...) do texts[i] = text(select(i, ...)) end\n"
                       "  return table.concat(texts, ',')\n"
                       "end\n"
                       "result = join(" + call + ")");
}

// Reads every queued command into the global "seen" as
// "command(param|param);" each pass, then ends the pass.
inline const char* const kCommandReader = R"(
seen = ""
while true do
  while SetNextCommand(globalObject) do
    seen = seen .. GetCurrentCommand(globalObject) .. "(" ..
           table.concat({GetCurrentParams(globalObject)}, "|") .. ");"
  end
  Update()
end
)";
