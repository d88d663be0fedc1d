#pragma once

#include "platform/physics/Mat3.h"

namespace plat::physics {

// The kit's rotation quaternion (x, y, z, w).
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr bool operator==(const Quat&) const = default;
};

// Unit length; a zero quaternion becomes the identity.
Quat Normalize(const Quat& q);

// The rotation of a unit quaternion as a kit matrix, and back.
Mat3 ToMatrix(const Quat& q);
Quat ToQuat(const Mat3& r);

}  // namespace plat::physics
