// A script's finaliser is a function in the "__gc" of a userdata's
// metatable. No script can reach the metatable of a userdata, so none can
// put one there but through the collector hold's own door.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "support/ScratchFolder.h"
#include "support/ScriptRun.h"
#include "support/SourceCalls.h"

namespace {

// Every value a script can reach from its globals and a text, as a script
// reaches it: the keys and values of a table; the metatable getmetatable
// shows of any value (its "__metatable" when it has one); the values of a
// metatable's "__index" table, which indexing gives; a Lua function's
// upvalues and environment. The registry and the upvalues of C functions
// stay out of reach, as the debug library is closed.
class ScriptReach {
public:
    explicit ScriptReach(lua_State* state) : state_(state) {
        lua_pushvalue(state, LUA_GLOBALSINDEX);
        Walk("_G");
        lua_pushliteral(state, "");
        Walk("a text");
    }

    // Each full userdata reached by the path it was first reached on, with
    // its own metatable (null when it has none).
    const std::map<std::string, const void*>& Userdata() const { return userdata_; }
    // The path a value was first reached on, or "" when it is out of reach.
    std::string PathTo(const void* value) const {
        const auto found = reached_.find(value);
        return found == reached_.end() ? "" : found->second;
    }

private:
    // Walks the value on top of the stack and pops it.
    void Walk(const std::string& path) {
        const void* const address = lua_topointer(state_, -1);
        if (address != nullptr && !reached_.emplace(address, path).second) {
            lua_pop(state_, 1);
            return;
        }
        switch (lua_type(state_, -1)) {
        case LUA_TTABLE:
            WalkEntries(path);
            break;
        case LUA_TUSERDATA:
            NoteUserdata(path);
            break;
        case LUA_TFUNCTION:
            WalkLuaFunction(path);
            break;
        default:
            break;
        }
        WalkMetatable(path);
        lua_pop(state_, 1);
    }

    void WalkEntries(const std::string& path) {
        for (lua_pushnil(state_); lua_next(state_, -2) != 0;) {
            const std::string key = KeyText(-2);
            lua_pushvalue(state_, -2);
            Walk(path + "[key " + key + "]");
            Walk(path + "." + key);
        }
    }

    void NoteUserdata(const std::string& path) {
        const void* metatable = nullptr;
        if (lua_getmetatable(state_, -1) != 0) {
            metatable = lua_topointer(state_, -1);
            lua_pop(state_, 1);
        }
        userdata_.emplace(path, metatable);
    }

    void WalkLuaFunction(const std::string& path) {
        if (lua_iscfunction(state_, -1)) {
            return;
        }
        for (int n = 1; lua_getupvalue(state_, -1, n) != nullptr; ++n) {
            Walk(path + " upvalue " + std::to_string(n));
        }
        lua_getfenv(state_, -1);
        Walk(path + " environment");
    }

    // The shown metatable, and the values its "__index" table gives.
    void WalkMetatable(const std::string& path) {
        if (lua_getmetatable(state_, -1) == 0) {
            return;
        }
        lua_pushliteral(state_, "__index");
        lua_rawget(state_, -2);
        if (lua_istable(state_, -1)) {
            for (lua_pushnil(state_); lua_next(state_, -2) != 0;) {
                Walk(path + "." + KeyText(-2));
            }
        }
        lua_pop(state_, 1);
        lua_pushliteral(state_, "__metatable");
        lua_rawget(state_, -2);
        if (lua_isnil(state_, -1)) {
            lua_pop(state_, 1);
            lua_pushvalue(state_, -1);
        }
        Walk("getmetatable(" + path + ")");
        lua_pop(state_, 1);
    }

    // A copy is made text, so a key being walked stays as it is.
    std::string KeyText(int index) const {
        const int type = lua_type(state_, index);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) {
            return lua_typename(state_, type);
        }
        lua_pushvalue(state_, index);
        std::string text = lua_tostring(state_, -1);
        lua_pop(state_, 1);
        return text;
    }

    lua_State* state_;
    std::map<const void*, std::string> reached_;
    std::map<std::string, const void*> userdata_;
};

TEST(FinaliserDoor, NoUserdataAScriptReachesShowsItsOwnMetatable) {
    const ScratchFolder folder;
    const CPRefPtr<CPLuaScript> script = RunProbe(R"(
local proxy = newproxy(true)
getmetatable(proxy).__index = {}
io.open("lines.txt", "w"):close()
made = {proxy, newproxy(proxy), newproxy(false), io.open("door.txt", "w"), io.tmpfile(), io.lines("lines.txt"),
        io.input(), io.output()}
)");
    const ScriptReach reach(script->GetThread());
    std::set<const void*> metatables;
    for (const auto& [path, metatable] : reach.Userdata()) {
        if (metatable != nullptr) {
            metatables.insert(metatable);
            EXPECT_EQ(reach.PathTo(metatable), "") << "a script can give " << path << " a finaliser";
        }
    }
    EXPECT_EQ(reach.Userdata().size(), 8u) << "three proxies, the three standard files and two opened";
    EXPECT_EQ(metatables.size(), 2u) << "the proxies' and the files'";
}

// Only the hold makes userdata with a metatable, or hooks a coroutine.
TEST(FinaliserDoor, OnlyTheHoldMakesUserdataWithAMetatable) {
    EXPECT_EQ(SourcesCalling({"lua_newuserdata", "lua_setmetatable", "luaL_newmetatable", "lua_sethook"}),
              std::set<std::string>{"scriptapi/CollectorHold.cpp"});
}

}  // namespace
