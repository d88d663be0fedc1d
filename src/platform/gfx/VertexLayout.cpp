/*
 * Turns a flexible vertex format into the byte offset of each field, and counts the vertices a
 * draw needs for a given primitive type and count.
 */
#include "platform/gfx/VertexLayout.h"

namespace plat::gfx {
namespace {

// Any bit outside these makes FromFvf return an invalid layout.
constexpr DWORD kKnownBits =
    D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;

// Returns the current end as the field's offset, then grows the size by the field's bytes.
int Take(UINT& size, UINT bytes) {
    const int offset = static_cast<int>(size);
    size += bytes;
    return offset;
}

}  // namespace

VertexLayout VertexLayout::FromFvf(DWORD fvf) {
    VertexLayout layout;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    const UINT texSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // An unsupported format returns the default layout, with valid false.
    if ((fvf & ~kKnownBits) != 0 || (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) ||
        texSets > kMaxTexCoordSets) {
        return layout;
    }
    layout.preTransformed = position == D3DFVF_XYZRHW;
    // Position comes first: three floats, plus the reciprocal w when pretransformed. Example:
    // XYZ|NORMAL|DIFFUSE|TEX1 gives normal 12, diffuse 24, texCoord[0] 28 and size 36.
    layout.size = layout.preTransformed ? 16 : 12;
    if ((fvf & D3DFVF_NORMAL) != 0) {
        layout.normal = Take(layout.size, 12);
    }
    if ((fvf & D3DFVF_DIFFUSE) != 0) {
        layout.diffuse = Take(layout.size, 4);
    }
    if ((fvf & D3DFVF_SPECULAR) != 0) {
        layout.specular = Take(layout.size, 4);
    }
    layout.texCoordSets = texSets;
    // Each set is two floats.
    for (UINT i = 0; i < texSets; ++i) {
        layout.texCoord[i] = Take(layout.size, 8);
    }
    layout.valid = true;
    return layout;
}

UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT primitiveCount) {
    if (primitiveCount == 0) {
        return 0;
    }
    switch (type) {
        case D3DPT_POINTLIST:
            return primitiveCount;
        case D3DPT_LINELIST:
            return primitiveCount * 2;
        case D3DPT_LINESTRIP:
            return primitiveCount + 1;
        case D3DPT_TRIANGLELIST:
            return primitiveCount * 3;
        case D3DPT_TRIANGLESTRIP:
        case D3DPT_TRIANGLEFAN:
            // Strips and fans spend two vertices on setup: two triangles need four.
            return primitiveCount + 2;
    }
    // Unknown types give 0 vertices.
    return 0;
}

}  // namespace plat::gfx
