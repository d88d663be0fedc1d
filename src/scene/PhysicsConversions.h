#pragma once

#include "platform/gfxx/Math.h"
#include "platform/physics/Quat.h"
#include "platform/physics/Vec3.h"

// The scene's vectors and quaternions and the physics kit's share their
// meaning (axes, row vectors); only the types differ.
inline plat::physics::Vec3 ToKit(const plat::gfxx::D3DXVECTOR3& v) { return {v.x, v.y, v.z}; }

inline plat::physics::Quat ToKit(const plat::gfxx::D3DXQUATERNION& q) { return {q.x, q.y, q.z, q.w}; }

inline plat::gfxx::D3DXVECTOR3 FromKit(const plat::physics::Vec3& v) { return {v.x, v.y, v.z}; }

inline plat::gfxx::D3DXQUATERNION FromKit(const plat::physics::Quat& q) { return {q.x, q.y, q.z, q.w}; }
