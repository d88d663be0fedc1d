#include "game/puzzle/SpawnPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Budgets.h"

using plat::gfxx::D3DXVECTOR3;

D3DXVECTOR3 SpawnPlacement::Place(const D3DXVECTOR3& wanted) {
    const D3DXVECTOR3 lift(0.0f, 0.0f, lift_);
    D3DXVECTOR3 spot = ground_.OnGround(wanted, 0.0f);
    if (spot.z != wanted.z) {
        ++lifted_;
    }
    const D3DXVECTOR3 lowered = ground_.UnderTop(spot + lift) - lift;
    if (lowered.z != spot.z) {
        ++lowered_;
        spot = lowered;
    }
    if (!IsClear(spot)) {
        spot = NearestClear(spot, 0.0f);
        ++moved_;
    }
    Take(spot);
    return spot + lift;
}

// A spot no cell can hold (not finite, or far off any ground) is never
// checked, so it is not kept either.
void SpawnPlacement::Take(const D3DXVECTOR3& spot) {
    if (InCells(spot)) {
        taken_[CellOf(spot)].push_back(spot);
    }
}

bool SpawnPlacement::InCells(const D3DXVECTOR3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::fabs(point.x) <= kFarthestCell &&
           std::fabs(point.y) <= kFarthestCell;
}

D3DXVECTOR3 SpawnPlacement::Rest(const D3DXVECTOR3& wanted, float inset, float height) {
    D3DXVECTOR3 spot = ground_.InsideEdge(wanted, inset, height);
    if (!IsClear(spot)) {
        spot = NearestClear(spot, inset);
    }
    Take(spot);
    return spot;
}

SpawnPlacement::Cell SpawnPlacement::CellOf(const D3DXVECTOR3& point) const {
    return {static_cast<int64_t>(std::floor(point.x / kSpacing)), static_cast<int64_t>(std::floor(point.y / kSpacing))};
}

// Only finite points over the ground come here: the level's records and
// spots on rings round them.
bool SpawnPlacement::IsClear(const D3DXVECTOR3& point) const {
    if (!InCells(point)) {
        return true;
    }
    const Cell cell = CellOf(point);
    for (int64_t dx = -1; dx <= 1; ++dx) {
        for (int64_t dy = -1; dy <= 1; ++dy) {
            const auto found = taken_.find({cell.first + dx, cell.second + dy});
            if (found == taken_.end()) {
                continue;
            }
            for (const D3DXVECTOR3& other : found->second) {
                if (std::hypot(point.x - other.x, point.y - other.y) < kSpacing) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Ring r holds the spots r spacings away along x or y, farther along
// neither; a spot off the ground drawn in by the inset is passed over. None
// clear: the spot itself.
D3DXVECTOR3 SpawnPlacement::NearestClear(const D3DXVECTOR3& wanted, float inset) const {
    for (int64_t ring = 1; ring <= kMostSpawnSpreadSpacings; ++ring) {
        for (int64_t i = -ring; i <= ring; ++i) {
            for (int64_t j = -ring; j <= ring; ++j) {
                if (std::max(std::llabs(i), std::llabs(j)) != ring) {
                    continue;
                }
                const D3DXVECTOR3 spot = wanted + D3DXVECTOR3(static_cast<float>(i) * kSpacing,
                                                              static_cast<float>(j) * kSpacing, 0.0f);
                if (ground_.IsOverGround(spot, inset) && IsClear(spot)) {
                    return spot;
                }
            }
        }
    }
    return wanted;
}
