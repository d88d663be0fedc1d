// CPLevel: the level loader.
#include "game/PLevel.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// Where the block starts, in file axes, when the file names no start: off
// the board, so such a level cannot be played.
constexpr float kNoStart = 100.0f;

}  // namespace

void CPLevel::PlaceRecords(const LevelFileData& data) {
    LevelObjectRecord start;
    start.Position = {kNoStart, kNoStart, 0.0f};
    for (const LevelObjectRecord& record : data.Objects) {
        const LevelRecordKind kind = ClassifyLevelRecord(record.Name);
        if (kind == LevelRecordKind::Player) {
            start = record;
            continue;
        }
        const bool isTile = kind == LevelRecordKind::Tile || (kind == LevelRecordKind::Che && !SingleMode);
        if (!isTile) {
            continue;
        }
        const D3DXVECTOR3 world = WorldPositionOf(record);
        const D3DXVECTOR3 position(world.x, world.y, 0.0f);
        const std::string text = TileTextOfRecord(record.Name);
        // A tile off the board is logged and not kept, so a rebuild and the
        // count of tiles left agree with the board.
        const int32_t type = AddTile(position, text);
        if (CellAt(position) != nullptr) {
            TileRecords.push_back(TileRecord{position, text, type});
        }
    }
    StartX = WorldPositionOf(start).x;
    StartY = WorldPositionOf(start).y;
}
