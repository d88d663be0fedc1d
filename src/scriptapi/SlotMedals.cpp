/*
 * Reads and writes the medals file laid out in SlotMedals.h, and keeps its tables in memory for
 * lookup by slot key. Read turns the bytes into either one unkeyed table or a list of keyed
 * tables, and records in why the first thing that looked damaged. Of and Add work on that state,
 * and Bytes writes it back in the same form it was read in. KeyOf hashes a slot file's bytes into
 * the key that Of and Add expect.
 */
#include "scriptapi/SlotMedals.h"

#include <algorithm>
#include <cstring>

#include "core/CheckedNumber.h"
#include "core/LittleEndian.h"

namespace {

constexpr uint8_t kTag[4] = {'M', 'E', 'D', 'S'};
// Four bytes hold each level's medal.
constexpr size_t kMedalTableBytes = 4 * CPGameData::kMedalCount;
constexpr size_t kKeyBytes = 8;
constexpr size_t kKeyedTableBytes = kKeyBytes + kMedalTableBytes;

uint64_t LoadKey(const uint8_t* bytes) {
    // The low word comes first, the same order PutKey writes.
    return LoadLittleEndian32(bytes) | static_cast<uint64_t>(LoadLittleEndian32(bytes + 4)) << 32;
}

void PutKey(std::vector<uint8_t>& bytes, uint64_t key) {
    AppendLittleEndian32(bytes, static_cast<uint32_t>(key));
    AppendLittleEndian32(bytes, static_cast<uint32_t>(key >> 32));
}

void PutMedals(std::vector<uint8_t>& bytes, const SlotMedals::MedalTable& medals) {
    for (const int32_t medal : medals) {
        AppendLittleEndian32(bytes, static_cast<uint32_t>(medal));
    }
}

// The medals of the levels the bytes reach, each a medal or kNoMedal; the
// first number that is no medal is named in why.
SlotMedals::MedalTable ReadMedals(const uint8_t* data, size_t size, std::string& why) {
    SlotMedals::MedalTable medals{};
    for (size_t level = 0; level < medals.size(); ++level) {
        int32_t medal = CPGameData::kNoMedal;
        // Levels past the end of short data get kNoMedal. With 10 bytes, level 1 ends at byte 8
        // and is read, while level 2 would need 12 bytes and gets none.
        if (4 * level + 4 <= size) {
            medal = static_cast<int32_t>(LoadLittleEndian32(data + 4 * level));
        }
        // The why.empty() test keeps only the first problem, so a length message set earlier in
        // Read is never overwritten by a medal message.
        if (!IsWithin(medal, SaveSlot::kMedal) && why.empty()) {
            why = "the medal of level " + std::to_string(level + 1) + ", " + std::to_string(medal) +
                  ", is out of range";
        }
        medals[level] = IsWithin(medal, SaveSlot::kMedal) ? medal : CPGameData::kNoMedal;
    }
    return medals;
}

bool IsKeyed(const uint8_t* data, size_t size) {
    return size >= sizeof(kTag) && std::memcmp(data, kTag, sizeof(kTag)) == 0;
}

}  // namespace

// 64-bit FNV-1a: any change to a slot's bytes gives another key.
uint64_t SlotMedals::KeyOf(const std::vector<uint8_t>& slotBytes) {
    // This is FNV-1a's offset basis, so empty slot bytes give this value as their key.
    uint64_t key = 0xCBF29CE484222325ull;
    for (const uint8_t byte : slotBytes) {
        key = (key ^ byte) * 0x100000001B3ull;
    }
    return key;
}

SlotMedals SlotMedals::Read(const uint8_t* data, size_t size, std::string& why) {
    SlotMedals file;
    if (size == 0) {
        return file;
    }
    if (!IsKeyed(data, size)) {
        if (size != kMedalTableBytes) {
            why = "it holds " + std::to_string(size) + " bytes, not " + std::to_string(kMedalTableBytes);
        }
        // Extra bytes past one table are ignored, and a short file leaves its missing levels with
        // no medal.
        file.unkeyed_ = ReadMedals(data, std::min(size, kMedalTableBytes), why);
        return file;
    }
    // Integer division drops a partial tail. With T as kKeyedTableBytes, a size of 4 + 2T + 3
    // gives two tables and a remainder of 3, so why is set but both tables are still read.
    const size_t tables = (size - sizeof(kTag)) / kKeyedTableBytes;
    if ((size - sizeof(kTag)) % kKeyedTableBytes != 0 || tables == 0 || tables > kMostTables) {
        why = "it holds " + std::to_string(size) + " bytes, not " + std::to_string(sizeof(kTag) + kKeyedTableBytes) +
              " or " + std::to_string(sizeof(kTag) + kMostTables * kKeyedTableBytes);
    }
    // A file of three or more tables keeps only the first kMostTables.
    for (size_t table = 0; table < std::min(tables, kMostTables); ++table) {
        const uint8_t* const start = data + sizeof(kTag) + table * kKeyedTableBytes;
        file.tables_.push_back({LoadKey(start), ReadMedals(start + kKeyBytes, kMedalTableBytes, why)});
    }
    return file;
}

std::vector<uint8_t> SlotMedals::Bytes() const {
    std::vector<uint8_t> bytes;
    // An unkeyed table is written bare, with no tag or key, so the file stays in its form from
    // before the keys.
    if (unkeyed_) {
        PutMedals(bytes, *unkeyed_);
        return bytes;
    }
    if (tables_.empty()) {
        return bytes;
    }
    bytes.assign(kTag, kTag + sizeof(kTag));
    for (const Table& table : tables_) {
        PutKey(bytes, table.key);
        PutMedals(bytes, table.medals);
    }
    return bytes;
}

std::optional<SlotMedals::MedalTable> SlotMedals::Of(uint64_t key) const {
    if (unkeyed_) {
        // An unkeyed table answers any key.
        return unkeyed_;
    }
    const auto table = std::find_if(tables_.begin(), tables_.end(), [key](const Table& t) { return t.key == key; });
    return table != tables_.end() ? std::optional<MedalTable>(table->medals) : std::nullopt;
}

void SlotMedals::Add(uint64_t key, const MedalTable& medals) {
    // While an unkeyed table is held, Of finds a table for every key, so Add adds nothing.
    if (tables_.size() < kMostTables && !Of(key)) {
        tables_.push_back({key, medals});
    }
}
