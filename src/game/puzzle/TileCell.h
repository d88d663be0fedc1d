#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

// Tile type codes as level files and scripts know them; 7 is not used.
enum TileType : int32_t {
    TileEmpty = 0,
    TileFinish = 1,
    TilePlate = 2,
    TileTeleEnter = 3,
    TileTeleExit = 4,
    TileWeak = 5,
    TileStrong = 6,
    TileRing = 8,
    TileRingDouble = 9,
    TileRingOff = 10,
    TileDoorXMinus = 11,
    TileDoorXPlus = 12,
    TileDoorYMinus = 13,
    TileDoorYPlus = 14,
};

inline bool IsDoorTile(int32_t type) { return type >= TileDoorXMinus && type <= TileDoorYPlus; }

// Another cell of the grid named by a ring (its doors) or a teleport entry
// (its exit). -1000 in either index means no link.
struct CellLink {
    static constexpr int32_t kNone = -1000;

    int32_t Row = kNone;
    int32_t Column = kNone;

    bool IsSet() const { return Row != kNone && Column != kNone; }
};

// One cell of the level's 21 x 21 grid.
struct TileCell {
    int32_t Type = TileEmpty;
    // The tile's own object, a copy of its type's source model.
    CPRefPtr<CPGameObject> Model;
    // Seconds into the tile's movement; below 0 a rising tile still waits.
    float AnimClock = 0.0f;
    // Doors: not 0 carries the block, 0 counts as an empty cell.
    int32_t DoorOpen = 0;
    std::array<CellLink, 4> Links;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    // As given to AddTile; the model itself stands at z 0.
    plat::gfxx::D3DXVECTOR3 Position;
    // How far the model is held below z 0.
    float Sink = 0.0f;
    // +1 moves the tile up, -1 down.
    float AnimDirection = 0.0f;
    // Visits left before the tile is used up.
    int32_t Durability = 0;
};

// One tile as the level file gave it, kept to rebuild the puzzle.
struct TileRecord {
    plat::gfxx::D3DXVECTOR3 Position;
    std::string Text;
    // The type the first build gave the cell.
    int32_t Type = TileEmpty;
};
