#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "core/CheckedNumber.h"
#include "core/NumberCast.h"
#include "core/PScriptHandles.h"
#include "platform/gfxx/Math.h"

// The argument readers of the script functions, by stack position (the
// first argument is 1). A missing or unsuitable argument gives 0, false, no
// text or the null handle; only the checked text reader raises an error.

// A number, or a text that reads as one.
double ReadNumberArg(lua_State* state, int index);
// A number truncated toward zero, saturated to 32 bits; NaN reads as 0.
int32_t ReadIntegerArg(lua_State* state, int index);
float ReadFloatArg(lua_State* state, int index);
// Three floats from the argument at first on.
plat::gfxx::D3DXVECTOR3 ReadVectorArgs(lua_State* state, int first);
// A number that places, pushes, turns or times something, as a float when
// it is finite and within the range; otherwise a log line naming the
// function and the argument, and nothing: the function then does nothing.
std::optional<float> ReadCheckedFloatArg(lua_State* state, int index, const NumberRange& range,
                                         std::string_view function);
// Three such numbers from the argument at first on; nothing when one is
// refused.
std::optional<plat::gfxx::D3DXVECTOR3> ReadCheckedVectorArgs(lua_State* state, int first, const NumberRange& range,
                                                             std::string_view function);
// False only for nil, false or a missing argument.
bool ReadFlagArg(lua_State* state, int index);
// A text, or a number as its text; anything else ends the call with the
// library's argument error (a C++ exception in this build, so destructors run).
std::string_view ReadCheckedTextArg(lua_State* state, int index);
// A text, or a number as its text; nothing for anything else.
std::optional<std::string_view> ReadTextArg(lua_State* state, int index);
// As ReadTextArg, copied.
std::optional<std::string> ReadStringArg(lua_State* state, int index);
// The handle's value: a light userdata naming a positive 32-bit id, else 0.
inline int32_t ReadHandleIdArg(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TLIGHTUSERDATA) {
        return 0;
    }
    const intptr_t value = reinterpret_cast<intptr_t>(lua_touserdata(state, index));
    return value > 0 && value <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(value) : 0;
}

// The live object of the handle if it is a T; full userdata, unknown,
// stale and foreign handles all read as null.
template <typename T>
T* ReadHandleArg(lua_State* state, int index) {
    return CPScriptHandles::Find<T>(ReadHandleIdArg(state, index));
}

void PushHandle(lua_State* state, int32_t handle);
inline void PushText(lua_State* state, std::string_view text) { lua_pushlstring(state, text.data(), text.size()); }
// How many of count texts the stack has room for; when that is fewer, a log
// line says so.
size_t ReserveStack(lua_State* state, size_t count);
// The log line for a list cut to what the stack holds.
void LogTextsCut(size_t pushed, size_t count);
// Pushes the texts the stack has room for, in order; a list longer than
// that is cut with a log line rather than ending the script. Returns the
// count pushed.
int PushTexts(lua_State* state, const std::vector<std::string>& texts);
// Pushes one table holding the texts under the keys 1 to their count;
// returns 1.
int PushTextTable(lua_State* state, const std::vector<std::string>& texts);

// Sets a number or flag of the table on top of the stack under an integer
// key.
void SetTableNumber(lua_State* state, int32_t key, double value);
void SetTableFlag(lua_State* state, int32_t key, bool value);

// Pushes one number or flag; returns 1, the count of results.
int PushNumber(lua_State* state, double value);
int PushFlag(lua_State* state, bool value);
// Pushes x, y and z; returns 3.
int PushVector(lua_State* state, const plat::gfxx::D3DXVECTOR3& value);

// Runs the action on the service when it exists (an absent target changes
// nothing); returns 0, the count of results.
template <typename Service, typename Action>
int WithService(Service* service, Action action) {
    if (service != nullptr) {
        action(*service);
    }
    return 0;
}

// Pushes the number read from the service when it exists; returns the
// count of results (none for an absent target).
template <typename Service, typename Read>
int PushFromService(lua_State* state, const Service* service, Read read) {
    return service == nullptr ? 0 : PushNumber(state, read(*service));
}
