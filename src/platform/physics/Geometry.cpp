#include "platform/physics/Geometry.h"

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

}  // namespace plat::physics
