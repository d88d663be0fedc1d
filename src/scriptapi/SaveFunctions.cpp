// Script functions on the save slots and the player's profile. A slot named
// by a script must be one of the three slot files; any other name is
// refused with a log line and no file is touched.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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
        data.CurrentSlotFile.clear();
        data.CurrentMission = 1;
        data.Points = 1;
        data.LevelRecords.fill(LevelRecord{});
        data.Medals.fill(CPGameData::kNoMedal);
    }
    data.ProfileName = name;
}

// The game data's progress, stamped with the local time now.
SaveSlot SlotContents(const CPGameData& data) {
    SaveSlot contents;
    contents.ProfileName = data.ProfileName;
    contents.PlayerName = data.PlayerName;
    contents.Stamp = plat::win::GetClock().GetLocalTime();
    contents.RacesPassed = data.RacesPassed;
    contents.Mission = data.CurrentMission;
    contents.Records = data.LevelRecords;
    contents.Medals = data.Medals;
    return contents;
}

// Writes the game data into the slot; the file written, none (with a log
// line and why) when it was not.
std::optional<std::vector<uint8_t>> WriteSaveSlot(const CPGameData& data, int32_t slot, SaveFailure& failure) {
    const SaveSlot contents = SlotContents(data);
    failure = StoreSlot(slot, contents);
    if (failure != SaveFailure::kNone) {
        LogMessage(GetLogStream(), 0, "Save slot %d was not written (%s); what was not written stays as it was", slot,
                   SaveFailureWord(failure));
        return std::nullopt;
    }
    return contents.Bytes();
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

void LogUnseen(const char* function, int32_t slot, SaveFailure why) {
    LogMessage(GetLogStream(), 0, "%s: save slot %d cannot be looked at (%s)", function, slot, SaveFailureWord(why));
}

// The slot may take this game: it holds no game, or this game as it last
// wrote or loaded it there, or damage, which is kept aside first.
bool HoldsNoOtherGame(const SlotReading& reading, const std::vector<uint8_t>& ownFile) {
    return !reading.Game || reading.File == ownFile;
}

using SlotReadings = std::array<SlotReading, SaveSlot::kSlotCount>;

// Every slot as it is now; a damaged one is logged.
SlotReadings ReadSlots(const char* function) {
    SlotReadings readings;
    for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
        readings[slot] = ReadSlot(slot);
        if (!readings[slot].Damage.empty()) {
            LogDamage(function, slot, readings[slot].Damage);
        }
    }
    return readings;
}

// The slot a new game takes, or why none could be chosen.
struct SlotChoice {
    int32_t slot = kNoSlot;
    SaveFailure failure = SaveFailure::kNone;
    // The game file that choosing it replaces; empty for a free slot.
    std::vector<uint8_t> replaced;
};

// The first slot whose file is missing or empty, else the game saved
// longest ago (the lowest of equal stamps). A damaged slot is never chosen;
// none when every slot is damaged. Where a slot's file could not be looked
// at or read, only a free slot is chosen: the others, unseen, may hold the
// older game.
SlotChoice ChooseSlot(const SlotReadings& readings) {
    SlotChoice oldest{kNoSlot, SaveFailure::kDamaged, {}};
    SaveFailure unseen = SaveFailure::kNone;
    for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
        const SlotReading& reading = readings[slot];
        if (reading.Unseen != SaveFailure::kNone) {
            unseen = unseen == SaveFailure::kNone ? reading.Unseen : unseen;
        } else if (reading.IsFree()) {
            return {slot, SaveFailure::kNone, {}};
        } else if (reading.Game &&
                   (oldest.slot == kNoSlot || IsEarlierStamp(reading.Game->Stamp, readings[oldest.slot].Game->Stamp))) {
            oldest = {slot, SaveFailure::kNone, reading.File};
        }
    }
    return unseen != SaveFailure::kNone ? SlotChoice{kNoSlot, unseen, {}} : oldest;
}

// A new game's slot: one that is free, or the other player's that the last
// listing read named for it, still holding that game.
SlotChoice ChooseNewGameSlot(const CPGameData& data) {
    SlotChoice choice = ChooseSlot(ReadSlots("SaveGame"));
    if (choice.failure == SaveFailure::kDamaged) {
        LogMessage(GetLogStream(), 0, "SaveGame: every save slot is damaged; the game is not saved");
    } else if (choice.failure != SaveFailure::kNone) {
        LogMessage(GetLogStream(), 0,
                   "SaveGame: the save slots cannot be looked at (%s); no slot is chosen and the game is not saved",
                   SaveFailureWord(choice.failure));
    } else if (!choice.replaced.empty() &&
               (choice.slot != data.ShownNewGameSlot || choice.replaced != data.ShownSlotFiles[choice.slot])) {
        LogMessage(GetLogStream(), 0,
                   "SaveGame: every save slot holds another game, and no listing of the slots named the one in "
                   "slot %d for a new game; the game is not saved",
                   choice.slot);
        choice = {kNoSlot, SaveFailure::kTaken, {}};
    }
    return choice;
}

// The game's own slot, looked at now: kNone when the game may be written
// there; why not when it cannot be looked at; kTaken, with a log line, when
// it holds another game now, and is the game's own no longer.
SaveFailure CheckOwnSlot(CPGameData& data) {
    const SlotReading reading = ReadSlot(data.CurrentSlot);
    if (reading.Unseen != SaveFailure::kNone) {
        LogUnseen("SaveGame", data.CurrentSlot, reading.Unseen);
        return reading.Unseen;
    }
    if (HoldsNoOtherGame(reading, data.CurrentSlotFile)) {
        return SaveFailure::kNone;
    }
    LogMessage(GetLogStream(), 0, "SaveGame: save slot %d holds another game now (%s); it is kept as it is",
               data.CurrentSlot, ClipForLog(reading.Game->ProfileName).c_str());
    data.CurrentSlot = kNoSlot;
    data.CurrentSlotFile.clear();
    return SaveFailure::kTaken;
}

// Writes the game into its own slot, or a new game into the slot chosen for
// it; the slot becomes the game's own once written.
SaveFailure SaveIntoOwnSlot(CPGameData& data) {
    if (data.CurrentSlot != kNoSlot) {
        const SaveFailure own = CheckOwnSlot(data);
        if (own != SaveFailure::kNone && own != SaveFailure::kTaken) {
            return own;
        }
    }
    SlotChoice choice{data.CurrentSlot, SaveFailure::kNone, {}};
    if (choice.slot == kNoSlot) {
        choice = ChooseNewGameSlot(data);
    }
    if (choice.failure != SaveFailure::kNone) {
        return choice.failure;
    }
    SaveFailure failure = SaveFailure::kNone;
    std::optional<std::vector<uint8_t>> written = WriteSaveSlot(data, choice.slot, failure);
    if (written) {
        data.CurrentSlot = choice.slot;
        data.CurrentSlotFile = std::move(*written);
        if (data.ShownNewGameSlot == choice.slot) {
            data.ShownNewGameSlot = kNoSlot;
        }
    }
    return failure;
}

// The first slot, looked at now, may take a new player: it holds no other
// game than this one, or the game the last listing read showed there.
SaveFailure CheckNewPlayerSlot(const CPGameData& data) {
    const SlotReading reading = ReadSlot(kNewPlayerSlot);
    if (reading.Unseen != SaveFailure::kNone) {
        LogUnseen("NewPlayer", kNewPlayerSlot, reading.Unseen);
        return reading.Unseen;
    }
    const bool own = data.CurrentSlot == kNewPlayerSlot && HoldsNoOtherGame(reading, data.CurrentSlotFile);
    if (!reading.Game || own || reading.File == data.ShownSlotFiles[kNewPlayerSlot]) {
        return SaveFailure::kNone;
    }
    LogMessage(GetLogStream(), 0,
               "NewPlayer: save slot %d holds another game (%s) that no listing of the slots showed; it is kept as "
               "it is",
               kNewPlayerSlot, ClipForLog(reading.Game->ProfileName).c_str());
    return SaveFailure::kTaken;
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

// "2026-12-15 21:04": what tells two saves of one name apart, with the level.
std::string StampText(const plat::win::SYSTEMTIME& stamp) {
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d", stamp.wYear, stamp.wMonth, stamp.wDay, stamp.wHour,
                  stamp.wMinute);
    return text;
}

// Sets entry i of a table to the value on top, which it takes off; index is
// the table's place under that value.
void SetEntry(lua_State* state, int32_t i, int index) {
    lua_pushnumber(state, i);
    lua_insert(state, -2);
    lua_settable(state, index - 2);
}

}  // namespace

namespace scriptfn {

// Keeps to the current slot while it holds this game; without one, chooses
// one and keeps to it once written. Beyond what older scripts read, whether
// the game was saved and why not.
int SaveGame(lua_State* state) {
    CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    return PushSaveResult(state, SaveIntoOwnSlot(*data));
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
    SlotReading reading = ReadSlot(*slot);
    if (!reading.Game) {
        if (reading.Unseen != SaveFailure::kNone) {
            LogUnseen("LoadGame", *slot, reading.Unseen);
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
    data->CurrentSlotFile = std::move(reading.File);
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

// 3, then the profile name of each slot ("" for one that holds no game, is
// damaged or could not be read); then, beyond what older scripts read, the
// levels each slot has passed, the time each was saved ("" for none), the
// slot a new game would take (0 when none can be chosen), whether each slot
// is damaged, and why each could not be read ("" for one that was). What
// this listing shows is what a new game may take the place of.
int GetSaves(lua_State* state) {
    CPGameData* const data = GetGameData();
    lua_pushnumber(state, SaveSlot::kSlotCount);
    // Names, levels passed, stamps, damage and why unread, filled below.
    for (int table = 0; table < 5; ++table) {
        lua_createtable(state, SaveSlot::kSlotCount, 0);
    }
    const SlotReadings readings = ReadSlots("GetSaves");
    for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
        const SlotReading& reading = readings[slot];
        if (reading.Unseen != SaveFailure::kNone) {
            LogUnseen("GetSaves", slot, reading.Unseen);
        }
        const SaveSlot* const contents = reading.Game ? &*reading.Game : nullptr;
        PushText(state, contents ? contents->ProfileName : std::string());
        SetEntry(state, slot + 1, -5);
        lua_pushnumber(state, contents ? contents->RacesPassed : 0);
        SetEntry(state, slot + 1, -4);
        PushText(state, contents ? StampText(contents->Stamp) : std::string());
        SetEntry(state, slot + 1, -3);
        lua_pushboolean(state, !reading.Damage.empty());
        SetEntry(state, slot + 1, -2);
        PushText(state, SaveFailureWord(reading.Unseen));
        SetEntry(state, slot + 1, -1);
    }
    const SlotChoice choice = ChooseSlot(readings);
    if (data != nullptr) {
        for (int32_t slot = 0; slot < SaveSlot::kSlotCount; ++slot) {
            data->ShownSlotFiles[slot] = readings[slot].File;
        }
        data->ShownNewGameSlot = choice.replaced.empty() ? kNoSlot : choice.slot;
    }
    lua_pushnumber(state, choice.slot + 1);
    lua_insert(state, -3);
    return 7;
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

// Into the first slot when it holds no other game, or the game the last
// listing read showed there; the current slot stays. Beyond what older
// scripts read, whether it was saved and why not.
int NewPlayer(lua_State* state) {
    CPGameData* const data = GetGameData();
    const std::optional<std::string> name = NameArg(state, "NewPlayer");
    if (data == nullptr || !name) {
        return 0;
    }
    data->PlayerName = *name;
    const SaveFailure failure = CheckNewPlayerSlot(*data);
    if (failure != SaveFailure::kNone) {
        return PushSaveResult(state, failure);
    }
    SaveFailure written = SaveFailure::kNone;
    const std::optional<std::vector<uint8_t>> file = WriteSaveSlot(*data, kNewPlayerSlot, written);
    if (file) {
        data->ShownSlotFiles[kNewPlayerSlot] = *file;
        if (data->CurrentSlot == kNewPlayerSlot) {
            data->CurrentSlotFile = *file;
        }
    }
    return PushSaveResult(state, written);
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
