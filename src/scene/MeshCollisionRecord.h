#pragma once

#include <cstdint>

#include "platform/gfxx/Math.h"

// A collision record of a mesh file (52 bytes there) as read, before it
// becomes a body shape or a collision geometry of a physics attachment.
struct MeshCollisionRecord {
    enum Kind : int32_t { KindBox = 0, KindCylinder = 1 };
    static constexpr uint32_t kFileSize = 52;

    int32_t kind = KindBox;  // other values: ignored
    float size[3] = {0.0f, 0.0f, 0.0f};  // box edges; size[1] is a cylinder's height
    plat::gfxx::D3DXVECTOR3 position;
    plat::gfxx::D3DXQUATERNION rotation{0.0f, 0.0f, 0.0f, 1.0f};  // as stored
    float diameter = 0.0f;
    float mass = 0.0f;
};
