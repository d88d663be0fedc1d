#include "scriptapi/ScriptRegistry.h"

const ScriptFunction g_GameFunctions[] = {
    {nullptr, nullptr},
};

const ScriptFunction g_ExtraFunctions[] = {
    {nullptr, nullptr},
};

void RegisterFunctionTable(lua_State* state, const ScriptFunction* table) {
    for (const ScriptFunction* entry = table; entry->name != nullptr; ++entry) {
        lua_pushstring(state, entry->name);
        lua_pushcclosure(state, entry->function, 0);
        lua_settable(state, LUA_GLOBALSINDEX);
    }
}

void RegisterScriptFunctions(lua_State* state) {
    RegisterFunctionTable(state, g_EngineFunctions);
    RegisterFunctionTable(state, g_GameFunctions);
    RegisterFunctionTable(state, g_ExtraFunctions);
}
