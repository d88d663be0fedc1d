#pragma once

#include "platform/physics/Vec3.h"

namespace plat::physics {

// The kit's inertia helpers: the diagonal of the body-frame tensor.
// Box of full extents (w, h, d): 2 L^2 m / 3 on every axis, L the largest extent.
Vec3 BoxInertiaTensor(float width, float height, float depth, float mass);
Vec3 BoxInertiaTensor(const Vec3& size, float mass);
// Cylinder along y, r = diameter / 2: (H^2 m / 12 + r^2 m / 4, r^2 m / 2, H^2 m / 12 + r^2 m / 4).
Vec3 CylinderInertiaTensor(float diameter, float height, float mass);

}  // namespace plat::physics
