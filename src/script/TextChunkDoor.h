#pragma once

#include <lua.hpp>

// Every chunk Lua loads in this program comes through here. The link wraps
// lua_load (see CMakeLists.txt), and Lua is linked whole from its static
// library, so the script files, loadstring, load, loadfile, dofile and any
// entry made later reach this door with their reader before Lua reads a
// byte.
//
// Lua's loader takes a precompiled chunk, which starts with the escape
// byte, as readily as text, and trusts the counts its header gives: a few
// bytes can ask for gigabytes and minutes before the loader finds them
// short. Scripts are text, so a chunk whose first byte is the escape byte,
// however its reader cuts it into pieces, is refused: the load fails with
// "<chunk> is not text but a precompiled chunk", and a log line says so and
// where the load was asked for.
extern "C" int __wrap_lua_load(lua_State* state, lua_Reader reader, void* data, const char* chunkName);

// Lua's own loader, behind the door.
extern "C" int __real_lua_load(lua_State* state, lua_Reader reader, void* data, const char* chunkName);
