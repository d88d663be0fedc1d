#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfxx/Math.h"
#include "scene/SplineRecord.h"

class CPFileReader;

// One placed object of a level file: its editor name, the position in file
// axes (world is (-x, -y, z)), a rotation quaternion and three unused values.
struct LevelObjectRecord {
    std::string Name;
    std::array<float, 3> Position{};
    std::array<float, 4> Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> Unused{1.0f, 1.0f, 1.0f};
};

// A level file "Data\Levels\<name>.lvl" as it lies on disk: an unused header,
// the editor's light records (skipped), the object records and the path
// records, little-endian throughout.
struct LevelFileData {
    std::array<float, 4> Header{};
    std::vector<LevelObjectRecord> Objects;
    std::vector<SplineRecord> Paths;
};

// Reads a whole level file from the reader's start. Every count and length
// is checked against the bytes left; a short or corrupt file, or one larger
// than a level can be, gives false with one log line, and data is then left
// as it was. Bytes after the last path record are ignored.
bool ReadLevelFile(CPFileReader& reader, LevelFileData& data);

// The bytes of a level file with no light records.
std::vector<uint8_t> WriteLevelFile(const LevelFileData& data);

// What a record's name makes of it; the kind is the name without its
// trailing digits.
enum class LevelRecordKind { Player, Enemy, Che, CheckPoint, Source, Tile };

std::string RecordKindName(const std::string& name);
// The world position of a record: x and y mirrored, z kept (0 stays +0).
plat::gfxx::D3DXVECTOR3 WorldPositionOf(const LevelObjectRecord& record);
LevelRecordKind ClassifyLevelRecord(const std::string& name);
// The tile text of a tile record: the whole name for doors, rings and
// teleports (they carry their groups), the kind for every other tile.
std::string TileTextOfRecord(const std::string& name);

// The number in a level name from its sixth character on ("level12" gives
// 12); 0 for a shorter name or one without digits there.
int32_t LevelNumberOf(const std::string& levelName);
std::string LevelFilePath(const std::string& levelName);
