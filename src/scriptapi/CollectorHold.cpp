#include "scriptapi/CollectorHold.h"

#include <new>

struct CollectorHold::Record {
    int depth = 0;  // registered calls running, one inside another
    // The script stopped the collector itself, so no hold may restart it.
    bool stoppedByScript = false;
};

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
    const int result = record.depth > 0 && restarts ? 0 : lua_gc(state, what, data);
    if (what == LUA_GCCOUNT) {
        lua_pushnumber(state, result + lua_gc(state, LUA_GCCOUNTB, 0) / 1024.0);
    } else if (what == LUA_GCSTEP) {
        lua_pushboolean(state, result);
    } else {
        lua_pushnumber(state, result);
    }
    return 1;
}

}  // namespace

CollectorHold::CollectorHold(lua_State* state) : state_(state), record_(FindRecord(state)) {
    if (record_ != nullptr && record_->depth++ == 0) {
        lua_gc(state_, LUA_GCSTOP, 0);
    }
}

// Runs while a Lua error unwinds too, so it only sets the collector going:
// no collection, and no script code, runs here.
CollectorHold::~CollectorHold() {
    if (record_ != nullptr && --record_->depth == 0 && !record_->stoppedByScript) {
        lua_gc(state_, LUA_GCRESTART, 0);
    }
}

void CollectorHold::Prepare(lua_State* state) {
    if (FindRecord(state) != nullptr) {
        return;
    }
    // Plain data, so Lua may free the block without a destructor.
    new (lua_newuserdata(state, sizeof(Record))) Record;
    PushRecordKey(state);
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
    // A state without the base library has no collectgarbage to stand in for.
    lua_getfield(state, LUA_GLOBALSINDEX, "collectgarbage");
    const bool hasCollectGarbage = lua_isfunction(state, -1);
    lua_pop(state, 1);
    if (!hasCollectGarbage) {
        lua_pop(state, 1);
        return;
    }
    lua_pushcclosure(state, CollectGarbage, 1);
    lua_setfield(state, LUA_GLOBALSINDEX, "collectgarbage");
}
