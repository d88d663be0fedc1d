#include "scriptapi/ScriptRegistry.h"

#include <new>

const ScriptFunction g_GameFunctions[] = {
    {nullptr, nullptr},
};

const ScriptFunction g_ExtraFunctions[] = {
    {nullptr, nullptr},
};

namespace {

// Lua built as C++ catches any exception, but a C++ allocation failure would
// reach the script as an error without a message: it becomes Lua's own
// out-of-memory message, a run-time error of the calling script.
int CallGuarded(lua_State* state) {
    const auto* entry = static_cast<const ScriptFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
    try {
        return entry->function(state);
    } catch (const std::bad_alloc&) {
    }
    return luaL_error(state, "not enough memory");
}

}  // namespace

void RegisterFunctionTable(lua_State* state, const ScriptFunction* table) {
    for (const ScriptFunction* entry = table; entry->name != nullptr; ++entry) {
        lua_pushstring(state, entry->name);
        lua_pushlightuserdata(state, const_cast<ScriptFunction*>(entry));
        lua_pushcclosure(state, CallGuarded, 1);
        lua_settable(state, LUA_GLOBALSINDEX);
    }
}

void RegisterScriptFunctions(lua_State* state) {
    RegisterFunctionTable(state, g_EngineFunctions);
    RegisterFunctionTable(state, g_GameFunctions);
    RegisterFunctionTable(state, g_ExtraFunctions);
}
