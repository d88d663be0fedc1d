#pragma once

#include "platform/physics/Mat3.h"

namespace plat::physics {

// A rotation and a position: the three axis rows and the position row of
// the kit's 4x4 transform (whose fourth column is 0, 0, 0, 1).
struct Transform {
    Mat3 rot;
    Vec3 pos;
};

constexpr Vec3 TransformPoint(const Transform& t, const Vec3& p) { return p * t.rot + t.pos; }

}  // namespace plat::physics
