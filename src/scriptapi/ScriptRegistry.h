#pragma once

#include <lua.hpp>

// One registration entry: a global name and the function scripts reach
// through it. Every table ends with an entry whose name is null.
struct ScriptFunction {
    const char* name;
    lua_CFunction function;
};

// The three tables, registered in this order, so a name that a later table
// repeats reaches the later table's function.
extern const ScriptFunction g_EngineFunctions[];  // the engine's own functions
extern const ScriptFunction g_GameFunctions[];    // the game's functions
extern const ScriptFunction g_ExtraFunctions[];   // further game functions

// Stores every entry of the table as a global of the state.
void RegisterFunctionTable(lua_State* state, const ScriptFunction* table);
// Registers the three tables in their order.
void RegisterScriptFunctions(lua_State* state);
