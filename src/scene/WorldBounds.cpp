#include "scene/WorldBounds.h"

#include <algorithm>
#include <cmath>

#include "core/Budgets.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

bool IsFinite(const D3DXVECTOR3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

}  // namespace

WorldBounds::WorldBounds(float halfX, float halfY, float groundDepth)
    : halfX_(halfX), halfY_(halfY), groundDepth_(groundDepth), hasGround_(true) {}

bool WorldBounds::Holds(const D3DXVECTOR3& point) const {
    if (!IsFinite(point)) {
        return false;
    }
    if (!hasGround_) {
        return true;
    }
    return std::fabs(point.x) <= halfX_ + kOutOfWorldEdgeUnits && std::fabs(point.y) <= halfY_ + kOutOfWorldEdgeUnits &&
           point.z >= -groundDepth_ - kOutOfWorldDepthUnits;
}

bool WorldBounds::IsOverGround(const D3DXVECTOR3& point) const {
    return !hasGround_ || (std::fabs(point.x) <= halfX_ && std::fabs(point.y) <= halfY_);
}

D3DXVECTOR3 WorldBounds::OnGround(const D3DXVECTOR3& point, float lift) const {
    if (!hasGround_ || point.z >= 0.0f) {
        return point;
    }
    return {point.x, point.y, lift};
}

D3DXVECTOR3 WorldBounds::BackOnGround(const D3DXVECTOR3& point, float lift) const {
    if (!IsFinite(point)) {
        return {0.0f, 0.0f, lift};
    }
    if (!hasGround_) {
        return point;
    }
    return OnGround({std::clamp(point.x, -halfX_, halfX_), std::clamp(point.y, -halfY_, halfY_), point.z}, lift);
}
