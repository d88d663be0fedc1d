/*
 * Reads 16-bit indices out of the buffer's bytes and keeps a bound on the largest, updated from
 * each range an unlock wrote.
 */
#include "platform/gfx/IndexBuffer.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

uint16_t IndexBuffer::IndexAt(UINT i) const {
    uint16_t value = 0;
    if (Data() != nullptr) {
        std::memcpy(&value, Data() + static_cast<size_t>(i) * 2, sizeof(value));
    }
    return value;
}

uint16_t IndexBuffer::MaxIndex(UINT first, UINT count) const {
    uint16_t result = 0;
    for (UINT i = first; i < first + count; ++i) {
        result = std::max(result, IndexAt(i));
    }
    return result;
}

void IndexBuffer::Written(UINT offset, UINT size) {
    // Every index a byte of the range touches, half-written ones included.
    const UINT first = offset / 2;
    // Offset 3 and size 2 write bytes 3 and 4: first is index 1 and end is 3, so indices 1 and 2
    // are read again.
    const UINT end = std::min((offset + size + 1) / 2, IndexCount());
    const uint16_t largest = MaxIndex(first, end - first);
    // A range covering the whole buffer replaces the bound; any smaller one can only raise it.
    max_ = first == 0 && end == IndexCount() ? largest : std::max(max_, largest);
}

}  // namespace plat::gfx
