#pragma once

#include "platform/gfxx/Math.h"

// The ray parameter t at which origin + t * direction meets the plane, or -1
// when the direction does not point against the plane's normal (parallel or
// along it). The result is negative when the plane lies behind the origin.
float RayPlaneDistance(const plat::gfxx::D3DXVECTOR3& origin, const plat::gfxx::D3DXVECTOR3& direction,
                       const plat::gfxx::D3DXPLANE& plane);

// Whether a point taken to lie in the plane of the triangle a, b, c lies
// inside it. Tested in the projection that drops the largest component of
// the normal; a corner shared by two edges is counted for one of them only.
bool IsPointInTriangle(const plat::gfxx::D3DXVECTOR3& point, const plat::gfxx::D3DXVECTOR3& a,
                       const plat::gfxx::D3DXVECTOR3& b, const plat::gfxx::D3DXVECTOR3& c);

// Arc cosine and arc sine in radians of the argument clamped to [-1, 1], so
// rounding just outside the range does not fail.
float SafeAcos(float x);
float SafeAsin(float x);
