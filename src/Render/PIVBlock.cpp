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

void CPIVBlock::SetStaticPart(const CPVertexRange& range, int32_t vertexCount, int32_t indexCount, bool whole) {
    written_ = range;
    written_.vertices = nullptr;
    written_.indices = nullptr;
    vertexCount_ = vertexCount;
    indexCount_ = indexCount;
    writtenVertices_ = vertexCount;
    writtenIndices_ = indexCount;
    writtenObjects_.clear();
    if (!whole || vertexCount == 0) {
        return;
    }
    ++filling_;
    const CPFillMark mark{this, filling_};
    for (const CPRefPtr<CPRenderable>& renderable : objects_) {
        if (!renderable->GetBatchFlag()) {
            writtenObjects_.push_back(renderable.Get());
            renderable->SetFillMark(mark);
        }
    }
}

bool CPIVBlock::CanKeepStaticPart(const CPIVertexBuffer& ring) const {
    if (writtenObjects_.empty() || vertexCount_ != writtenVertices_ || indexCount_ != writtenIndices_ ||
        !ring.Holds(written_)) {
        return false;
    }
    const CPFillMark mark{this, filling_};
    size_t next = 0;
    for (const CPRefPtr<CPRenderable>& renderable : objects_) {
        if (renderable->GetBatchFlag()) {
            continue;
        }
        if (next == writtenObjects_.size() || writtenObjects_[next] != renderable.Get() ||
            !(renderable->GetFillMark() == mark)) {
            return false;
        }
        ++next;
    }
    return next == writtenObjects_.size();
}
