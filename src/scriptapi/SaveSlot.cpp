#include "scriptapi/SaveSlot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "core/Budgets.h"
#include "core/LittleEndian.h"
#include "core/ReadDoor.h"
#include "core/PFileWriter.h"
#include "core/PLog.h"
#include "core/PathResolver.h"
#include "scriptapi/SlotMedals.h"

namespace {

constexpr const char* kSavesFolder = "DATA\\Saves\\";
constexpr std::string_view kNamePrefix = "save";
constexpr std::string_view kNameSuffix = ".sav";
constexpr std::string_view kMedalsSuffix = ".med";
constexpr SaveSlot::MedalTable kNoMedals = [] {
    SaveSlot::MedalTable none{};
    none.fill(CPGameData::kNoMedal);
    return none;
}();

// Reads the slot's fields in order; every read checks the bytes left.
class SlotBytes {
public:
    SlotBytes(const uint8_t* data, size_t size) : data_(data), left_(size) {}

    bool ReadUint32(uint32_t& value) {
        if (left_ < 4) {
            return false;
        }
        value = LoadLittleEndian32(data_);
        Skip(4);
        return true;
    }
    bool ReadInt32(int32_t& value) {
        uint32_t bits = 0;
        const bool read = ReadUint32(bits);
        value = static_cast<int32_t>(bits);
        return read;
    }
    bool ReadFloat(float& value) {
        uint32_t bits = 0;
        const bool read = ReadUint32(bits);
        std::memcpy(&value, &bits, sizeof(value));
        return read;
    }
    bool ReadUint16(uint16_t& value) {
        if (left_ < 2) {
            return false;
        }
        value = static_cast<uint16_t>(data_[0] | data_[1] << 8);
        Skip(2);
        return true;
    }
    bool ReadText(std::string& text) {
        uint32_t length = 0;
        if (!ReadUint32(length) || length > left_) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data_), length);
        Skip(length);
        return true;
    }

    size_t Left() const { return left_; }

private:
    void Skip(size_t count) {
        data_ += count;
        left_ -= count;
    }

    const uint8_t* data_;
    size_t left_;
};

void PutFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    AppendLittleEndian32(bytes, bits);
}

void PutUint16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutText(std::vector<uint8_t>& bytes, const std::string& text) {
    AppendLittleEndian32(bytes, static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// The stamp's fields in file order.
std::array<uint16_t*, 8> StampFields(plat::win::SYSTEMTIME& stamp) {
    return {&stamp.wYear, &stamp.wMonth, &stamp.wDayOfWeek, &stamp.wDay,
            &stamp.wHour, &stamp.wMinute, &stamp.wSecond,    &stamp.wMilliseconds};
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return LowerAscii(a) == b; });
}

std::string SlotPath(int32_t slot) {
    return kSavesFolder + std::string(kNamePrefix) + std::to_string(slot) + std::string(kNameSuffix);
}

std::string MedalsPath(int32_t slot) {
    return kSavesFolder + std::string(kNamePrefix) + std::to_string(slot) + std::string(kMedalsSuffix);
}

// Why the saves folder takes no file, as the disk shows it: a part of its
// path is no folder, or the nearest folder there cannot be written.
SaveFailure FolderFailure() {
    std::string folder;
    for (const std::string& part : SplitPathComponents(kSavesFolder)) {
        const std::string next = folder + part + "\\";
        std::string host;
        struct stat info;
        if (!ResolveGameReadPath(next, host) || ::stat(host.c_str(), &info) != 0) {
            break;
        }
        if (!S_ISDIR(info.st_mode)) {
            return SaveFailure::kNotAFolder;
        }
        folder = next;
    }
    const std::string host = folder.empty() ? "." : ResolveReadPath(folder);
    const bool writable = ::faccessat(AT_FDCWD, host.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    return writable ? SaveFailure::kWriteError : SaveFailure::kReadOnly;
}

// The system's reason a file could not be written; none known, the folder's.
SaveFailure FailureOf(int code) {
    switch (code) {
        case 0:
            return FolderFailure();
        case EACCES:
        case EPERM:
        case EROFS:
            return SaveFailure::kReadOnly;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return SaveFailure::kDiskFull;
        case ENOTDIR:
            return SaveFailure::kNotAFolder;
        default:
            return SaveFailure::kWriteError;
    }
}

SaveFailure WriteSaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    CPFileWriter writer(path);
    writer.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return writer.Save() == plat::S_OK ? SaveFailure::kNone : FailureOf(writer.GetFailureCode());
}

// What a save file's reading gave: its bytes (none when it is missing), or
// why it is no save file, or why it could not be read at all.
struct SaveFileReading {
    std::optional<std::vector<uint8_t>> Bytes;
    std::string Damage;
    SaveFailure Unseen = SaveFailure::kNone;
};

// Why what is there could not be looked at or opened: the system's error.
SaveFailure UnseenBecause(int error) {
    switch (error) {
        case ENOTDIR:
        case ELOOP:
            return SaveFailure::kNotAFolder;
        case EACCES:
        case EPERM:
            return SaveFailure::kNoAccess;
        default:
            return SaveFailure::kReadError;
    }
}

// Why a save file that is not there could not be known to be missing: a
// part of the saves folder's path is no folder, is a link to nothing (a
// folder that is away), or may not be searched. kNone when the folder was
// looked into, or is not there at all, so a save makes it anew.
SaveFailure FolderUnseen() {
    std::string folder;
    for (const std::string& part : SplitPathComponents(kSavesFolder)) {
        folder += part + "\\";
        std::string host;
        if (!ResolveGameReadPath(folder, host)) {
            return SaveFailure::kReadError;
        }
        struct stat info;
        if (::stat(host.c_str(), &info) != 0) {
            const int error = errno;
            if (error != ENOENT) {
                return UnseenBecause(error);
            }
            return ::lstat(host.c_str(), &info) == 0 ? SaveFailure::kFolderMissing : SaveFailure::kNone;
        }
        if (!S_ISDIR(info.st_mode)) {
            return SaveFailure::kNotAFolder;
        }
    }
    return SaveFailure::kNone;
}

SaveFileReading ReadSaveFile(const std::string& path, const char* what) {
    SaveFileReading reading;
    std::string host;
    if (!ResolveGameReadPath(path, host)) {
        reading.Unseen = SaveFailure::kReadError;
        return reading;
    }
    ReadDoor door(host, path);
    if (door.IsMissing()) {
        reading.Unseen = FolderUnseen();
    } else if (door.OpenError() != 0) {
        reading.Unseen = UnseenBecause(door.OpenError());
    } else if (!door.IsOpen()) {
        reading.Damage = door.Refusal();
    } else if (std::vector<uint8_t> bytes; door.ReadWhole(kMostSaveSlotBytes, bytes)) {
        reading.Bytes = std::move(bytes);
    } else if (door.IsTooLarge()) {
        reading.Damage = std::string("it is larger than ") + what + " can be";
    } else {
        reading.Unseen = SaveFailure::kReadError;
    }
    return reading;
}

SlotReading ReadSlotFile(int32_t slot) {
    SaveFileReading file = ReadSaveFile(SlotPath(slot), "a slot");
    SlotReading reading;
    reading.Damage = std::move(file.Damage);
    reading.Unseen = file.Unseen;
    if (file.Bytes && !file.Bytes->empty()) {
        reading.Game = SaveSlot::Read(file.Bytes->data(), file.Bytes->size(), reading.Damage);
        if (reading.Game) {
            reading.File = std::move(*file.Bytes);
        }
    }
    return reading;
}

// The medals of the game in a slot's file: none for a game saved before
// medals were kept (no medals file, or an empty one); the medals that read
// well of a damaged file, with why. Medals beside a free slot are what
// emptying it left and count for nothing, and beside a slot that could not
// be looked for they are not looked for either; beside a damaged slot, or
// of another game, they are damage. A medals file that could not be read
// is not known to hold nothing.
struct MedalsReading {
    std::optional<SaveSlot::MedalTable> Medals;
    std::string Damage;
    SaveFailure Unseen = SaveFailure::kNone;
};

MedalsReading ReadMedalsBeside(int32_t slot, const SlotReading& beside) {
    MedalsReading reading;
    if (!beside.Game && beside.Damage.empty()) {
        return reading;
    }
    SaveFileReading file = ReadSaveFile(MedalsPath(slot), "a medals file");
    reading.Damage = std::move(file.Damage);
    reading.Unseen = file.Unseen;
    if (!file.Bytes || file.Bytes->empty()) {
        return reading;
    }
    const SlotMedals medals = SlotMedals::Read(file.Bytes->data(), file.Bytes->size(), reading.Damage);
    if (beside.Game) {
        reading.Medals = medals.Of(SlotMedals::KeyOf(beside.File));
    }
    if (!reading.Medals && reading.Damage.empty()) {
        reading.Damage = beside.Game ? "it holds no medals of the game beside it" : "the slot beside it is damaged";
    }
    return reading;
}

// A damaged file is never written over: it is first renamed to the first
// free name of "save0.damaged.sav", "save0.damaged-2.sav"... beside it.
// Why not, with a log line, when it could not be.
SaveFailure KeepAsideIfDamaged(const std::string& path, const std::string& damage) {
    if (damage.empty()) {
        return SaveFailure::kNone;
    }
    const size_t dot = path.rfind('.');
    std::string host;
    if (!ResolveGameReadPath(path, host)) {
        return SaveFailure::kWriteError;
    }
    for (int copy = 1; copy <= kMostKeptDamagedFiles; ++copy) {
        const std::string kept = path.substr(0, dot) + ".damaged" + (copy > 1 ? "-" + std::to_string(copy) : "") +
                                 path.substr(dot);
        if (GamePathExists(kept)) {
            continue;
        }
        std::string keptHost;
        if (!ResolveGameWritePath(kept, keptHost)) {
            return FolderFailure();
        }
        std::error_code error;
        std::filesystem::rename(host, keptHost, error);
        if (!error) {
            LogMessage(GetLogStream(), 0, "%s is damaged (%s); it is kept as %s", path.c_str(), damage.c_str(),
                       kept.c_str());
            return SaveFailure::kNone;
        }
        LogMessage(GetLogStream(), 0, "%s is damaged (%s) and cannot be kept as %s (%s); it is not written over",
                   path.c_str(), damage.c_str(), kept.c_str(), error.message().c_str());
        return FailureOf(error.value());
    }
    LogMessage(GetLogStream(), 0, "%s is damaged (%s) and %d damaged copies are kept already; it is not written over",
               path.c_str(), damage.c_str(), kMostKeptDamagedFiles);
    return SaveFailure::kDamaged;
}

// Damaged files go aside first, the medals before the slot. A new game's
// medals file holds the old game's medals too, and goes before the slot, so
// either slot file finds its own medals; an emptied slot goes before its
// medals, which beside a free slot count for nothing.
SaveFailure ReplaceSlotFiles(int32_t slot, const std::vector<uint8_t>& slotBytes,
                             const SaveSlot::MedalTable& medals) {
    const SlotReading old = ReadSlotFile(slot);
    const MedalsReading oldMedals = ReadMedalsBeside(slot, old);
    SaveFailure failure = old.Unseen != SaveFailure::kNone ? old.Unseen : oldMedals.Unseen;
    if (failure == SaveFailure::kNone) {
        failure = KeepAsideIfDamaged(MedalsPath(slot), oldMedals.Damage);
    }
    if (failure == SaveFailure::kNone) {
        failure = KeepAsideIfDamaged(SlotPath(slot), old.Damage);
    }
    if (failure != SaveFailure::kNone) {
        return failure;
    }
    if (slotBytes.empty()) {
        failure = WriteSaveFile(SlotPath(slot), {});
        return failure == SaveFailure::kNone ? WriteSaveFile(MedalsPath(slot), {}) : failure;
    }
    SlotMedals both;
    both.Add(SlotMedals::KeyOf(slotBytes), medals);
    if (old.Game) {
        both.Add(SlotMedals::KeyOf(old.File), oldMedals.Medals.value_or(kNoMedals));
    }
    failure = WriteSaveFile(MedalsPath(slot), both.Bytes());
    return failure == SaveFailure::kNone ? WriteSaveFile(SlotPath(slot), slotBytes) : failure;
}

}  // namespace

std::optional<SaveSlot> SaveSlot::Read(const uint8_t* data, size_t size, std::string& why) {
    SlotBytes bytes(data, size);
    SaveSlot slot;
    bool complete = bytes.ReadText(slot.ProfileName) && bytes.ReadText(slot.PlayerName);
    for (uint16_t* field : StampFields(slot.Stamp)) {
        complete = complete && bytes.ReadUint16(*field);
    }
    complete = complete && bytes.ReadInt32(slot.RacesPassed) && bytes.ReadInt32(slot.Mission);
    for (LevelRecord& record : slot.Records) {
        complete = complete && bytes.ReadInt32(record.BestMoves) && bytes.ReadFloat(record.BestTime);
    }
    if (!complete) {
        why = "it is cut short";
    } else if (bytes.Left() > 0) {
        why = "it goes on " + std::to_string(bytes.Left()) + " bytes past the slot's end";
    } else {
        why = slot.ValueOutOfRange();
    }
    if (!why.empty()) {
        return std::nullopt;
    }
    slot.ProfileName.resize(std::min(slot.ProfileName.size(), kNameLimit));
    slot.PlayerName.resize(std::min(slot.PlayerName.size(), kNameLimit));
    return slot;
}

std::string SaveSlot::ValueOutOfRange() const {
    if (!IsWithin(RacesPassed, kLevelsPassed)) {
        return "its levels passed, " + std::to_string(RacesPassed) + ", are out of range";
    }
    if (!IsWithin(Mission, kMission)) {
        return "its mission, " + std::to_string(Mission) + ", is out of range";
    }
    for (size_t level = 0; level < Records.size(); ++level) {
        const LevelRecord& record = Records[level];
        if (!IsWithin(record.BestMoves, kBestMoves) || !IsWithin(record.BestTime, kBestTime)) {
            return "its best result of level " + std::to_string(level + 1) + " is out of range";
        }
    }
    return {};
}

std::vector<uint8_t> SaveSlot::Bytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(kFixedSize + ProfileName.size() + PlayerName.size());
    PutText(bytes, ProfileName);
    PutText(bytes, PlayerName);
    plat::win::SYSTEMTIME stamp = Stamp;
    for (const uint16_t* field : StampFields(stamp)) {
        PutUint16(bytes, *field);
    }
    AppendLittleEndian32(bytes, static_cast<uint32_t>(RacesPassed));
    AppendLittleEndian32(bytes, static_cast<uint32_t>(Mission));
    for (const LevelRecord& record : Records) {
        AppendLittleEndian32(bytes, static_cast<uint32_t>(record.BestMoves));
        PutFloat(bytes, record.BestTime);
    }
    return bytes;
}

std::optional<int32_t> SlotOfFileName(std::string_view name) {
    const size_t digit = kNamePrefix.size();
    if (name.size() != digit + 1 + kNameSuffix.size() || !EqualsIgnoringCase(name.substr(0, digit), kNamePrefix) ||
        !EqualsIgnoringCase(name.substr(digit + 1), kNameSuffix)) {
        return std::nullopt;
    }
    const int32_t slot = name[digit] - '0';
    return slot >= 0 && slot < SaveSlot::kSlotCount ? std::optional<int32_t>(slot) : std::nullopt;
}

SlotReading ReadSlot(int32_t slot) {
    SlotReading reading = ReadSlotFile(slot);
    if (!reading.Game) {
        return reading;
    }
    const MedalsReading medals = ReadMedalsBeside(slot, reading);
    if (medals.Unseen != SaveFailure::kNone) {
        // A game without the medals it has is not to be played on, nor saved.
        return SlotReading{std::nullopt, {}, {}, medals.Unseen};
    }
    if (!medals.Damage.empty()) {
        LogMessage(GetLogStream(), 0, "%s is damaged (%s); %s", MedalsPath(slot).c_str(), medals.Damage.c_str(),
                   medals.Medals ? "the medals that read well are kept" : "the slot is read without its medals");
    }
    reading.Game->Medals = medals.Medals;
    return reading;
}

const char* SaveFailureWord(SaveFailure failure) {
    switch (failure) {
        case SaveFailure::kNone:
            return "";
        case SaveFailure::kReadOnly:
            return "read_only";
        case SaveFailure::kDiskFull:
            return "disk_full";
        case SaveFailure::kNotAFolder:
            return "not_a_folder";
        case SaveFailure::kDamaged:
            return "damaged";
        case SaveFailure::kFolderMissing:
            return "folder_missing";
        case SaveFailure::kNoAccess:
            return "no_access";
        case SaveFailure::kReadError:
            return "read_error";
        case SaveFailure::kTaken:
            return "taken";
        case SaveFailure::kWriteError:
            break;
    }
    return "write_error";
}

SaveFailure StoreSlot(int32_t slot, const SaveSlot& contents) {
    return ReplaceSlotFiles(slot, contents.Bytes(), contents.Medals.value_or(kNoMedals));
}

SaveFailure EmptySlot(int32_t slot) { return ReplaceSlotFiles(slot, {}, kNoMedals); }

bool IsEarlierStamp(const plat::win::SYSTEMTIME& a, const plat::win::SYSTEMTIME& b) {
    return std::tie(a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond) <
           std::tie(b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond);
}
