#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Budgets.h"
#include "core/CheckedNumber.h"
#include "game/progress/PGameData.h"
#include "platform/Clock.h"

// The progress one save slot holds, as the slot files "save0.sav" to
// "save2.sav" of the saves folder keep it: little-endian, each name a 32-bit
// length and its bytes, the local time of writing, levels passed, the
// current mission and the best result of every level. The medals won have
// no place in that layout; they are kept beside it, in "save0.med" to
// "save2.med" (SlotMedals).
struct SaveSlot {
    static constexpr int32_t kSlotCount = CPGameData::kSaveSlotCount;
    // The file's size without the two names.
    static constexpr size_t kFixedSize = 272;
    // Names are cut to what the new-game edit box lets a player type.
    static constexpr size_t kNameLimit = 12;
    // The longest name a slot is written with: two of them still make a
    // slot no larger than the reader takes.
    static constexpr size_t kMostNameBytes = (kMostSaveSlotBytes - kFixedSize) / 2;
    // The values a slot can hold, and so all the game may keep of them:
    // levels are counted from 1, the mission goes one past the last level,
    // and a best result is never negative nor endless. A medal is a medal
    // won (1 the best) or kNoMedal.
    static constexpr NumberRange kLevelsPassed{0, CPGameData::kLevelRecordCount};
    static constexpr NumberRange kMission{1, CPGameData::kLevelRecordCount + 1};
    static constexpr NumberRange kBestMoves{0, kMostWhole};
    static constexpr NumberRange kBestTime{0, std::numeric_limits<float>::max()};
    static constexpr NumberRange kMedal{1, CPGameData::kNoMedal};

    std::string ProfileName;
    std::string PlayerName;
    plat::win::SYSTEMTIME Stamp;
    int32_t RacesPassed = 0;
    int32_t Mission = 0;
    std::array<LevelRecord, CPGameData::kLevelRecordCount> Records{};
    using MedalTable = std::array<int32_t, CPGameData::kMedalCount>;
    // None for a slot saved before medals were kept, or whose medals file
    // holds none of this game's, or is too damaged to read at all.
    std::optional<MedalTable> Medals;

    // None, with the reason in why, when the bytes are no slot: they end
    // before the fields they must hold or go on after them, or a value lies
    // outside what the game can store. Longer names are cut.
    static std::optional<SaveSlot> Read(const uint8_t* data, size_t size, std::string& why);
    std::vector<uint8_t> Bytes() const;

private:
    // Why a value cannot be the game's; empty when every one can.
    std::string ValueOutOfRange() const;
};

// The slot a script's file name names: "save0.sav", "save1.sav" or
// "save2.sav" in any case; none for every other name.
std::optional<int32_t> SlotOfFileName(std::string_view name);

// Why a slot was not written or read, as a player is told it: besides what
// a write meets, a folder that is no folder, a link to a folder that is
// not there, one that may not be searched or that gives a read error, and
// every slot holding another player's game that no listing showed.
enum class SaveFailure {
    kNone,
    kReadOnly,
    kDiskFull,
    kNotAFolder,
    kDamaged,
    kWriteError,
    kFolderMissing,
    kNoAccess,
    kReadError,
    kTaken
};
// "read_only", "disk_full", "not_a_folder", "damaged", "write_error",
// "folder_missing", "no_access", "read_error", "taken"; empty for kNone.
const char* SaveFailureWord(SaveFailure failure);

// What a slot's file holds: no game (the file is missing or empty), a game,
// or damage, which keeps the slot from being read or written over; or
// nothing known, when the file could not be looked for or read.
struct SlotReading {
    std::optional<SaveSlot> Game;
    // The file's bytes when it holds a game: what tells one game from
    // another.
    std::vector<uint8_t> File;
    // Why the file is no slot; empty for a free slot and for a game.
    std::string Damage;
    // Why the file could not be looked for or read (its folder is no folder
    // or is not there, or may not be searched; the file cannot be opened or
    // read): whether it holds a game is not known. kNone when it was read.
    SaveFailure Unseen = SaveFailure::kNone;

    bool IsFree() const { return !Game && Damage.empty() && Unseen == SaveFailure::kNone; }
};

// A game's medals come from its medals file; a damaged one, or one that
// holds no medals of this game, is logged and gives the medals that read
// well, and the game is read all the same.
SlotReading ReadSlot(int32_t slot);

// A slot and its medals are replaced as one: a stop at any instant leaves
// the old game with its medals or the new one with its own. A damaged file,
// and medals of another game, are kept aside under a name of their own
// ("save0.damaged.sav") before they are written over. An empty slot is an
// empty file, and so is its medals file. A slot or medals file that cannot
// be read is not written over. Why not, with a log line, when the slot could
// not be written.
[[nodiscard]] SaveFailure StoreSlot(int32_t slot, const SaveSlot& contents);
[[nodiscard]] SaveFailure EmptySlot(int32_t slot);

// Year, month, day, hour, minute and second in that order; the day of the
// week and the milliseconds do not count.
bool IsEarlierStamp(const plat::win::SYSTEMTIME& a, const plat::win::SYSTEMTIME& b);
