#pragma once

#include "platform/physics/Vec3.h"

namespace plat::physics {

// The kit's 3x3 rotation: row i is the body's axis i in world coordinates,
// and vectors are rows multiplied from the left (world = local * m).
struct Mat3 {
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

    constexpr Vec3 Row(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
    constexpr void SetRow(int i, const Vec3& v) {
        m[i][0] = v.x;
        m[i][1] = v.y;
        m[i][2] = v.z;
    }
};

// v * m: a body-frame vector turned into world.
constexpr Vec3 operator*(const Vec3& v, const Mat3& r) {
    return r.Row(0) * v.x + r.Row(1) * v.y + r.Row(2) * v.z;
}

// v * transpose(m): a world vector turned into the body frame.
constexpr Vec3 ToBodyFrame(const Vec3& v, const Mat3& r) { return {Dot(v, r.Row(0)), Dot(v, r.Row(1)), Dot(v, r.Row(2))}; }

}  // namespace plat::physics
