#pragma once

#include <new>

#include <lua.hpp>

#include "core/LiveMemory.h"
#include "scriptapi/CollectorHold.h"

// One registration entry: a global name and the function scripts reach
// through it, as Guarded<function>. Every table ends with an entry whose name is null.
struct ScriptFunction {
    const char* name;
    lua_CFunction function;
};

// Each entry's function is wrapped so. Script finalisers are held back while
// it runs, so none runs while it reads engine memory (see CollectorHold). Lua built as C++ catches any exception, but a C++
// allocation failure would reach the script as an error without a message:
// it becomes Lua's own out-of-memory message, a run-time error of the
// calling script. A function runs aside from any load the script was
// entered from, so a load it begins refuses a file by its own line.
template <lua_CFunction Function>
int Guarded(lua_State* state) {
    const LiveMemory::Aside aside;
    const CollectorHold hold(state);
    try {
        return Function(state);
    } catch (const std::bad_alloc&) {
    }
    return luaL_error(state, "not enough memory");
}

// For a function that makes no value the collector tracks (it pushes
// booleans, numbers or nothing, and runs no script): Lua takes a collection
// step only where it makes such a value, so no finaliser can run inside it
// and it needs no hold. The command reader calls one every pass.
template <lua_CFunction Function>
int GuardedWithoutCollection(lua_State* state) {
    const LiveMemory::Aside aside;
    try {
        return Function(state);
    } catch (const std::bad_alloc&) {
    }
    return luaL_error(state, "not enough memory");
}

// The three tables, registered in this order, so a name that a later table
// repeats reaches the later table's function.
extern const ScriptFunction g_EngineFunctions[];  // the engine's own functions
extern const ScriptFunction g_GameFunctions[];    // the game's functions
extern const ScriptFunction g_ExtraFunctions[];   // further game functions

// Stores every entry of the table as a global of the state, which it
// prepares for the entries' collector holds first: each function carries
// the state's hold record as its upvalue.
void RegisterFunctionTable(lua_State* state, const ScriptFunction* table);
// Registers the three tables in their order.
void RegisterScriptFunctions(lua_State* state);
