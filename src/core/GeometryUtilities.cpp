/*
 * Finds where a ray meets a plane, tests whether a point in a triangle's plane lies inside it, and
 * takes clamped arc cosines and sines. The triangle test projects all four points to two
 * dimensions and counts how many edges lie over the point.
 */
#include "core/GeometryUtilities.h"

#include <algorithm>
#include <cmath>

using plat::gfxx::D3DXVECTOR2;
using plat::gfxx::D3DXVECTOR3;

namespace {

// The two coordinates kept when the normal's largest component is dropped.
using Projection = D3DXVECTOR2 (*)(const D3DXVECTOR3&);

D3DXVECTOR2 DropZ(const D3DXVECTOR3& v) { return {v.x, v.y}; }
D3DXVECTOR2 DropY(const D3DXVECTOR3& v) { return {v.x, v.z}; }
D3DXVECTOR2 DropX(const D3DXVECTOR3& v) { return {v.y, v.z}; }

// Drops the axis the normal leans on most, so the projected triangle keeps the most area; for
// normal (0, 1, 1), nz > ny fails on the tie, so y is dropped.
Projection ChooseProjection(const D3DXVECTOR3& normal) {
    const float nx = std::fabs(normal.x);
    const float ny = std::fabs(normal.y);
    const float nz = std::fabs(normal.z);
    if (nz >= nx && nz > ny) {
        return DropZ;
    }
    if (ny >= nz && ny >= nx) {
        return DropY;
    }
    return DropX;
}

// Whether the edge from -> to passes over the point: the point's u lies in
// the edge's half-open u range and the edge's v there is at least the point's.
bool EdgePassesOver(const D3DXVECTOR2& point, const D3DXVECTOR2& from, const D3DXVECTOR2& to) {
    // The half-open range rejects an edge with from.x equal to to.x before the division below, and
    // counts a corner shared by two edges for just one of them.
    if (point.x < std::min(from.x, to.x) || point.x >= std::max(from.x, to.x)) {
        return false;
    }
    const float edgeV = from.y + (point.x - from.x) * (to.y - from.y) / (to.x - from.x);
    return edgeV >= point.y;
}

float ClampUnit(float x) { return std::clamp(x, -1.0f, 1.0f); }

}  // namespace

float RayPlaneDistance(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                       const plat::gfxx::D3DXPLANE& plane) {
    const D3DXVECTOR3 normal(plane.a, plane.b, plane.c);
    const float s = plat::gfxx::D3DXVec3Dot(&direction, &normal);
    // A direction along or across the normal never approaches the front of the plane, so no
    // distance is given.
    if (s >= 0.0f) {
        return -1.0f;
    }
    // Solving n·(o + t·dir) + d = 0: for plane z = 0, origin (0, 0, 5) and direction (0, 0, -1), s
    // is -1 and t is -(5 + 0) / -1 = 5.
    return -(plat::gfxx::D3DXVec3Dot(&origin, &normal) + plane.d) / s;
}

bool IsPointInTriangle(const D3DXVECTOR3& point, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                       const D3DXVECTOR3& c) {
    D3DXVECTOR3 normal;
    const D3DXVECTOR3 ab = a - b;
    const D3DXVECTOR3 cb = c - b;
    plat::gfxx::D3DXVec3Cross(&normal, &ab, &cb);
    const Projection project = ChooseProjection(normal);
    const D3DXVECTOR2 p = project(point);
    const D3DXVECTOR2 pa = project(a);
    const D3DXVECTOR2 pb = project(b);
    const D3DXVECTOR2 pc = project(c);
    const int crossings = static_cast<int>(EdgePassesOver(p, pa, pb)) + static_cast<int>(EdgePassesOver(p, pb, pc)) +
                          static_cast<int>(EdgePassesOver(p, pc, pa));
    // Any edges over a point outside the triangle come in pairs, so zero or two crossings mean
    // outside.
    return crossings == 1;
}

float SafeAcos(float x) { return std::acos(ClampUnit(x)); }

float SafeAsin(float x) { return std::asin(ClampUnit(x)); }
