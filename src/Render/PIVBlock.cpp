/*
 * Collects one frame's renderables for a block and remembers where their static geometry was last
 * written, so a later frame can reuse it. Add counts non-batched geometry, SetStaticPart records
 * the ring pieces and stamps each written renderable with a mark of this block and filling number,
 * and CanKeepStaticPart checks the next frame's submissions against that record.
 */
#include "Render/PIVBlock.h"

#include <algorithm>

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

void CPIVBlock::SetStaticPart(const std::vector<CPVertexRange>& pieces, bool whole) {
    pieces_.assign(pieces.begin(), pieces.end());
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    for (CPVertexRange& piece : pieces_) {
        // The write pointers are only valid while the slot is locked, so stored pieces keep just
        // positions, buffers and lock counts.
        piece.vertices = nullptr;
        piece.indices = nullptr;
        vertexCount += piece.vertexCount;
        indexCount += piece.indexCount;
    }
    vertexCount_ = vertexCount;
    indexCount_ = indexCount;
    writtenVertices_ = vertexCount;
    writtenIndices_ = indexCount;
    writtenObjects_.clear();
    if (!whole || vertexCount == 0) {
        return;
    }
    // A new filling number makes every mark from an earlier filling compare unequal.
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
        !std::all_of(pieces_.begin(), pieces_.end(),
                     [&ring](const CPVertexRange& piece) { return ring.Holds(piece); })) {
        return false;
    }
    const CPFillMark mark{this, filling_};
    size_t next = 0;
    for (const CPRefPtr<CPRenderable>& renderable : objects_) {
        if (renderable->GetBatchFlag()) {
            continue;
        }
        // The walk fails on an extra, missing or reordered renderable or one carrying another
        // mark; written A, B against submitted A, C fails at C.
        if (next == writtenObjects_.size() || writtenObjects_[next] != renderable.Get() ||
            !(renderable->GetFillMark() == mark)) {
            return false;
        }
        ++next;
    }
    return next == writtenObjects_.size();
}
