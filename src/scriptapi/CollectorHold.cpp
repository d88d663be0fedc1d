#include "scriptapi/CollectorHold.h"

#include <new>
#include <string_view>

namespace {

// Their addresses are the registry keys of a state's record and queue.
const char kRecordKey = 0;
const char kQueueKey = 0;

void PushRegistryValue(lua_State* state, const char& key) {
    lua_pushlightuserdata(state, const_cast<char*>(&key));
    lua_rawget(state, LUA_REGISTRYINDEX);
}

void SetRegistryValue(lua_State* state, const char& key) {
    lua_pushlightuserdata(state, const_cast<char*>(&key));
    lua_insert(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

CollectorHold::Record* FindRecord(lua_State* state) {
    PushRegistryValue(state, kRecordKey);
    auto* const record = static_cast<CollectorHold::Record*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return record;
}

CollectorHold::Record& RecordOf(lua_State* state) {
    return *static_cast<CollectorHold::Record*>(lua_touserdata(state, lua_upvalueindex(1)));
}

bool IsKey(lua_State* state, int index, std::string_view name) {
    size_t length = 0;
    const char* const text = lua_type(state, index) == LUA_TSTRING ? lua_tolstring(state, index, &length) : nullptr;
    return text != nullptr && std::string_view(text, length) == name;
}

size_t BytesInUse(lua_State* state) {
    return static_cast<size_t>(lua_gc(state, LUA_GCCOUNT, 0)) * 1024 +
           static_cast<size_t>(lua_gc(state, LUA_GCCOUNTB, 0));
}

// Runs the waiting finalisers, oldest first. Once none is left the hook
// comes off; until then it stays, so the finalisers after one that raised
// an error run at the next instruction.
void RunWaiting(lua_State* state, CollectorHold::Record& record) {
    PushRegistryValue(state, kQueueKey);
    const int queue = lua_gettop(state);
    while (record.first != record.end) {
        const int slot = record.first;
        record.first += 2;
        lua_rawgeti(state, queue, slot);
        lua_rawgeti(state, queue, slot + 1);
        lua_pushnil(state);
        lua_rawseti(state, queue, slot);
        lua_pushnil(state);
        lua_rawseti(state, queue, slot + 1);
        if (record.first == record.end) {
            record.first = record.end = 1;
            lua_sethook(state, nullptr, 0, 0);
        }
        lua_call(state, 1, 0);
    }
    lua_pop(state, 1);
}

// The hook, at each instruction of the coroutine where the outermost call
// ended, that runs the waiting finalisers after the first instruction that
// allocated; inside a registered call (an error handler's instructions) it
// leaves them for that call's end.
void CallWaiting(lua_State* state, lua_Debug*) {
    CollectorHold::Record* const record = FindRecord(state);
    if (record == nullptr || record->depth > 0 || record->first == record->end) {
        lua_sethook(state, nullptr, 0, 0);
    } else if (BytesInUse(state) != record->bytesAtEnd) {
        RunWaiting(state, *record);
    }
}

// The base library's collectgarbage, with its options and results, whose
// upvalue 1 is the state's record: a collection asked for outside
// registered calls runs the waiting finalisers first, as a collection runs
// those that fell due. Made of lua_gc, as the library's is: a call of the
// library's function through lua_call would take a collection step on its
// return.
int CollectGarbage(lua_State* state) {
    static const char* const kOptions[] = {"stop", "restart", "collect", "count", "step", "setpause", "setstepmul",
                                           nullptr};
    static const int kWhat[] = {LUA_GCSTOP,  LUA_GCRESTART,  LUA_GCCOLLECT,   LUA_GCCOUNT,
                                LUA_GCSTEP,  LUA_GCSETPAUSE, LUA_GCSETSTEPMUL};
    const int what = kWhat[luaL_checkoption(state, 1, "collect", kOptions)];
    const int data = luaL_optint(state, 2, 0);
    CollectorHold::Record& record = RecordOf(state);
    if ((what == LUA_GCCOLLECT || what == LUA_GCSTEP) && record.depth == 0 && record.first != record.end) {
        RunWaiting(state, record);
    }
    const int result = lua_gc(state, what, data);
    if (what == LUA_GCCOUNT) {
        lua_pushnumber(state, result + lua_gc(state, LUA_GCCOUNTB, 0) / 1024.0);
    } else if (what == LUA_GCSTEP) {
        lua_pushboolean(state, result);
    } else {
        lua_pushnumber(state, result);
    }
    return 1;
}

// The "__gc" of a proxy's metatable, with the state's record and the
// proxy's stand-in store as upvalues: runs the finaliser the script gave
// the stand-in, or queues it with its proxy (which it keeps alive) while a
// registered call runs.
int FinaliseProxy(lua_State* state) {
    lua_pushliteral(state, "__gc");
    lua_rawget(state, lua_upvalueindex(2));
    if (lua_isnil(state, -1)) {
        return 0;
    }
    lua_pushvalue(state, 1);
    CollectorHold::Record& record = RecordOf(state);
    if (record.depth == 0) {
        lua_call(state, 1, 0);
        return 0;
    }
    PushRegistryValue(state, kQueueKey);
    lua_insert(state, -3);
    lua_rawseti(state, -3, record.end + 1);
    lua_rawseti(state, -2, record.end);
    record.end += 2;
    return 0;
}

// The "__newindex" of a proxy's stand-in, whose store and metatable are its
// upvalues. The stand-in stays empty, so every write of a script comes
// here: the store keeps it for reading, and the metatable takes it as Lua
// would, but for "__gc", which the metatable's own finaliser reads from the
// store, and "__metatable", which stands in for the stand-in when set.
int WriteStandIn(lua_State* state) {
    lua_settop(state, 3);
    lua_pushvalue(state, 2);
    lua_pushvalue(state, 3);
    lua_rawset(state, lua_upvalueindex(1));
    if (IsKey(state, 2, "__gc")) {
        return 0;
    }
    if (IsKey(state, 2, "__metatable") && lua_isnil(state, 3)) {
        lua_pushvalue(state, 1);
        lua_replace(state, 3);
    }
    lua_rawset(state, lua_upvalueindex(2));
    return 0;
}

void SetField(lua_State* state, int table, const char* name) {
    lua_pushstring(state, name);
    lua_insert(state, -2);
    lua_rawset(state, table);
}

// Gives the fresh metatable of the proxy on top its stand-in and its
// finaliser (record at index record).
void GuardProxy(lua_State* state, int record) {
    lua_getmetatable(state, -1);
    const int metatable = lua_gettop(state);
    lua_newtable(state);
    const int store = metatable + 1;
    lua_newtable(state);
    const int standIn = metatable + 2;
    lua_createtable(state, 0, 3);
    lua_pushvalue(state, store);
    SetField(state, standIn + 1, "__index");
    lua_pushvalue(state, store);
    lua_pushvalue(state, metatable);
    lua_pushcclosure(state, WriteStandIn, 2);
    SetField(state, standIn + 1, "__newindex");
    lua_pushboolean(state, 0);
    SetField(state, standIn + 1, "__metatable");
    lua_setmetatable(state, standIn);
    SetField(state, metatable, "__metatable");
    lua_pushvalue(state, record);
    lua_insert(state, -2);
    lua_pushcclosure(state, FinaliseProxy, 2);
    SetField(state, metatable, "__gc");
    lua_pop(state, 1);
}

// The base library's newproxy (upvalue 2), whose proxies with a metatable of
// their own are guarded; the state's record is upvalue 1.
int NewProxy(lua_State* state) {
    const bool fresh = lua_isboolean(state, 1) && lua_toboolean(state, 1) != 0;
    lua_settop(state, 1);
    lua_pushvalue(state, lua_upvalueindex(2));
    lua_insert(state, 1);
    lua_call(state, 1, 1);
    if (fresh) {
        GuardProxy(state, lua_upvalueindex(1));
    }
    return 1;
}

// Replaces the library's global function name with fn, given the record
// (at index record) and the library's own function as upvalues; a state
// without that library is left alone.
void WrapGlobal(lua_State* state, int record, const char* name, lua_CFunction fn) {
    lua_getfield(state, LUA_GLOBALSINDEX, name);
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    lua_pushvalue(state, record);
    lua_insert(state, -2);
    lua_pushcclosure(state, fn, 2);
    lua_setfield(state, LUA_GLOBALSINDEX, name);
}

// Files share one metatable whose "__index" is itself. Scripts get a copy
// of it, without its finaliser, from getmetatable and from a file's
// "__index", and the methods they add to the copy are the files' methods.
void ShowFilesACopy(lua_State* state) {
    luaL_getmetatable(state, LUA_FILEHANDLE);
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    const int metatable = lua_gettop(state);
    lua_newtable(state);
    const int copy = metatable + 1;
    for (lua_pushnil(state); lua_next(state, metatable) != 0; lua_pop(state, 1)) {
        if (!IsKey(state, -2, "__gc")) {
            lua_pushvalue(state, -2);
            lua_pushvalue(state, -2);
            lua_rawset(state, copy);
        }
    }
    lua_pushvalue(state, copy);
    SetField(state, copy, "__index");
    lua_pushvalue(state, copy);
    SetField(state, metatable, "__index");
    lua_pushvalue(state, copy);
    SetField(state, metatable, "__metatable");
    lua_pop(state, 2);
}

}  // namespace

void CollectorHold::CallWaitingSoon() {
    record_->bytesAtEnd = BytesInUse(state_);
    lua_sethook(state_, CallWaiting, LUA_MASKCOUNT, 1);
}

CollectorHold::Record* CollectorHold::Prepare(lua_State* state) {
    if (Record* const found = FindRecord(state)) {
        return found;
    }
    // Plain data, so Lua may free the block without a destructor.
    Record* const made = new (lua_newuserdata(state, sizeof(Record))) Record;
    const int record = lua_gettop(state);
    lua_pushvalue(state, record);
    SetRegistryValue(state, kRecordKey);
    lua_newtable(state);
    SetRegistryValue(state, kQueueKey);
    // The finalisers' closures and newproxy reach the record without a
    // look-up in the registry.
    lua_pushlightuserdata(state, made);
    lua_replace(state, record);
    WrapGlobal(state, record, "newproxy", NewProxy);
    WrapGlobal(state, record, "collectgarbage", CollectGarbage);
    ShowFilesACopy(state);
    lua_pop(state, 1);
    return made;
}
