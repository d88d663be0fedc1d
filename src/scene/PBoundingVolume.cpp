/*
 * Builds an oriented box from a centre and half extents in its owner's space, and places it with a
 * world matrix. Transform turns the box into eight world corners, six face planes and an
 * axis-aligned world box. IntersectRay tests rays against those planes and corners, so it sees the
 * box as it was at the last Transform.
 */
#include "scene/PBoundingVolume.h"

#include <algorithm>

#include "core/GeometryUtilities.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXPLANE;
using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr float kMinimumHalfExtent = 0.001f;

// Each face: the three corners its plane is built from, then the two
// triangles that cover it.
struct Face {
    int plane[3];
    int first[3];
    int second[3];
};

// Each row follows the corner numbering by sign: face 0 uses corners 0 to 3, which all lie on the
// -z side.
constexpr Face kFaces[CPBoundingVolume::kFaceCount] = {
    {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}}, {{1, 5, 6}, {1, 5, 6}, {1, 2, 6}}, {{2, 6, 7}, {2, 6, 7}, {2, 7, 3}},
    {{3, 7, 4}, {3, 4, 7}, {3, 4, 0}}, {{0, 4, 5}, {0, 4, 5}, {0, 5, 1}}, {{5, 4, 7}, {4, 5, 6}, {4, 6, 7}},
};

// Normal (third - first) x (second - first), through the first corner.
D3DXPLANE PlaneThrough(const D3DXVECTOR3& first, const D3DXVECTOR3& second, const D3DXVECTOR3& third) {
    const D3DXVECTOR3 toThird = third - first;
    const D3DXVECTOR3 toSecond = second - first;
    D3DXVECTOR3 normal;
    plat::gfxx::D3DXVec3Cross(&normal, &toThird, &toSecond);
    // d = -(normal . first), so D3DXPlaneDotCoord gives zero for any point on the face's plane.
    return {normal.x, normal.y, normal.z, -plat::gfxx::D3DXVec3Dot(&normal, &first)};
}

bool InTriangle(const D3DXVECTOR3& point, const std::array<D3DXVECTOR3, 8>& corners, const int (&triangle)[3]) {
    return IsPointInTriangle(point, corners[triangle[0]], corners[triangle[1]], corners[triangle[2]]);
}

}  // namespace

// Only Transform fills the corners and planes; the world box starts as the centre minus and plus
// the half extents.
CPBoundingVolume::CPBoundingVolume(const D3DXVECTOR3& centre, const D3DXVECTOR3& half)
    : centre_(centre),
      half_(half),
      worldMinimum_(centre - half),
      worldMaximum_(centre + half),
      world_(plat::gfxx::IdentityMatrix()),
      local_(plat::gfxx::IdentityMatrix()) {}

void CPBoundingVolume::Transform() {
    half_ = D3DXVECTOR3(std::max(half_.x, kMinimumHalfExtent), std::max(half_.y, kMinimumHalfExtent),
                        std::max(half_.z, kMinimumHalfExtent));
    for (int i = 0; i < kCornerCount; ++i) {
        // Corner number by signs: i = 6 is (+,+,+) and i = 0 is (-,-,-).
        const bool plusX = i == 1 || i == 2 || i == 5 || i == 6;
        const bool plusY = i == 2 || i == 3 || i == 6 || i == 7;
        const bool plusZ = i >= 4;
        const D3DXVECTOR3 local(centre_.x + (plusX ? half_.x : -half_.x), centre_.y + (plusY ? half_.y : -half_.y),
                                centre_.z + (plusZ ? half_.z : -half_.z));
        // Each corner is transformed on its own, so the planes built from the corners follow the
        // rotation and scale of the world matrix.
        plat::gfxx::D3DXVec3TransformCoord(&corners_[i], &local, &world_);
    }
    for (int f = 0; f < kFaceCount; ++f) {
        const int* const p = kFaces[f].plane;
        planes_[f] = PlaneThrough(corners_[p[0]], corners_[p[1]], corners_[p[2]]);
    }
    // World box: the per-axis min and max of all eight world corners, so it encloses the rotated
    // box.
    worldMinimum_ = worldMaximum_ = corners_[0];
    for (const D3DXVECTOR3& corner : corners_) {
        worldMinimum_ = D3DXVECTOR3(std::min(worldMinimum_.x, corner.x), std::min(worldMinimum_.y, corner.y),
                                    std::min(worldMinimum_.z, corner.z));
        worldMaximum_ = D3DXVECTOR3(std::max(worldMaximum_.x, corner.x), std::max(worldMaximum_.y, corner.y),
                                    std::max(worldMaximum_.z, corner.z));
    }
}

bool CPBoundingVolume::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float& length,
                                    D3DXPLANE& plane) const {
    const int outside = static_cast<int>(std::count_if(planes_.begin(), planes_.end(), [&](const D3DXPLANE& p) {
        return plat::gfxx::D3DXPlaneDotCoord(&p, &origin) > 0.0f;
    }));
    if (outside == kFaceCount) {
        length = 0.0f;
        return true;
    }
    bool hit = false;
    for (int f = 0; f < kFaceCount; ++f) {
        const float t = RayPlaneDistance(origin, direction, planes_[f]);
        // length is the current limit: faces behind the origin, or no nearer than that limit, are
        // skipped.
        if (t < 0.0f || t >= length) {
            continue;
        }
        const D3DXVECTOR3 point = origin + direction * t;
        if (InTriangle(point, corners_, kFaces[f].first) || InTriangle(point, corners_, kFaces[f].second)) {
            plane = planes_[f];
            // Each hit shortens length, so later faces must be nearer; with length 10, a hit at 4
            // followed by one at 7 keeps 4.
            length = t;
            hit = true;
        }
    }
    return hit;
}
