#include "scene/PRenderObject.h"

#include <algorithm>

void CPRenderObject::FillVertices(CPVertex* vertices, uint16_t* indices, uint16_t base, int32_t) {
    if (batch_ || worldVertices_.empty()) {
        return;
    }
    std::copy(worldVertices_.begin(), worldVertices_.end(), vertices);
    for (size_t i = 0; i < indices_.size(); ++i) {
        indices[i] = static_cast<uint16_t>(indices_[i] + base);
    }
}
