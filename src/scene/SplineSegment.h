#pragma once

#include "platform/gfxx/Math.h"

// One cubic Bezier segment of a path:
// B(t) = (1-t)^3 P0 + 3 (1-t)^2 t P1 + 3 (1-t) t^2 P2 + t^3 P3.
struct SplineSegment {
    plat::gfxx::D3DXVECTOR3 p0;
    plat::gfxx::D3DXVECTOR3 p1;
    plat::gfxx::D3DXVECTOR3 p2;
    plat::gfxx::D3DXVECTOR3 p3;
    float length = 0.0f;

    plat::gfxx::D3DXVECTOR3 Evaluate(float t) const;
    // The sum of the chords between the points at t = 0, 0.1, ..., 1.
    float MeasureLength() const;
    // Maps the distance to t = d / length (0 on a segment without length),
    // so t may pass 1 and the cubic is continued. The direction is the chord
    // to t + 0.1, not normalised.
    void PointAtDistance(float distance, plat::gfxx::D3DXVECTOR3& position, plat::gfxx::D3DXVECTOR3& direction) const;
};
