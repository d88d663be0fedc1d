#pragma once

#include "platform/gfx/Buffer.h"

namespace plat::gfx {

// 16-bit indices.
class IndexBuffer : public Buffer {
public:
    IndexBuffer(Device& device, UINT length, DWORD usage, D3DPOOL pool) : Buffer(device, length, usage, pool, true) {}

    UINT IndexCount() const { return Size() / 2; }
    uint16_t IndexAt(UINT i) const;
    // Largest index of a range.
    uint16_t MaxIndex(UINT first, UINT count) const;
    // No index in the buffer is larger. Each unlock keeps it up to date by
    // reading only what it wrote, so it may stay above the true largest
    // after smaller indices overwrite it, until a lock of the whole buffer.
    uint16_t MaxIndex() const { return max_; }

protected:
    void Written(UINT offset, UINT size) override;

private:
    // A new buffer holds zeros.
    uint16_t max_ = 0;
};

}  // namespace plat::gfx
