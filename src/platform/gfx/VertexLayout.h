#pragma once

#include "platform/gfx/GfxTypes.h"

namespace plat::gfx {

constexpr UINT kMaxTexCoordSets = 8;

// Where each field of a flexible vertex format lies; offsets are -1 for
// fields the format lacks.
struct VertexLayout {
    bool valid = false;
    bool preTransformed = false;
    UINT size = 0;
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    UINT texCoordSets = 0;
    int texCoord[kMaxTexCoordSets] = {};

    static VertexLayout FromFvf(DWORD fvf);
};

// Vertices a primitive count of the given type needs.
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount);

}  // namespace plat::gfx
