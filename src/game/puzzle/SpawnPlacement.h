#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/gfxx/Math.h"
#include "scene/WorldBounds.h"

// Where the cars of a level's records start, and where bodies that left
// the world come back: a record in or under the ground is lifted onto it,
// one above the world's top lowered to it, and a spot another body already
// took is moved from to the nearest clear spot over the ground, on square
// rings of kSpacing round it. Counts each for the load's log lines.
class SpawnPlacement {
public:
    // Closer than this in the plane, two cars of 2 x 4 units may overlap.
    static constexpr float kSpacing = 5.0f;

    // Cars stand lift over the ground's top, or over their record.
    SpawnPlacement(const WorldBounds& ground, float lift) : ground_(ground), lift_(lift) {}

    // Where the car of a record at the point starts; the spot is taken.
    plat::gfxx::D3DXVECTOR3 Place(const plat::gfxx::D3DXVECTOR3& wanted);
    // A spot a body already stands on.
    void Take(const plat::gfxx::D3DXVECTOR3& spot);
    // Where a body reaching the inset from its position rests: the spot
    // nearest the wanted one in the plane over the ground drawn in by the
    // inset, clear of the spots taken, at the height given; the spot is
    // taken.
    plat::gfxx::D3DXVECTOR3 Rest(const plat::gfxx::D3DXVECTOR3& wanted, float inset, float height);

    int32_t GetLiftedCount() const { return lifted_; }
    int32_t GetLoweredCount() const { return lowered_; }
    int32_t GetMovedCount() const { return moved_; }

private:
    using Cell = std::pair<int64_t, int64_t>;
    // Farther out in the plane than this, no spot is checked or kept.
    static constexpr float kFarthestCell = 1e6f;

    static bool InCells(const plat::gfxx::D3DXVECTOR3& point);
    Cell CellOf(const plat::gfxx::D3DXVECTOR3& point) const;
    bool IsClear(const plat::gfxx::D3DXVECTOR3& point) const;
    plat::gfxx::D3DXVECTOR3 NearestClear(const plat::gfxx::D3DXVECTOR3& wanted, float inset) const;

    const WorldBounds ground_;
    const float lift_;
    // The spots taken, by the cell of kSpacing they lie in.
    std::map<Cell, std::vector<plat::gfxx::D3DXVECTOR3>> taken_;
    int32_t lifted_ = 0;
    int32_t lowered_ = 0;
    int32_t moved_ = 0;
};
