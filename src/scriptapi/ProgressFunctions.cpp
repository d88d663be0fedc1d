// Script functions on the player's progress.
#include <cmath>

#include "core/CheckedNumber.h"
#include "game/progress/PGameData.h"
#include "scriptapi/SaveSlot.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace scriptfn {

// Only a mission a save slot can keep, so every slot saved loads again.
int SetCurrentMission(lua_State* state) {
    const int32_t mission = ReadIntegerArg(state, 1);
    if (!CheckNumber(static_cast<float>(mission), SaveSlot::kMission,
                     {"SetCurrentMission", {}, "mission", "the mission stays"})) {
        return 0;
    }
    return WithService(GetGameData(), [&](CPGameData& data) { data.CurrentMission = mission; });
}

int GetCurrentMission(lua_State* state) {
    const CPGameData* const data = GetGameData();
    return data == nullptr ? 0 : PushNumber(state, data->CurrentMission);
}

// Stores nothing and hands its argument back (nil when there is none). An
// argument that reads as NaN, a number or a text such as "nan", comes back
// as 0, what it adds: a script adding the result to a score of its own
// keeps a number.
int AddScore(lua_State* state) {
    lua_settop(state, 1);
    if (lua_isnumber(state, 1) != 0 && std::isnan(lua_tonumber(state, 1))) {
        lua_pushnumber(state, 0.0);
    }
    return 1;
}

// No computer driver is ever given a vehicle, so none is counted.
int GetAICount(lua_State* state) { return PushNumber(state, 0); }

}  // namespace scriptfn
