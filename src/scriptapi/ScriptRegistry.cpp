/*
 * Defines the game's and the extra registration tables and stores each entry as a Lua global.
 * Every global is a C closure of CallGuarded whose single upvalue points at the entry itself. The
 * call therefore passes through one wrapper that turns a C++ allocation failure into a Lua error.
 * RegisterScriptFunctions walks the engine, game and extra tables in that order. Any name set
 * again by a later table overwrites the earlier global. Each table must end with a null-named
 * entry, because registration stops only there.
 */
#include "scriptapi/ScriptRegistry.h"

#include <new>

#include "scriptapi/ScriptFunctions.h"

using namespace scriptfn;

// Several names share one function: the do-nothing function, the mission
// and race counters, the two timer clearers, and the two removers. The
// interface functions "GetWindowPosition" and "SetCursor" stand in both this
// table and the extra one; scripts reach the extra table's, so only the
// extra table lists them. "SetScoreLine" keeps nothing and does nothing.
const ScriptFunction g_GameFunctions[] = {
    {"ClearTimer", ClearTimer},
    {"InitLevel", InitLevel},
    {"StartLevel", StartLevel},
    {"StopLevel", StopLevel},
    {"DeleteLevel", DeleteLevel},
    {"LoadMissionInfo", LoadMissionInfo},
    {"SetLevelTime", SetLevelTime},
    {"GetCheckPointInfo", GetCheckPointInfo},
    {"GetCheckPointsCount", GetCheckPointsCount},
    {"GetRoundsNumber", GetRoundsNumber},
    {"GetCurrentRound", GetCurrentRound},
    {"SetNumRounds", SetNumRounds},
    {"UpdateRoundsTime", UpdateRoundsTime},
    {"GetSplineLinePoint", GetSplineLinePoint},
    {"GetSplineLineCount", GetSplineLineCount},
    {"AddBonus", AddBonus},
    {"EraseBonus", EraseBonus},
    {"GetBonusList", GetBonusList},
    {"GetClosestLineCenter", GetClosestLineCenter},
    {"GetBonusesCount", GetBonusesCount},
    {"ClearBonuses", ClearBonuses},
    {"SetRoundTime", SetRoundTime},
    {"GetRoundTime", GetRoundTime},
    {"SetLevelStarted", SetLevelStarted},
    {"GetFullTime", GetFullTime},
    {"IsRaceStarted", IsRaceStarted},
    {"IsWeather", IsWeather},
    {"SetLevelTransportCount", SetLevelTransportCount},
    {"IsLevelStarted", IsLevelStarted},
    {"SetPlaceToFinish", SetPlaceToFinish},
    {"GetCheckpointTime", GetCheckpointTime},
    {"GetLevelSize", GetLevelSize},
    {"ClearLevelTimers", ClearLevelTimers},
    {"SetUpdateTime", SetUpdateTime},
    {"IsSingleMode", IsSingleMode},
    {"IsTimeMode", IsTimeMode},
    {"SetMedalTimes", SetMedalTimes},
    {"GetMedalTime", GetMedalTime},
    {"GetFormattedTime", GetFormattedTime},
    {"GetTime", GetTime},
    {"GetTime2", GetTime2},
    {"GetGoals", GetGoals},
    {"SetGoals", SetGoals},
    {"SetCrash", SetCrash},
    {"IsCrash", IsCrash},
    {"GetMoves", GetMoves},
    {"GetLevelTime", GetLevelTime},
    {"GetPlatesLeft", GetPlatesLeft},
    {"StartShowPath", StartShowPath},
    {"StopGlobalTimer", StopGlobalTimer},
    {"StartGlobalTimer", StartGlobalTimer},
    {"GetCurrentMission", GetCurrentMission},
    {"SetCurrentMission", SetCurrentMission},
    {"GetCurrentRace", GetCurrentMission},
    {"SetCurrentRace", SetCurrentMission},
    {"SetKills", SetKills},
    {"SetDifficulty", SetDifficulty},
    {"GetDifficult", GetDifficult},
    {"GetNumRacesPassed", GetNumRacesPassed},
    {"SetNumRacesPassed", SetNumRacesPassed},
    {"GetRecords", GetRecords},
    {"CheckPlayerRecords", CheckPlayerRecords},
    {"SaveScore", SaveScore},
    {"SetMaxAbilityCount", SetMaxAbilityCount},
    {"GetPlayerMana", GetPlayerMana},
    {"SetPlayerMana", SetPlayerMana},
    {"GetTimeBest", GetTimeBest},
    {"GetPoints", GetPoints},
    {"SetPoints", SetPoints},
    {"GetBestTimeAttack", GetBestTimeAttack},
    {"GetTimeAttack", GetTimeAttack},
    {"SetLevelMedal", SetLevelMedal},
    {"GetLevelMedal", GetLevelMedal},
    {"GetString", GetString},
    {"GetLevelMovesAndTime", GetLevelMovesAndTime},
    {"SetLevelMovesAndTime", SetLevelMovesAndTime},
    {"SetDifficult", SetDifficult},
    {"GetDifficulty", GetDifficulty},
    {"SetPlayerName", SetPlayerName},
    {"GetPlayerName", GetPlayerName},
    {"InitPlayer", InitPlayer},
    {"SaveGame", SaveGame},
    {"LoadGame", LoadGame},
    {"GetSaves", GetSaves},
    {"DeleteSave", DeleteSave},
    {"NewPlayer", NewPlayer},
    {"SetProfileName", SetProfileName},
    {"GetProfileName", GetProfileName},
    {"ClearGameData", ClearGameData},
    {"SetActions", SetActions},
    {"GetActionNames", GetActionNames},
    {"SetAssignKey", SetAssignKey},
    {"SetAction", SetAction},
    {"SaveActions", SaveActions},
    {"LoadActions", LoadActions},
    {"UpdateActions", UpdateActions},
    {"PlayerNitro", DoNothing},
    {"SetTemp", SetTemp},
    {"StopScript", StopScript},
    {"PlaySpecialSound3D", PlaySpecialSound3D},
    {"PlaySpecialSound", PlaySpecialSound},
    {"SaveLog", DoNothing},
    {"StopSounds", StopSounds},
    {"PlayMusicNoLoop", PlayMusicNoLoop},
    {"GetSoundVolume", GetSoundVolume},
    {"SetSoundVolume", SetSoundVolume},
    {"GetMusicVolume", GetMusicVolume},
    {"SetMusicVolume", SetMusicVolume},
    {"GetMouse", GetMouse},
    {"SetMouse", SetMouse},
    {"GetBrightness", GetBrightness},
    {"SetBrightness", DoNothing},
    {"GetMusicName", GetMusicName},
    {"GetCurrentResolution", GetCurrentResolution},
    {"DumpAIInfo", DoNothing},
    {"SetPlayersPanel", DoNothing},
    {"CreateArrow", DoNothing},
    {"DrawArrow", DoNothing},
    {"UpdateSoundPosition", UpdateSoundPosition},
    {"LockPlayers", DoNothing},
    {"LockPlayer", DoNothing},
    {"StopSpecialSound", StopSpecialSound},
    {"IsSpecialSoundPlaying", IsSpecialSoundPlaying},
    {"GetTemp", GetTemp},
    {"StopPlayingMusic", StopPlayingMusic},
    {"IsFileExists", IsFileExists},
    {"GetTextureSize", GetTextureSize},
    {"GoURL", GoURL},
    {"DeactivateInterface", DeactivateObject},
    {"UpdateInterface", UpdateInterface},
    {"CreateInterface", CreateInterface},
    {"ActivateInterface", ActivateInterface},
    {"SetWindowVisible", SetWindowVisible},
    {"SetWindowPosition", SetWindowPosition},
    {"SetText", SetText},
    {"SetTextString", SetTextString},
    {"UpdateInterfaceBuffers", UpdateInterfaceBuffers},
    {"SetWindowPositionShop", SetWindowPositionShop},
    {"IMenuRight", IMenuRight},
    {"IMenuLeft", IMenuLeft},
    {"SetEditBoxText", SetEditBoxText},
    {"EditBoxTextLength", EditBoxTextLength},
    {"EditBoxProcessKey", EditBoxProcessKey},
    {"GetEditBoxText", GetEditBoxText},
    {"SetFont", SetFont},
    {"SetFontString", SetFontString},
    {"DeselectCurrentButton", DeselectCurrentButton},
    {"SilentActivateInterface", SilentActivateInterface},
    {"SetWindowSize", SetWindowSize},
    {"SetLensFlare", SetLensFlare},
    {"GetTextPosition", GetTextPosition},
    {"SetTextPosition", SetTextPosition},
    {"EngineState", EngineState},
    {"GetCursor", GetCursor},
    {"DrawLine", DrawLine},
    {"InitWarning", InitWarning},
    {"StartLighting", StartLighting},
    {"ChangeGameCamera", ChangeGameCamera},
    {"SetFOV", SetFOV},
    {"SetMotionBlur", SetMotionBlur},
    {"SetCamera", SetCamera},
    {"SetDefaultCamera", SetDefaultCamera},
    {"SetCameraPos", SetCameraPos},
    {"SetCameraZAngle", SetCameraZAngle},
    {"GetCameraPositions", GetCameraPositions},
    {"GetCameraZAngle", GetCameraZAngle},
    {"GetLight", GetLight},
    {"SetLight", SetLight},
    {"UpdateTrasser", UpdateTrasser},
    {"Pup", Pup},
    {"Pdown", Pdown},
    {"Pleft", Pleft},
    {"Pright", Pright},
    {"SetRadialBlur", SetRadialBlur},
    {"SetCameraPlayer", SetCameraPlayer},
    {"SetLightCoeff", SetLightCoeff},
    {"GetCameraPlayer", GetCameraPlayer},
    {"GetFov1", GetFov1},
    {"GetFov2", GetFov2},
    {nullptr, nullptr},
};

// Registered after the game table, so a name listed both here and there ends up bound to this
// table's function. "ClearGlobalTimer" reaches the same ClearTimer as the game table's
// "ClearTimer". The closing null entry is what stops RegisterFunctionTable.
const ScriptFunction g_ExtraFunctions[] = {
    {"AddScore", AddScore},
    {"GetAICount", GetAICount},
    {"GetScore", GetScore},
    {"IsInTable", IsInTable},
    {"SetScoreLine", DoNothing},
    {"GetScoreLine", GetScoreLine},
    {"GetWindowPosition", GetWindowPosition},
    {"SetCursor", SetCursor},
    {"PlayVideo", PlayVideo},
    {"PlayVideoNoSound", PlayVideoNoSound},
    {"PlayVideo1", PlayVideo1},
    {"StopVideo", StopVideo},
    {"StopVideo1", StopVideo1},
    {"ClearGlobalTimer", ClearTimer},
    {"GetHelthBarCoord", GetHelthBarCoord},
    {"UpdateScore", UpdateScore},
    {"UpdateTime", UpdateTime},
    {"InitGameInterface", InitGameInterface},
    {"UpdateGameInterface", UpdateGameInterface},
    // The game's own addition: the options screen's screen size.
    {"SetResolution", SetResolution},
    {nullptr, nullptr},
};

namespace {

// Lua built as C++ catches any exception, but a C++ allocation failure would
// reach the script as an error without a message: it becomes Lua's own
// out-of-memory message, a run-time error of the calling script.
int CallGuarded(lua_State* state) {
    // Upvalue 1 is the light userdata pushed at registration: the address of this closure's entry
    // in one of the static tables. Those tables live for the whole program, so the pointer stays
    // usable on every call, and the entry's function is read afresh each time.
    const auto* entry = static_cast<const ScriptFunction*>(lua_touserdata(state, lua_upvalueindex(1)));
    // Only the call itself is inside the try. Reading the upvalue cannot throw a C++ exception
    // here.
    try {
        // The wrapped function's result count is returned unchanged, so whatever it pushed goes
        // straight back to the script as the call's results.
        return entry->function(state);
    } catch (const std::bad_alloc&) {
    }
    // Reached only when the function threw std::bad_alloc. The error is raised after the handler
    // has ended, so the caught exception is already finished before Lua unwinds the stack.
    // luaL_error does not come back; the return only gives the function its int type.
    return luaL_error(state, "not enough memory");
}

}  // namespace

// Precondition: the table ends with an entry whose name is null. A table holding only that entry
// registers nothing. Entries are handled in table order, so within one table a repeated name keeps
// its last function.
void RegisterFunctionTable(lua_State* state, const ScriptFunction* table) {
    for (const ScriptFunction* entry = table; entry->name != nullptr; ++entry) {
        // The global's name goes on the stack first, as the key that lua_settable takes from below
        // the value.
        lua_pushstring(state, entry->name);
        // lua_pushlightuserdata takes a non-const pointer; the entry is only ever read back
        // through a const pointer in CallGuarded.
        lua_pushlightuserdata(state, const_cast<ScriptFunction*>(entry));
        // Pops the userdata and leaves one closure in its place. The stack now holds the name and
        // the closure, two slots above where it started.
        lua_pushcclosure(state, CallGuarded, 1);
        // Pops both slots, so the stack is back where it began after each pass, and sets
        // globals[name] to the closure, replacing any earlier global of that name. For example,
        // {"DeactivateInterface", DeactivateObject} makes the global DeactivateInterface call
        // DeactivateObject through CallGuarded.
        lua_settable(state, LUA_GLOBALSINDEX);
    }
}

// The order of the three calls decides which function a repeated name reaches: the last table that
// lists it wins.
void RegisterScriptFunctions(lua_State* state) {
    // The engine's table goes first, so a game or extra entry with the same name replaces its
    // global.
    RegisterFunctionTable(state, g_EngineFunctions);
    RegisterFunctionTable(state, g_GameFunctions);
    // Registered last, so its entries override the same names from the two tables before it.
    RegisterFunctionTable(state, g_ExtraFunctions);
}
