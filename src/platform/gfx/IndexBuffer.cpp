#include "platform/gfx/IndexBuffer.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

uint16_t IndexBuffer::IndexAt(UINT i) const {
    uint16_t value = 0;
    std::memcpy(&value, Data() + static_cast<size_t>(i) * 2, sizeof(value));
    return value;
}

uint16_t IndexBuffer::MaxIndex(UINT first, UINT count) const {
    uint16_t result = 0;
    for (UINT i = first; i < first + count; ++i) {
        result = std::max(result, IndexAt(i));
    }
    return result;
}

uint16_t IndexBuffer::MaxIndex() const {
    if (maxVersion_ != Version()) {
        max_ = MaxIndex(0, IndexCount());
        maxVersion_ = Version();
    }
    return max_;
}

}  // namespace plat::gfx
