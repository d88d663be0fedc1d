#pragma once

#include <vector>

#include "platform/gfxx/Math.h"

class CPBoundingVolume;

// The scene's planar shadow projection, set by level loading. Identity until
// then, so stretching a box by it changes nothing.
extern plat::gfxx::D3DXMATRIX ShadowMatrix;

// An axis-aligned box. Minimum and maximum are the primary data; centre and
// half extents follow them through Recompute.
struct BoundingBox {
    plat::gfxx::D3DXVECTOR3 minimum;
    plat::gfxx::D3DXVECTOR3 maximum;
    plat::gfxx::D3DXVECTOR3 half;
    plat::gfxx::D3DXVECTOR3 centre;

    void Recompute();
    void Merge(const BoundingBox& other);
    void FromVolume(const CPBoundingVolume& volume);
    // An empty list leaves an inverted box (minimum 1e6, maximum -1e6) that
    // merges as nothing; centre and half extents keep their values.
    void FromVolumes(const std::vector<CPBoundingVolume>& volumes);

    // The segment from origin along the unit direction for length; touching
    // counts as meeting.
    bool IntersectsSegment(const plat::gfxx::D3DXVECTOR3& origin, const plat::gfxx::D3DXVECTOR3& direction,
                           float length) const;
    // Strictly inside: a point on a face is outside.
    bool ContainsPoint(const plat::gfxx::D3DXVECTOR3& point) const;
    // A sphere that only touches the box meets it.
    bool IntersectsSphere(const plat::gfxx::D3DXVECTOR3& point, float radius) const;
    // Grows minimum and maximum by the corners thrown by ShadowMatrix; the
    // caller recomputes centre and half extents.
    void ExtendByShadow();
};
