/*
 * Defines the float 3-vector of the physics code: component access, arithmetic by value, dot and
 * cross products, length, a finiteness test and normalizing.
 */
#pragma once

#include <cmath>

namespace plat::physics {

// The kit's 3-vector, in 32-bit floats.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    // Any index other than 0 or 1 reads z; the writable overload likewise returns z.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    // Exact member-wise comparison: 0 equals -0, and a vector holding NaN equals nothing, itself
    // included.
    constexpr bool operator==(const Vec3&) const = default;
};

constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
    // Right-handed: Cross({1,0,0}, {0,1,0}) gives {0,0,1}.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Length(const Vec3& v) { return std::sqrt(Dot(v, v)); }

inline bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A zero vector stays zero.
inline Vec3 Normalize(const Vec3& v) {
    const float length = Length(v);
    // A NaN length fails the test too, and components near 1e20 overflow the length to infinity,
    // making the scale 0; both give zero.
    return length > 0.0f ? v * (1.0f / length) : Vec3{};
}

}  // namespace plat::physics
