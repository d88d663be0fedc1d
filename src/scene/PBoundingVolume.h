#pragma once

#include <array>

#include "platform/gfxx/Math.h"

// An oriented box: a centre and half extents in its owner's space, placed
// by a world matrix. Transform brings the world corners, the six face planes
// and the world box up to date.
class CPBoundingVolume {
public:
    // Corners are numbered by the signs of the half extents added to the
    // centre: 0 (-,-,-) 1 (+,-,-) 2 (+,+,-) 3 (-,+,-) 4 (-,-,+) 5 (+,-,+)
    // 6 (+,+,+) 7 (-,+,+).
    static constexpr int kCornerCount = 8;
    static constexpr int kFaceCount = 6;

    CPBoundingVolume() : CPBoundingVolume(plat::gfxx::D3DXVECTOR3(), plat::gfxx::D3DXVECTOR3()) {}
    CPBoundingVolume(const plat::gfxx::D3DXVECTOR3& centre, const plat::gfxx::D3DXVECTOR3& half);
    virtual ~CPBoundingVolume() = default;
    CPBoundingVolume(const CPBoundingVolume&) = default;
    CPBoundingVolume& operator=(const CPBoundingVolume&) = default;

    // Raises each half extent to at least 0.001, so flat parts can be hit,
    // then places the corners, planes and world box by the world matrix.
    void Transform();

    // Shortens length to the nearest face turned towards the ray that lies
    // within it and writes that face's plane. Starting outside all six
    // planes counts as a hit at length 0.
    bool IntersectRay(const plat::gfxx::D3DXVECTOR3& origin, const plat::gfxx::D3DXVECTOR3& direction,
                      float& length, plat::gfxx::D3DXPLANE& plane) const;

    const plat::gfxx::D3DXVECTOR3& GetCentre() const { return centre_; }
    const plat::gfxx::D3DXVECTOR3& GetHalfExtents() const { return half_; }
    const plat::gfxx::D3DXVECTOR3& GetCorner(int index) const { return corners_[index]; }
    const plat::gfxx::D3DXPLANE& GetPlane(int index) const { return planes_[index]; }
    const plat::gfxx::D3DXVECTOR3& GetWorldMinimum() const { return worldMinimum_; }
    const plat::gfxx::D3DXVECTOR3& GetWorldMaximum() const { return worldMaximum_; }

    const plat::gfxx::D3DXMATRIX& GetWorldMatrix() const { return world_; }
    void SetWorldMatrix(const plat::gfxx::D3DXMATRIX& world) { world_ = world; }
    // The volume's placement inside its owner.
    const plat::gfxx::D3DXMATRIX& GetLocalMatrix() const { return local_; }
    void SetLocalMatrix(const plat::gfxx::D3DXMATRIX& local) { local_ = local; }

private:
    plat::gfxx::D3DXVECTOR3 centre_;
    plat::gfxx::D3DXVECTOR3 half_;
    std::array<plat::gfxx::D3DXVECTOR3, kCornerCount> corners_;
    std::array<plat::gfxx::D3DXPLANE, kFaceCount> planes_;
    plat::gfxx::D3DXVECTOR3 worldMinimum_;
    plat::gfxx::D3DXVECTOR3 worldMaximum_;
    plat::gfxx::D3DXMATRIX world_;
    plat::gfxx::D3DXMATRIX local_;
};
