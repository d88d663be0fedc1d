// Script functions on the save slots and the player's profile. A slot named
// by a script must be one of the three slot files; any other name is
// refused with a log line and no file is touched.
#include <cstdio>
#include <optional>
#include <string>

#include "core/PLog.h"
#include "core/TextUtils.h"
#include "game/progress/PGameData.h"
#include "game/vehicles/PPlayer.h"
#include "script/PScriptManager.h"
#include "scriptapi/SaveSlot.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace {

constexpr int32_t kNoSlot = -1;
constexpr int32_t kNewPlayerSlot = 0;

// A new profile starts over: no slot, the first mission, one point, no
// best results and no medals, which are kept with each slot. Levels passed
// stay.
void SetProfile(CPGameData& data, const std::string& name) {
    if (name != data.ProfileName) {
        data.CurrentSlot = kNoSlot;
        data.CurrentMission = 1;
        data.Points = 1;
        data.LevelRecords.fill(LevelRecord{});
        data.Medals.fill(CPGameData::kNoMedal);
    }
    data.ProfileName = name;
}

// The game data's progress, stamped with the local time now.
SaveFailure WriteSaveSlot(const CPGameData& data, int32_t slot) {
    SaveSlot contents;
    contents.ProfileName = data.ProfileName;
    contents.PlayerName = data.PlayerName;
    contents.Stamp = plat::win::GetClock().GetLocalTime();
    contents.RacesPassed = data.RacesPassed;
    contents.Mission = data.CurrentMission;
    contents.Records = data.LevelRecords;
    contents.Medals = data.Medals;
    const SaveFailure failure = StoreSlot(slot, contents);
    if (failure != SaveFailure::kNone) {
        LogMessage(GetLogStream(), 0, "Save slot %d was not written (%s); what was not written stays as it was", slot,
                   SaveFailureWord(failure));
    }
    return failure;
}

// True when the slot was written; else false and why, in a word.
int PushSaveResult(lua_State* state, SaveFailure failure) {
    lua_pushboolean(state, failure == SaveFailure::kNone);
    if (failure == SaveFailure::kNone) {
        return 1;
    }
    PushText(state, SaveFailureWord(failure));
    return 2;
}

void LogDamage(const char* function, int32_t slot, const std::string& damage) {
    LogMessage(GetLogStream(), 0, "%s: save slot %d is damaged (%s); it is kept as it is", function, slot,
               damage.c_str());
}

// The slot a new game takes, or why none could be chosen.
struct SlotChoice {
    int32_t slot = kNoSlot;
    SaveFailure failure = SaveFailure::kNone;
};

// The first slot whose file is missing or empty, else the game saved
// longest ago (the lowest of equal stamps). A damaged slot is never chosen;
// none when every slot is damaged. None either, with the folder's reason,
// when a slot's file could not be looked for: a slot that only seems free
// may hold another player's game.
SlotChoice ChooseSlot() {
    SlotChoice oldest{kNoSlot, SaveFailure::kDamaged};
    plat::win::SYSTEMTIME oldestStamp;
    for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
        const SlotReading reading = ReadSlot(slot);
        if (reading.Unseen != SaveFailure::kNone) {
            return {kNoSlot, reading.Unseen};
        }
        if (reading.IsFree()) {
            return {slot, SaveFailure::kNone};
        }
        if (!reading.Game) {
            LogDamage("SaveGame", slot, reading.Damage);
        } else if (oldest.slot == kNoSlot || IsEarlierStamp(reading.Game->Stamp, oldestStamp)) {
            oldest = {slot, SaveFailure::kNone};
            oldestStamp = reading.Game->Stamp;
        }
    }
    return oldest;
}

void LogChoiceFailure(SaveFailure failure) {
    if (failure == SaveFailure::kDamaged) {
        LogMessage(GetLogStream(), 0, "SaveGame: every save slot is damaged; the game is not saved");
    } else {
        LogMessage(GetLogStream(), 0,
                   "SaveGame: the save slots cannot be looked at (%s); no slot is chosen and the game is not saved",
                   SaveFailureWord(failure));
    }
}

// The slot that argument 1 names; none, with a log line, for any other text.
std::optional<int32_t> SlotArg(lua_State* state, const char* function) {
    const std::optional<std::string_view> name = ReadTextArg(state, 1);
    if (!name) {
        return std::nullopt;
    }
    const std::optional<int32_t> slot = SlotOfFileName(*name);
    if (!slot) {
        LogMessage(GetLogStream(), 0, "%s: \"%s\" names no save slot", function,
                   ClipForLog(std::string(*name)).c_str());
    }
    return slot;
}

// The name argument 1 gives when a slot can be written with it; none, with
// a log line, for a name longer than that.
std::optional<std::string> NameArg(lua_State* state, const char* function) {
    std::optional<std::string> name = ReadStringArg(state, 1);
    if (name && name->size() > SaveSlot::kMostNameBytes) {
        LogMessage(GetLogStream(), 0, "%s: a name of %zu bytes is longer than a save slot holds (%zu); the name stays",
                   function, name->size(), SaveSlot::kMostNameBytes);
        name.reset();
    }
    return name;
}

}  // namespace

namespace scriptfn {

// Keeps to the current slot; without one, chooses one and keeps to it.
// Beyond what older scripts read, whether the game was saved and why not.
int SaveGame(lua_State* state) {
    CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    if (data->CurrentSlot == kNoSlot) {
        const SlotChoice choice = ChooseSlot();
        if (choice.failure != SaveFailure::kNone) {
            LogChoiceFailure(choice.failure);
            return PushSaveResult(state, choice.failure);
        }
        data->CurrentSlot = choice.slot;
    }
    return PushSaveResult(state, WriteSaveSlot(*data, data->CurrentSlot));
}

// The stored mission becomes the points and goes to "main"; the current
// mission stays. The slot's medals replace the game data's; a slot saved
// before medals were kept brings none. A slot that cannot be read changes
// nothing.
int LoadGame(lua_State* state) {
    CPGameData* const data = GetGameData();
    const std::optional<int32_t> slot = SlotArg(state, "LoadGame");
    if (data == nullptr || !slot) {
        return 0;
    }
    const SlotReading reading = ReadSlot(*slot);
    if (!reading.Game) {
        if (reading.Unseen != SaveFailure::kNone) {
            LogMessage(GetLogStream(), 0, "LoadGame: save slot %d cannot be looked at (%s)", *slot,
                       SaveFailureWord(reading.Unseen));
        } else if (reading.IsFree()) {
            LogMessage(GetLogStream(), 0, "LoadGame: save slot %d holds no game", *slot);
        } else {
            LogDamage("LoadGame", *slot, reading.Damage);
        }
        return 0;
    }
    const SaveSlot& contents = *reading.Game;
    SetProfile(*data, contents.ProfileName);
    data->CurrentSlot = *slot;
    data->PlayerName = contents.PlayerName;
    data->RacesPassed = contents.RacesPassed;
    data->Points = contents.Mission;
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByName("main", "mission", std::to_string(contents.Mission));
    }
    data->LevelRecords = contents.Records;
    if (contents.Medals) {
        data->Medals = *contents.Medals;
    } else {
        data->Medals.fill(CPGameData::kNoMedal);
    }
    return 0;
}

// "2026-12-15 21:04": what tells two saves of one name apart, with the level.
std::string StampText(const plat::win::SYSTEMTIME& stamp) {
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d", stamp.wYear, stamp.wMonth, stamp.wDay, stamp.wHour,
                  stamp.wMinute);
    return text;
}

// 3, then the profile name of each slot ("" for one that holds no game or
// is damaged); then, beyond what older scripts read, the levels each slot has
// passed, the time each was saved ("" for none), the slot a new game would
// take (0 when none can be chosen) and whether each slot is damaged.
int GetSaves(lua_State* state) {
    lua_pushnumber(state, SaveSlot::kSlotCount);
    lua_createtable(state, SaveSlot::kSlotCount, 0);
    lua_createtable(state, SaveSlot::kSlotCount, 0);
    lua_createtable(state, SaveSlot::kSlotCount, 0);
    lua_createtable(state, SaveSlot::kSlotCount, 0);
    for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
        const SlotReading reading = ReadSlot(slot);
        if (!reading.Damage.empty()) {
            LogDamage("GetSaves", slot, reading.Damage);
        }
        lua_pushnumber(state, slot + 1);
        const SaveSlot* const contents = reading.Game ? &*reading.Game : nullptr;
        PushText(state, contents ? contents->ProfileName : std::string());
        lua_settable(state, -6);
        lua_pushnumber(state, slot + 1);
        lua_pushnumber(state, contents ? contents->RacesPassed : 0);
        lua_settable(state, -5);
        lua_pushnumber(state, slot + 1);
        PushText(state, contents ? StampText(contents->Stamp) : std::string());
        lua_settable(state, -4);
        lua_pushnumber(state, slot + 1);
        lua_pushboolean(state, !reading.Damage.empty());
        lua_settable(state, -3);
    }
    lua_pushnumber(state, ChooseSlot().slot + 1);
    lua_insert(state, -2);
    return 6;
}

// The slot is emptied; the current slot stays, so the next save fills it again.
// Beyond what older scripts read, whether it was emptied and why not.
int DeleteSave(lua_State* state) {
    const std::optional<int32_t> slot = SlotArg(state, "DeleteSave");
    if (!slot) {
        return 0;
    }
    const SaveFailure failure = EmptySlot(*slot);
    if (failure != SaveFailure::kNone) {
        LogMessage(GetLogStream(), 0, "DeleteSave: save slot %d was not emptied (%s); it stays as it was", *slot,
                   SaveFailureWord(failure));
    }
    return PushSaveResult(state, failure);
}

// Always into the first slot, whatever it held; the current slot stays.
// Beyond what older scripts read, whether it was saved and why not.
int NewPlayer(lua_State* state) {
    CPGameData* const data = GetGameData();
    const std::optional<std::string> name = NameArg(state, "NewPlayer");
    if (data == nullptr || !name) {
        return 0;
    }
    data->PlayerName = *name;
    return PushSaveResult(state, WriteSaveSlot(*data, kNewPlayerSlot));
}

int SetProfileName(lua_State* state) {
    const std::optional<std::string> name = NameArg(state, "SetProfileName");
    if (name) {
        WithService(GetGameData(), [&](CPGameData& data) { SetProfile(data, *name); });
    }
    return 0;
}

int GetProfileName(lua_State* state) {
    const CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    PushText(state, data->ProfileName);
    return 1;
}

int SetPlayerName(lua_State* state) {
    const std::optional<std::string> name = NameArg(state, "SetPlayerName");
    if (name) {
        WithService(GetGameData(), [&](CPGameData& data) { data.PlayerName = *name; });
    }
    return 0;
}

// Without an argument the player's name. With one, the name of the vehicle
// it names; no vehicle class reaches scripts, so that is always empty.
// With a handle, the vehicle's model name; anything but a vehicle has none.
int GetPlayerName(lua_State* state) {
    if (lua_gettop(state) > 0) {
        const CPPlayer* const vehicle = ReadHandleArg<CPPlayer>(state, 1);
        PushText(state, vehicle != nullptr ? std::string_view(vehicle->GetModelName()) : std::string_view());
        return 1;
    }
    const CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    PushText(state, data->PlayerName);
    return 1;
}

int InitPlayer(lua_State*) {
    return WithService(GetGameData(), [](CPGameData& data) { data.InitPlayer(); });
}

int ClearGameData(lua_State*) {
    return WithService(GetGameData(), [](CPGameData& data) { data.ClearGameData(); });
}

}  // namespace scriptfn
