// Script functions on the player's progress.
#include "game/progress/PGameData.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace scriptfn {

int SetCurrentMission(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) { data.CurrentMission = ReadIntegerArg(state, 1); });
}

int GetCurrentMission(lua_State* state) {
    const CPGameData* const data = GetGameData();
    return data == nullptr ? 0 : PushNumber(state, data->CurrentMission);
}

// Stores nothing and hands its argument back (nil when there is none).
int AddScore(lua_State* state) {
    lua_settop(state, 1);
    return 1;
}

// No computer driver is ever given a vehicle, so none is counted.
int GetAICount(lua_State* state) { return PushNumber(state, 0); }

}  // namespace scriptfn
