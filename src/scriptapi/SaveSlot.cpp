#include "scriptapi/SaveSlot.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "core/Budgets.h"
#include "core/LittleEndian.h"
#include "core/PFileReader.h"
#include "core/PFileWriter.h"
#include "core/PLog.h"
#include "core/PathResolver.h"

namespace {

constexpr const char* kSavesFolder = "DATA\\Saves\\";
constexpr std::string_view kNamePrefix = "save";
constexpr std::string_view kNameSuffix = ".sav";
constexpr std::string_view kMedalsSuffix = ".med";
constexpr size_t kMedalBytes = 4 * CPGameData::kMedalCount;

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

void PutUint32(std::vector<uint8_t>& bytes, uint32_t value) {
    uint8_t word[4];
    StoreLittleEndian32(value, word);
    bytes.insert(bytes.end(), word, word + 4);
}

void PutFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    PutUint32(bytes, bits);
}

void PutUint16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void PutText(std::vector<uint8_t>& bytes, const std::string& text) {
    PutUint32(bytes, static_cast<uint32_t>(text.size()));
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

bool WriteSlotFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    CPFileWriter writer(path);
    writer.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    return writer.Save() == plat::S_OK;
}

std::vector<uint8_t> MedalsFileBytes(const SaveSlot& contents) {
    return contents.Medals ? SaveSlot::MedalBytes(*contents.Medals) : std::vector<uint8_t>();
}

// A save file's bytes, none when it is missing; why is set when it is there
// but larger than a save file can be or cannot be read.
std::optional<std::vector<uint8_t>> LoadSaveFile(const std::string& path, const char* what, std::string& why) {
    CPFileReader reader(path);
    reader.LimitSize(kMostSaveSlotBytes);
    if (reader.Load() == plat::S_OK) {
        return std::vector<uint8_t>(reader.GetData(), reader.GetData() + reader.GetLength());
    }
    if (reader.IsTooLarge()) {
        why = std::string("it is larger than ") + what + " can be";
    } else if (GamePathExists(path)) {
        why = "it cannot be read";
    }
    return std::nullopt;
}

SlotReading ReadSlotFile(int32_t slot) {
    SlotReading reading;
    const std::optional<std::vector<uint8_t>> bytes = LoadSaveFile(SlotPath(slot), "a slot", reading.Damage);
    if (bytes && !bytes->empty()) {
        reading.Game = SaveSlot::Read(bytes->data(), bytes->size(), reading.Damage);
    }
    return reading;
}

// The medals of a slot: none for a game saved before medals were kept (no
// file, or an empty one); for a damaged file, why it is and the medals
// that read well.
struct MedalsReading {
    std::optional<SaveSlot::MedalTable> Medals;
    std::string Damage;
};

MedalsReading ReadMedalsFile(int32_t slot) {
    MedalsReading reading;
    const std::optional<std::vector<uint8_t>> bytes =
        LoadSaveFile(MedalsPath(slot), "a medals file", reading.Damage);
    if (bytes && !bytes->empty()) {
        reading.Medals = SaveSlot::ReadMedals(bytes->data(), bytes->size(), reading.Damage);
    }
    return reading;
}

// A damaged file is never written over: it is first renamed to the first
// free name of "save0.damaged.sav", "save0.damaged-2.sav"... beside it.
// False, with a log line, when it could not be.
bool KeepAsideIfDamaged(const std::string& path, const std::string& damage) {
    if (damage.empty()) {
        return true;
    }
    const size_t dot = path.rfind('.');
    std::string host;
    if (!ResolveGameReadPath(path, host)) {
        return false;
    }
    for (int copy = 1; copy <= kMostKeptDamagedFiles; ++copy) {
        const std::string kept = path.substr(0, dot) + ".damaged" + (copy > 1 ? "-" + std::to_string(copy) : "") +
                                 path.substr(dot);
        std::string keptHost;
        if (GamePathExists(kept) || !ResolveGameWritePath(kept, keptHost)) {
            continue;
        }
        std::error_code error;
        std::filesystem::rename(host, keptHost, error);
        if (!error) {
            LogMessage(GetLogStream(), 0, "%s is damaged (%s); it is kept as %s", path.c_str(), damage.c_str(),
                       kept.c_str());
            return true;
        }
        LogMessage(GetLogStream(), 0, "%s is damaged (%s) and cannot be kept as %s (%s); it is not written over",
                   path.c_str(), damage.c_str(), kept.c_str(), error.message().c_str());
        return false;
    }
    LogMessage(GetLogStream(), 0, "%s is damaged (%s) and %d damaged copies are kept already; it is not written over",
               path.c_str(), damage.c_str(), kMostKeptDamagedFiles);
    return false;
}

// Both files are written whole or not at all; a damaged one is kept aside
// first. The medals follow the slot, so they never stand beside another
// game's.
bool ReplaceSlotFiles(int32_t slot, const std::vector<uint8_t>& slotBytes, const std::vector<uint8_t>& medalBytes) {
    return KeepAsideIfDamaged(SlotPath(slot), ReadSlotFile(slot).Damage) && WriteSlotFile(SlotPath(slot), slotBytes) &&
           KeepAsideIfDamaged(MedalsPath(slot), ReadMedalsFile(slot).Damage) &&
           WriteSlotFile(MedalsPath(slot), medalBytes);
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
    PutUint32(bytes, static_cast<uint32_t>(RacesPassed));
    PutUint32(bytes, static_cast<uint32_t>(Mission));
    for (const LevelRecord& record : Records) {
        PutUint32(bytes, static_cast<uint32_t>(record.BestMoves));
        PutFloat(bytes, record.BestTime);
    }
    return bytes;
}

SaveSlot::MedalTable SaveSlot::ReadMedals(const uint8_t* data, size_t size, std::string& why) {
    if (size != kMedalBytes) {
        why = "it holds " + std::to_string(size) + " bytes, not " + std::to_string(kMedalBytes);
    }
    SlotBytes bytes(data, std::min(size, kMedalBytes));
    MedalTable medals{};
    for (size_t level = 0; level < medals.size(); ++level) {
        int32_t medal = CPGameData::kNoMedal;
        if (bytes.ReadInt32(medal) && !IsWithin(medal, kMedal) && why.empty()) {
            why = "the medal of level " + std::to_string(level + 1) + ", " + std::to_string(medal) +
                  ", is out of range";
        }
        medals[level] = IsWithin(medal, kMedal) ? medal : CPGameData::kNoMedal;
    }
    return medals;
}

std::vector<uint8_t> SaveSlot::MedalBytes(const MedalTable& medals) {
    std::vector<uint8_t> bytes;
    bytes.reserve(kMedalBytes);
    for (const int32_t medal : medals) {
        PutUint32(bytes, static_cast<uint32_t>(medal));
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

std::string SlotPath(int32_t slot) {
    return kSavesFolder + std::string(kNamePrefix) + std::to_string(slot) + std::string(kNameSuffix);
}

std::string MedalsPath(int32_t slot) {
    return kSavesFolder + std::string(kNamePrefix) + std::to_string(slot) + std::string(kMedalsSuffix);
}

SlotReading ReadSlot(int32_t slot) {
    SlotReading reading = ReadSlotFile(slot);
    if (!reading.Game) {
        return reading;
    }
    const MedalsReading medals = ReadMedalsFile(slot);
    if (!medals.Damage.empty()) {
        LogMessage(GetLogStream(), 0, "%s is damaged (%s); %s", MedalsPath(slot).c_str(), medals.Damage.c_str(),
                   medals.Medals ? "the medals that read well are kept" : "the slot is read without its medals");
    }
    reading.Game->Medals = medals.Medals;
    return reading;
}

bool StoreSlot(int32_t slot, const SaveSlot& contents) {
    return ReplaceSlotFiles(slot, contents.Bytes(), MedalsFileBytes(contents));
}

bool EmptySlot(int32_t slot) { return ReplaceSlotFiles(slot, {}, {}); }

bool IsEarlierStamp(const plat::win::SYSTEMTIME& a, const plat::win::SYSTEMTIME& b) {
    return std::tie(a.wYear, a.wMonth, a.wDay, a.wHour, a.wMinute, a.wSecond) <
           std::tie(b.wYear, b.wMonth, b.wDay, b.wHour, b.wMinute, b.wSecond);
}
