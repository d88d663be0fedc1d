/*
 * A Buffer that also keeps the flexible vertex format it was created with, and passes false for
 * Buffer's last argument.
 */
#pragma once

#include "platform/gfx/Buffer.h"

namespace plat::gfx {

class VertexBuffer : public Buffer {
public:
    VertexBuffer(Device& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : Buffer(device, length, usage, pool, false), fvf_(fvf) {}

    DWORD Fvf() const { return fvf_; }

private:
    DWORD fvf_;
};

}  // namespace plat::gfx
