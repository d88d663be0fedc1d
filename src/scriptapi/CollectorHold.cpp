#include "scriptapi/CollectorHold.h"

#include <new>

namespace {

// Its address is the registry key of a state's record.
const char kRecordKey = 0;

void PushRecordKey(lua_State* state) { lua_pushlightuserdata(state, const_cast<char*>(&kRecordKey)); }

CollectorHold::Record* FindRecord(lua_State* state) {
    PushRecordKey(state);
    lua_rawget(state, LUA_REGISTRYINDEX);
    auto* const record = static_cast<CollectorHold::Record*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    return record;
}

// The script's collectgarbage, with the options and results of the
// library's own; upvalue 1 is the state's record. A restart or a collection
// asked for while a registered call holds the collector waits for the call
// to end: the script code that asks is running inside that call (a
// callback, or the handler of an error the call raised).
int CollectGarbage(lua_State* state) {
    static const char* const kOptions[] = {"stop", "restart", "collect", "count", "step", "setpause", "setstepmul",
                                           nullptr};
    static const int kWhat[] = {LUA_GCSTOP,  LUA_GCRESTART,  LUA_GCCOLLECT,   LUA_GCCOUNT,
                                LUA_GCSTEP,  LUA_GCSETPAUSE, LUA_GCSETSTEPMUL};
    const int what = kWhat[luaL_checkoption(state, 1, "collect", kOptions)];
    const int data = luaL_optint(state, 2, 0);
    auto& record = *static_cast<CollectorHold::Record*>(lua_touserdata(state, lua_upvalueindex(1)));
    // A full collection and a step both leave the collector running, as a
    // restart does.
    const bool restarts = what == LUA_GCRESTART || what == LUA_GCCOLLECT || what == LUA_GCSTEP;
    if (what == LUA_GCSTOP || restarts) {
        record.stoppedByScript = what == LUA_GCSTOP;
    }
    const int result = record.held && restarts ? 0 : lua_gc(state, what, data);
    if (what == LUA_GCCOUNT) {
        lua_pushnumber(state, result + lua_gc(state, LUA_GCCOUNTB, 0) / 1024.0);
    } else if (what == LUA_GCSTEP) {
        lua_pushboolean(state, result);
    } else {
        lua_pushnumber(state, result);
    }
    return 1;
}

// The base library's newproxy (upvalue 2), noting in the state's record
// (upvalue 1) that finalisers may now exist. One made inside a registered
// call stops the collector for the rest of it.
int NewProxy(lua_State* state) {
    auto& record = *static_cast<CollectorHold::Record*>(lua_touserdata(state, lua_upvalueindex(1)));
    record.finalisable = true;
    if (record.depth > 0 && !record.held) {
        lua_gc(state, LUA_GCSTOP, 0);
        record.held = true;
    }
    const int arguments = lua_gettop(state);
    lua_pushvalue(state, lua_upvalueindex(2));
    lua_insert(state, 1);
    lua_call(state, arguments, LUA_MULTRET);
    return lua_gettop(state);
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

}  // namespace

void CollectorHold::Stop() {
    lua_gc(state_, LUA_GCSTOP, 0);
    record_->held = true;
}

void CollectorHold::Restart() {
    record_->held = false;
    if (!record_->stoppedByScript) {
        lua_gc(state_, LUA_GCRESTART, 0);
    }
}

CollectorHold::Record* CollectorHold::Prepare(lua_State* state) {
    if (Record* const found = FindRecord(state)) {
        return found;
    }
    // Plain data, so Lua may free the block without a destructor.
    Record* const made = new (lua_newuserdata(state, sizeof(Record))) Record;
    PushRecordKey(state);
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
    const int record = lua_gettop(state);
    WrapGlobal(state, record, "collectgarbage", CollectGarbage);
    WrapGlobal(state, record, "newproxy", NewProxy);
    lua_pop(state, 1);
    return made;
}
