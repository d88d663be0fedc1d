#pragma once

#include "platform/gfxx/Math.h"

// The world bodies live in: a ground whose top lies at height 0 over a
// rectangle round the middle, its slabs some depth thick, and a top
// kWorldTopUnits above it. A point is out of the world when it is not
// finite, lies below the slabs' underside by more than
// kOutOfWorldDepthUnits, past the ground's edge by more than
// kOutOfWorldEdgeUnits, or above the top. Without a ground (no level laid
// one) only a point that is not finite is out.
class WorldBounds {
public:
    WorldBounds() = default;
    WorldBounds(float halfX, float halfY, float groundDepth);

    bool HasGround() const { return hasGround_; }
    bool Holds(const plat::gfxx::D3DXVECTOR3& point) const;
    // Over the ground's rectangle drawn in by the inset on every side (to
    // its middle line when the inset passes it), edge included, in the
    // plane.
    bool IsOverGround(const plat::gfxx::D3DXVECTOR3& point, float inset = 0.0f) const;
    // The point raised to lift over the ground's top when it lies below the
    // top; unchanged otherwise, or without a ground.
    plat::gfxx::D3DXVECTOR3 OnGround(const plat::gfxx::D3DXVECTOR3& point, float lift) const;
    // The point lowered to the world's top when it lies above it; unchanged
    // otherwise, or without a ground.
    plat::gfxx::D3DXVECTOR3 UnderTop(const plat::gfxx::D3DXVECTOR3& point) const;
    // The nearest point in the plane over the ground drawn in by the inset,
    // at the height given; the middle for a point that is not finite.
    plat::gfxx::D3DXVECTOR3 InsideEdge(const plat::gfxx::D3DXVECTOR3& point, float inset, float height) const;

private:
    // Half the side of the ground along x or y drawn in by the inset.
    static float DrawnIn(float half, float inset);

    float halfX_ = 0.0f;
    float halfY_ = 0.0f;
    float groundDepth_ = 0.0f;
    bool hasGround_ = false;
};
