/*
 * Gives the diagonal inertia of a box or a y-axis cylinder from its sizes and mass.
 */
#include "platform/physics/Inertia.h"

#include <algorithm>

namespace plat::physics {

Vec3 BoxInertiaTensor(float width, float height, float depth, float mass) {
    const float largest = std::max({width, height, depth});
    // Only the largest extent counts: a 2x1x1 box of mass 3 gives 2*4*3/3 = 8 on each axis.
    const float value = 2.0f * largest * largest * mass / 3.0f;
    return {value, value, value};
}

Vec3 BoxInertiaTensor(const Vec3& size, float mass) { return BoxInertiaTensor(size.x, size.y, size.z, mass); }

Vec3 CylinderInertiaTensor(float diameter, float height, float mass) {
    const float r = diameter / 2.0f;
    // Diameter 2, height 6, mass 12: 36*12/12 + 1*12/4 = 39 across and 12/2 = 6 along y.
    const float across = height * height * mass / 12.0f + r * r * mass / 4.0f;
    return {across, r * r * mass / 2.0f, across};
}

}  // namespace plat::physics
