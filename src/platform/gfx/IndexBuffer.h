#pragma once

#include "platform/gfx/Buffer.h"

namespace plat::gfx {

// 16-bit indices.
class IndexBuffer : public Buffer {
public:
    IndexBuffer(Device& device, UINT length, DWORD usage, D3DPOOL pool) : Buffer(device, length, usage, pool, true) {}

    UINT IndexCount() const { return Size() / 2; }
    uint16_t IndexAt(UINT i) const;
    // Largest index of a range; the whole buffer's is kept until the next unlock.
    uint16_t MaxIndex(UINT first, UINT count) const;
    uint16_t MaxIndex() const;

private:
    mutable uint32_t maxVersion_ = ~0u;
    mutable uint16_t max_ = 0;
};

}  // namespace plat::gfx
