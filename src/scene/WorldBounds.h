#pragma once

#include "platform/gfxx/Math.h"

// The world bodies live in: a ground whose top lies at height 0 over a
// rectangle round the middle, its slabs some depth thick. A point is out of
// the world when it is not finite, lies below the slabs' underside by more
// than kOutOfWorldDepthUnits, or past the ground's edge by more than
// kOutOfWorldEdgeUnits. Without a ground (no level laid one) only a point
// that is not finite is out.
class WorldBounds {
public:
    WorldBounds() = default;
    WorldBounds(float halfX, float halfY, float groundDepth);

    bool HasGround() const { return hasGround_; }
    bool Holds(const plat::gfxx::D3DXVECTOR3& point) const;
    // Over the ground's rectangle, edge included, in the plane.
    bool IsOverGround(const plat::gfxx::D3DXVECTOR3& point) const;
    // The point raised to lift over the ground's top when it lies below the
    // top; unchanged otherwise, or without a ground.
    plat::gfxx::D3DXVECTOR3 OnGround(const plat::gfxx::D3DXVECTOR3& point, float lift) const;
    // The nearest point over the ground, raised as OnGround raises it.
    plat::gfxx::D3DXVECTOR3 BackOnGround(const plat::gfxx::D3DXVECTOR3& point, float lift) const;

private:
    float halfX_ = 0.0f;
    float halfY_ = 0.0f;
    float groundDepth_ = 0.0f;
    bool hasGround_ = false;
};
