/*
 * Reads Lua call arguments by stack position and pushes results back for the script functions. The
 * number readers all build on lua_tonumber, so a missing or non-numeric argument reads as 0. The
 * checked readers log and return nothing when a value is refused, and the vector reader stops at
 * the first refused of its three. Each push helper returns how many values it placed, so a
 * function can add them up into its result count.
 */
#include "scriptapi/ScriptArgs.h"

#include <limits>
#include <string>

#include "core/PLog.h"

double ReadNumberArg(lua_State* state, int index) { return lua_tonumber(state, index); }

int32_t ReadIntegerArg(lua_State* state, int index) { return TruncateToInt32(ReadNumberArg(state, index)); }

float ReadFloatArg(lua_State* state, int index) { return static_cast<float>(ReadNumberArg(state, index)); }

plat::gfxx::D3DXVECTOR3 ReadVectorArgs(lua_State* state, int first) {
    return {ReadFloatArg(state, first), ReadFloatArg(state, first + 1), ReadFloatArg(state, first + 2)};
}

std::optional<float> ReadCheckedFloatArg(lua_State* state, int index, const NumberRange& range,
                                         std::string_view function) {
    const double number = ReadNumberArg(state, index);
    // Names the argument by stack position, e.g. "argument 3" for index 3, for the log line.
    const std::string field = "argument " + std::to_string(index);
    if (!CheckNumber(number, range, {function, {}, field, "the call does nothing"})) {
        return std::nullopt;
    }
    return static_cast<float>(number);
}

std::optional<plat::gfxx::D3DXVECTOR3> ReadCheckedVectorArgs(lua_State* state, int first, const NumberRange& range,
                                                             std::string_view function) {
    float values[3];
    // Stops at the first refused part, so a call logs once. If y is refused, z is never read.
    for (int i = 0; i < 3; ++i) {
        const std::optional<float> value = ReadCheckedFloatArg(state, first + i, range, function);
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    return plat::gfxx::D3DXVECTOR3(values[0], values[1], values[2]);
}

bool ReadFlagArg(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

std::string_view ReadCheckedTextArg(lua_State* state, int index) {
    size_t length = 0;
    // The view points into Lua's own string and stays valid only while that value stays on the
    // stack.
    const char* const text = luaL_checklstring(state, index, &length);
    return {text, length};
}

std::optional<std::string_view> ReadTextArg(lua_State* state, int index) {
    // lua_isstring also accepts numbers, and lua_tolstring then turns that stack slot into a
    // string in place.
    if (lua_isstring(state, index) == 0) {
        return std::nullopt;
    }
    size_t length = 0;
    const char* const text = lua_tolstring(state, index, &length);
    return std::string_view(text, length);
}

std::optional<std::string> ReadStringArg(lua_State* state, int index) {
    const std::optional<std::string_view> text = ReadTextArg(state, index);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

void PushHandle(lua_State* state, int32_t handle) {
    // The id travels as the pointer value of a light userdata, which ReadHandleIdArg turns back
    // into an id.
    lua_pushlightuserdata(state, reinterpret_cast<void*>(static_cast<intptr_t>(handle)));
}

size_t ReserveStack(lua_State* state, size_t count) {
    // One check covers the whole list when count fits an int and the stack can grow that far.
    if (count <= static_cast<size_t>(std::numeric_limits<int>::max()) && lua_checkstack(state, static_cast<int>(count)) != 0) {
        return count;
    }
    size_t room = 0;
    // Otherwise asks for one more slot each time until Lua refuses, so room ends at the most it
    // grants.
    while (room < count && lua_checkstack(state, static_cast<int>(room) + 1) != 0) {
        ++room;
    }
    LogTextsCut(room, count);
    return room;
}

void LogTextsCut(size_t pushed, size_t count) {
    LogMessage(GetLogStream(), 0, "Only %zu of %zu texts reach the script: its stack holds no more", pushed, count);
}

int PushTexts(lua_State* state, const std::vector<std::string>& texts) {
    const size_t room = ReserveStack(state, texts.size());
    for (size_t index = 0; index < room; ++index) {
        PushText(state, texts[index]);
    }
    return static_cast<int>(room);
}

int PushTextTable(lua_State* state, const std::vector<std::string>& texts) {
    // Each key and value is pushed above the table, so the table sits at -3. lua_settable pops
    // both and leaves the table on top.
    lua_createtable(state, static_cast<int>(texts.size()), 0);
    int32_t key = 0;
    for (const std::string& text : texts) {
        lua_pushnumber(state, ++key);
        PushText(state, text);
        lua_settable(state, -3);
    }
    return 1;
}

void SetTableNumber(lua_State* state, int32_t key, double value) {
    lua_pushnumber(state, key);
    lua_pushnumber(state, value);
    lua_settable(state, -3);
}

void SetTableFlag(lua_State* state, int32_t key, bool value) {
    lua_pushnumber(state, key);
    lua_pushboolean(state, value ? 1 : 0);
    lua_settable(state, -3);
}

int PushNumber(lua_State* state, double value) {
    lua_pushnumber(state, value);
    return 1;
}

int PushFlag(lua_State* state, bool value) {
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

int PushVector(lua_State* state, const plat::gfxx::D3DXVECTOR3& value) {
    return PushNumber(state, value.x) + PushNumber(state, value.y) + PushNumber(state, value.z);
}
