/*
 * Reads and writes level files through a cursor that is checked before every read. ReadLevelFile
 * loads the whole file, then ReadSections takes the header, lights, objects and paths in that
 * order. Each read is preceded by a Fits or ReadCount test, so none passes the end, and any
 * failure logs once through Fail. WriteLevelFile lays out the same order with a zero light count,
 * so its output reads back with nothing to skip. The remaining functions turn record names into
 * kinds, tile texts and level numbers, and turn file positions into world ones.
 */
#include "game/puzzle/LevelFile.h"

#include <cmath>
#include <cstring>

#include "core/Budgets.h"
#include "core/LittleEndian.h"
#include "core/PFileReader.h"
#include "core/PLog.h"
#include "core/PTokenizer.h"
#include "core/TextUtils.h"

namespace {

// The first light record is 4 raw bytes and 12 floats, each further one 28
// raw bytes.
constexpr uint64_t kFirstLightBytes = 52;
// Example: three lights take 52 + 2 * 28 = 108 bytes.
constexpr uint64_t kLightBytes = 28;
// A name's length field and ten floats.
constexpr uint32_t kObjectFloats = 10;
// 44 bytes, the size of an object with an empty name; it caps how many objects a count may claim.
constexpr uint32_t kSmallestObject = 4 + kObjectFloats * sizeof(float);
// Tag, name length, flag and segment count.
constexpr uint32_t kSmallestPath = 16;

// Returns false so a reader can return its result directly.
bool Fail(const CPFileReader& reader, const char* why) {
    LogMessage(GetLogStream(), 0, "Level file %s: %s", reader.GetPath().c_str(), why);
    return false;
}

uint32_t BytesLeft(const CPFileReader& reader) {
    // Gives zero, not a wrapped unsigned difference, once the cursor reaches or passes the end.
    return reader.GetCursor() < reader.GetLength() ? reader.GetLength() - reader.GetCursor() : 0;
}

bool Fits(const CPFileReader& reader, uint64_t bytes) { return bytes <= BytesLeft(reader); }

// The 32-bit value at an offset from the cursor, which must fit.
uint32_t Peek(const CPFileReader& reader, uint32_t offset) {
    // Does not move the cursor; the caller must first check that offset + 4 bytes fit.
    return LoadLittleEndian32(reader.GetData() + reader.GetCursor() + offset);
}

// A count read from the file; false when count records of at least
// smallest bytes each cannot fit in what is left. None for 0 or less.
bool ReadCount(CPFileReader& reader, uint32_t smallest, uint32_t& count) {
    if (!Fits(reader, 4)) {
        return false;
    }
    const int32_t value = reader.ReadInt();
    // A negative count reads as none rather than as a huge unsigned value.
    count = value > 0 ? static_cast<uint32_t>(value) : 0;
    // Dividing instead of multiplying keeps a huge count from overflowing; with 100 bytes left and
    // 44-byte objects, at most 2 pass.
    return count <= BytesLeft(reader) / smallest;
}

bool SkipLights(CPFileReader& reader) {
    if (!Fits(reader, 4)) {
        return false;
    }
    const int32_t count = reader.ReadInt();
    if (count <= 0) {
        return true;
    }
    // Computed in 64 bits so a large count cannot wrap before the Fits test, which also keeps the
    // later 32-bit cast in range.
    const uint64_t bytes = kFirstLightBytes + kLightBytes * static_cast<uint64_t>(count - 1);
    if (!Fits(reader, bytes)) {
        return false;
    }
    // The bytes go into a scratch buffer that is then dropped, which advances the cursor past
    // them.
    std::vector<uint8_t> skipped(static_cast<size_t>(bytes));
    return plat::Succeeded(reader.Read(skipped.data(), static_cast<uint32_t>(bytes)));
}

// Reads without checks; every caller tests the size first.
template <size_t N>
void ReadFloats(CPFileReader& reader, std::array<float, N>& values) {
    for (float& value : values) {
        value = reader.ReadFloat();
    }
}

// Rejects NaN and infinities, which any float taken from raw bytes can hold.
template <size_t N>
bool AllFinite(const std::array<float, N>& values) {
    for (const float value : values) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}

bool ReadObject(CPFileReader& reader, LevelObjectRecord& object) {
    // The name length is peeked only after its own 4 bytes are known to fit, and the sum is 64-bit
    // so a length near the 32-bit limit cannot wrap.
    if (!Fits(reader, 4) || !Fits(reader, uint64_t{4} + Peek(reader, 0) + kObjectFloats * sizeof(float))) {
        return false;
    }
    object.Name = reader.ReadString();
    ReadFloats(reader, object.Position);
    ReadFloats(reader, object.Rotation);
    ReadFloats(reader, object.Unused);
    return true;
}

// Tag, name and flag must fit before the path reads itself; it checks its
// segments against the bytes left.
bool PathHeadFits(const CPFileReader& reader) {
    // The name length sits at offset 4, after the tag, and is peeked only once those 8 bytes fit.
    return Fits(reader, 8) && Fits(reader, uint64_t{kSmallestPath} + Peek(reader, 4));
}

// One log line for a file that does not read whole; a path record with
// more segments than bytes logs its own.
bool ReadSections(CPFileReader& reader, LevelFileData& data) {
    if (!Fits(reader, sizeof(float) * data.Header.size())) {
        return Fail(reader, "cut short in its header");
    }
    ReadFloats(reader, data.Header);
    if (!SkipLights(reader)) {
        return Fail(reader, "light records run past its end");
    }
    uint32_t objects = 0;
    if (!ReadCount(reader, kSmallestObject, objects)) {
        return Fail(reader, "more object records than bytes");
    }
    // Sized from a count already capped by the bytes left, so a corrupt count cannot force a huge
    // allocation.
    data.Objects.resize(objects);
    for (LevelObjectRecord& object : data.Objects) {
        if (!ReadObject(reader, object)) {
            return Fail(reader, "an object record runs past its end");
        }
        // Unused is not tested, so only the position and rotation must be finite.
        if (!AllFinite(object.Position) || !AllFinite(object.Rotation)) {
            return Fail(reader, "an object's place is not a number");
        }
    }
    uint32_t paths = 0;
    if (!ReadCount(reader, kSmallestPath, paths)) {
        return Fail(reader, "more path records than bytes");
    }
    data.Paths.resize(paths);
    for (SplineRecord& path : data.Paths) {
        if (!PathHeadFits(reader)) {
            return Fail(reader, "a path record runs past its end");
        }
        // No Fail here: a failing path read is left to report itself.
        if (!ReadSplineRecord(reader, path)) {
            return false;
        }
    }
    return true;
}

void PutInt(std::vector<uint8_t>& bytes, int32_t value) {
    uint8_t word[4];
    // Negative values go out as their two's-complement bits.
    StoreLittleEndian32(static_cast<uint32_t>(value), word);
    bytes.insert(bytes.end(), word, word + 4);
}

void PutFloat(std::vector<uint8_t>& bytes, float value) {
    int32_t bits = 0;
    // memcpy carries the float's bit pattern across without a numeric conversion.
    std::memcpy(&bits, &value, sizeof(bits));
    PutInt(bytes, bits);
}

void PutString(std::vector<uint8_t>& bytes, const std::string& text) {
    // A 4-byte length and then the characters with no terminator, the layout ReadObject's size
    // check counts on.
    PutInt(bytes, static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

template <size_t N>
void PutFloats(std::vector<uint8_t>& bytes, const std::array<float, N>& values) {
    for (const float value : values) {
        PutFloat(bytes, value);
    }
}

void PutPoint(std::vector<uint8_t>& bytes, const plat::gfxx::D3DXVECTOR3& point) {
    PutFloats(bytes, std::array<float, 3>{point.x, point.y, point.z});
}

void PutPath(std::vector<uint8_t>& bytes, const SplineRecord& path) {
    // A zero tag goes ahead of the name.
    PutInt(bytes, 0);
    PutString(bytes, path.name);
    PutInt(bytes, path.flag ? 1 : 0);
    PutInt(bytes, static_cast<int32_t>(path.segments.size()));
    // Each segment's points go out as p0, p3, p1, p2 rather than in index order.
    for (const SplineSegment& segment : path.segments) {
        PutPoint(bytes, segment.p0);
        PutPoint(bytes, segment.p3);
        PutPoint(bytes, segment.p1);
        PutPoint(bytes, segment.p2);
    }
}

// rfind from position 0 can only match at the start, so this tests the prefix without scanning the
// rest.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool ReadLevelFile(CPFileReader& reader, LevelFileData& data) {
    // Set before Load so the size limit applies to the load itself.
    reader.LimitSize(kMostLevelFileBytes);
    if (plat::Failed(reader.Load())) {
        return Fail(reader, "cannot be read");
    }
    // Filled as a local copy; the move into data happens only after every section has read.
    LevelFileData read;
    if (!ReadSections(reader, read)) {
        return false;
    }
    data = std::move(read);
    return true;
}

std::vector<uint8_t> WriteLevelFile(const LevelFileData& data) {
    std::vector<uint8_t> bytes;
    PutFloats(bytes, data.Header);
    // A light count of zero, so nothing follows for a reader to skip.
    PutInt(bytes, 0);
    PutInt(bytes, static_cast<int32_t>(data.Objects.size()));
    for (const LevelObjectRecord& object : data.Objects) {
        PutString(bytes, object.Name);
        PutFloats(bytes, object.Position);
        PutFloats(bytes, object.Rotation);
        PutFloats(bytes, object.Unused);
    }
    PutInt(bytes, static_cast<int32_t>(data.Paths.size()));
    for (const SplineRecord& path : data.Paths) {
        PutPath(bytes, path);
    }
    return bytes;
}

std::string RecordKindName(const std::string& name) {
    // Example: "enemy12" gives "enemy" and "ring,1" gives "ring,"; a name of digits only, or an
    // empty name, gives an empty kind.
    const size_t end = name.find_last_not_of("0123456789");
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

plat::gfxx::D3DXVECTOR3 WorldPositionOf(const LevelObjectRecord& record) {
    // Zero of either sign maps to +0 rather than -0; (3, -2, 5) becomes (-3, 2, 5).
    const auto mirror = [](float value) { return value == 0.0f ? 0.0f : -value; };
    return {mirror(record.Position[0]), mirror(record.Position[1]), record.Position[2]};
}

LevelRecordKind ClassifyLevelRecord(const std::string& name) {
    const std::string kind = RecordKindName(name);
    // Only an exact kind is the player, so "player2" counts but "players" falls through to a tile.
    if (kind == "player") {
        return LevelRecordKind::Player;
    }
    if (StartsWith(kind, "enemy")) {
        return LevelRecordKind::Enemy;
    }
    if (StartsWith(kind, "che")) {
        return LevelRecordKind::Che;
    }
    if (StartsWith(kind, "chk")) {
        return LevelRecordKind::CheckPoint;
    }
    if (StartsWith(kind, "src")) {
        return LevelRecordKind::Source;
    }
    // Every name that matches no prefix, an empty kind included, is a tile.
    return LevelRecordKind::Tile;
}

std::string TileTextOfRecord(const std::string& name) {
    const std::string kind = RecordKindName(name);
    // These keep the full name, digits and group text included.
    if (StartsWith(kind, "door") || StartsWith(kind, "ring") || StartsWith(kind, "tele")) {
        return name;
    }
    if (StartsWith(kind, "che")) {
        std::string first;
        // Takes the first comma-separated token as the tokenizer splits it, then strips its
        // trailing digits.
        CPTokenizer(name, ",", true).NextToken(first);
        return RecordKindName(first);
    }
    // Other tiles drop their trailing digits, so "plate2" gives "plate".
    return kind;
}

int32_t LevelNumberOf(const std::string& levelName) {
    constexpr size_t kNumberStart = 5;
    // A name of five characters or fewer gives 0 without parsing.
    return levelName.size() > kNumberStart ? TextToInt(levelName.substr(kNumberStart)) : 0;
}

// A relative path with backslash separators.
std::string LevelFilePath(const std::string& levelName) { return "Data\\Levels\\" + levelName + ".lvl"; }
