#pragma once

#include <cstdint>

#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Unknown.h"
#include "platform/gfx/VertexBuffer.h"

// The buffers of one static mesh, filled once and drawn with the object's
// world matrix. A record whose buffers were released (the cache was
// cleared, or making them failed) has none and is never drawn.
struct MeshBufferRecord {
    plat::gfx::Owned<plat::gfx::VertexBuffer> vertexBuffer;
    plat::gfx::Owned<plat::gfx::IndexBuffer> indexBuffer;
    int32_t vertexCount = 0;
    int32_t primitiveCount = 0;

    bool IsDrawable() const { return vertexBuffer && indexBuffer && primitiveCount > 0; }
    void ReleaseBuffers() {
        vertexBuffer.reset();
        indexBuffer.reset();
        vertexCount = 0;
        primitiveCount = 0;
    }
};
