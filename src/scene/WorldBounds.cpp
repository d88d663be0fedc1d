/*
 * Tests and adjusts points against a ground rectangle centred on the origin in x and y, with a
 * depth below and a fixed top above. A bounds built by default has no ground, and every test then
 * lets any finite point through. DrawnIn shrinks the half sides for the inset test and the clamp.
 */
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
    // The edge and depth margins widen the box only for this test; the top has no margin.
    return std::fabs(point.x) <= halfX_ + kOutOfWorldEdgeUnits && std::fabs(point.y) <= halfY_ + kOutOfWorldEdgeUnits &&
           point.z >= -groundDepth_ - kOutOfWorldDepthUnits && point.z <= kWorldTopUnits;
}

// A negative inset counts as none, and the result never drops below 0; half 10 with inset 12 gives
// 0, so only the middle line passes.
float WorldBounds::DrawnIn(float half, float inset) { return std::max(half - std::max(inset, 0.0f), 0.0f); }

bool WorldBounds::IsOverGround(const D3DXVECTOR3& point, float inset) const {
    return !hasGround_ ||
           (std::fabs(point.x) <= DrawnIn(halfX_, inset) && std::fabs(point.y) <= DrawnIn(halfY_, inset));
}

D3DXVECTOR3 WorldBounds::OnGround(const D3DXVECTOR3& point, float lift) const {
    if (!hasGround_ || point.z >= 0.0f) {
        return point;
    }
    return {point.x, point.y, lift};
}

D3DXVECTOR3 WorldBounds::UnderTop(const D3DXVECTOR3& point) const {
    if (!hasGround_ || point.z <= kWorldTopUnits) {
        return point;
    }
    return {point.x, point.y, kWorldTopUnits};
}

D3DXVECTOR3 WorldBounds::InsideEdge(const D3DXVECTOR3& point, float inset, float height) const {
    if (!IsFinite(point)) {
        return {0.0f, 0.0f, height};
    }
    if (!hasGround_) {
        return {point.x, point.y, height};
    }
    const float x = DrawnIn(halfX_, inset);
    const float y = DrawnIn(halfY_, inset);
    return {std::clamp(point.x, -x, x), std::clamp(point.y, -y, y), height};
}
