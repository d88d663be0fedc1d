#pragma once

#include <cstdint>

#include "platform/gfxx/Math.h"

namespace plat::physics {
class Geometry;
}

// One collision shape of a physics attachment, in its object's local space.
struct CollisionGeometry {
    enum Kind : int32_t { KindBox = 0, KindCylinder = 1 };

    int32_t kind = KindBox;
    // The kit's geometry once a body is made; none before and after.
    plat::physics::Geometry* geometry = nullptr;
    plat::gfxx::D3DXVECTOR3 position;
    plat::gfxx::D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};
    // A box's extents, given to the kit as (size[0], size[2], size[1]); a
    // cylinder's height is size[1].
    float size[3] = {0.0f, 0.0f, 0.0f};
    float diameter = 0.0f;  // cylinders only
    float mass = 0.0f;      // already divided by "weight_div"
};
