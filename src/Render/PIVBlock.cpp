#include "Render/PIVBlock.h"

void CPIVBlock::Add(const CPRefPtr<CPRenderable>& renderable) {
    objects_.push_back(renderable);
    if (renderable->GetBatchFlag()) {
        ++batchCount_;
        return;
    }
    indexCount_ += renderable->GetIndexCount();
    vertexCount_ += renderable->GetVertexCount();
}

void CPIVBlock::ClearFrame() {
    objects_.clear();
    filled_ = false;
    listed_ = false;
    indexCount_ = 0;
    vertexCount_ = 0;
    batchCount_ = 0;
}

void CPIVBlock::SetStaticPart(const CPVertexRange& range, int32_t vertexCount, int32_t indexCount) {
    vertexBuffer_ = range.vertexBuffer;
    indexBuffer_ = range.indexBuffer;
    firstVertex_ = range.firstVertex;
    firstIndex_ = range.firstIndex;
    vertexCount_ = vertexCount;
    indexCount_ = indexCount;
}
