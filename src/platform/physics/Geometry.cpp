/*
 * Keeps one shape's kind, sizes and placement, and bounds it with a box in the body frame.
 */
#include "platform/physics/Geometry.h"

#include <cmath>

namespace plat::physics {

void Geometry::SetBoxSize(float width, float height, float depth) {
    kind_ = Kind::Box;
    boxSize_ = {width, height, depth};
}

void Geometry::SetCylinder(float diameter, float height) {
    kind_ = Kind::Cylinder;
    diameter_ = diameter;
    height_ = height;
}

// Each axis of the body gathers the shape's half extents along it.
AxisBox Geometry::GetBodyBox() const {
    // Half extents in the shape's own frame, with negative sizes taken by magnitude; a cylinder is
    // bounded diameter-wide on x and z and height-tall on y.
    const Vec3 half = kind_ == Kind::Box
                          ? Vec3{std::fabs(boxSize_.x), std::fabs(boxSize_.y), std::fabs(boxSize_.z)} * 0.5f
                          : Vec3{std::fabs(diameter_) * 0.5f, std::fabs(height_) * 0.5f, std::fabs(diameter_) * 0.5f};
    Vec3 reach;
    for (int axis = 0; axis < 3; ++axis) {
        for (int row = 0; row < 3; ++row) {
            // Row 'row' is the shape's axis in the body frame, so its part along 'axis' times that
            // half extent adds to the reach; a 2x4x2 box turned 90 degrees about z reaches 2 on x
            // and 1 on y.
            reach[axis] += std::fabs(transform_.rot.m[row][axis]) * half[row];
        }
    }
    return {transform_.pos - reach, transform_.pos + reach};
}

}  // namespace plat::physics
