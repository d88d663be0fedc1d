#pragma once

#include <cstdint>

#include "platform/physics/Transform.h"

namespace plat::physics {

// A box along the axes of a frame, from its lowest to its highest corner.
struct AxisBox {
    Vec3 low;
    Vec3 high;
};

// One collision shape of a body, placed by a transform in the body's frame.
// A box has full extents; a cylinder stands along its local y axis. A new
// geometry is a unit box at the body's origin.
class Geometry {
public:
    enum class Kind { Box, Cylinder };

    void SetBoxSize(float width, float height, float depth);
    void SetBoxSize(const Vec3& size) { SetBoxSize(size.x, size.y, size.z); }
    void SetCylinder(float diameter, float height);
    void SetTransform(const Transform& transform) { transform_ = transform; }
    // A value the kit stores for the caller (the material of the shape).
    void SetUserData(uint32_t value) { userData_ = value; }

    Kind GetKind() const { return kind_; }
    const Vec3& GetBoxSize() const { return boxSize_; }
    float GetCylinderDiameter() const { return diameter_; }
    float GetCylinderHeight() const { return height_; }
    const Transform& GetTransform() const { return transform_; }
    uint32_t GetUserData() const { return userData_; }
    // The box round the shape in the body's frame.
    AxisBox GetBodyBox() const;

private:
    Kind kind_ = Kind::Box;
    Vec3 boxSize_{1.0f, 1.0f, 1.0f};
    float diameter_ = 0.0f;
    float height_ = 0.0f;
    Transform transform_;
    uint32_t userData_ = 0;
};

}  // namespace plat::physics
