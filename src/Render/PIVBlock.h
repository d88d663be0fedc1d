#pragma once

#include <cstdint>
#include <vector>

#include "Render/PDeviceResource.h"
#include "Render/PIVertexBuffer.h"
#include "core/PRefPtr.h"
#include "scene/PRenderable.h"

// The geometry of one material in a frame: a static part copied into a
// range of the shared ring, and the batch objects drawn one by one from
// their own mesh buffers.
class CPIVBlock : public CPRefObject, public CPDeviceResource {
public:
    int32_t GetObjectSize() const override { return sizeof(CPIVBlock); }
    const char* GetTypeName() const override { return "CPIVBlock"; }

    void OnLostDevice() override { filled_ = false; }
    void OnResetDevice() override {}

    // Files a renderable for this frame; the static part's totals grow by
    // the counts of one that is not batched.
    void Add(const CPRefPtr<CPRenderable>& renderable);
    // Forgets the frame's submissions; the dynamic list stays until the next
    // filling.
    void ClearFrame();
    // Something to draw: static geometry or batch objects.
    bool HasGeometry() const { return vertexCount_ > 0 || batchCount_ > 0; }
    bool HasBatchObjects() const { return batchCount_ > 0; }
    // In the block manager's list of this frame; ClearFrame takes it off.
    bool IsListed() const { return listed_; }
    void SetListed() { listed_ = true; }

    // The filling, by the ring: the static part as the pieces it was written
    // in, each inside one slot. A whole static part, every renderable of it
    // written, is marked on its renderables so a later frame can keep it.
    void SetStaticPart(const std::vector<CPVertexRange>& pieces, bool whole);
    // Whether the ring still holds the static part last written as this
    // frame's renderables would write it: the same ones in the same order,
    // each unchanged since that filling.
    bool CanKeepStaticPart(const CPIVertexBuffer& ring) const;
    void SetDynamicList(std::vector<CPRefPtr<CPRenderable>> list) { dynamic_ = std::move(list); }
    void SetFilled() { filled_ = true; }

    bool IsFilled() const { return filled_; }
    int32_t GetVertexCount() const { return vertexCount_; }
    int32_t GetIndexCount() const { return indexCount_; }
    // Where the static part was last written, one draw a piece; the write
    // pointers are stale.
    const std::vector<CPVertexRange>& GetPieces() const { return pieces_; }
    const std::vector<CPRefPtr<CPRenderable>>& GetObjects() const { return objects_; }
    const std::vector<CPRefPtr<CPRenderable>>& GetDynamicList() const { return dynamic_; }

private:
    std::vector<CPVertexRange> pieces_;
    int32_t writtenVertices_ = 0;
    int32_t writtenIndices_ = 0;
    // The renderables of that static part, in order, only compared; none
    // when it cannot be kept.
    std::vector<const CPRenderable*> writtenObjects_;
    uint32_t filling_ = 0;
    int32_t indexCount_ = 0;
    int32_t vertexCount_ = 0;
    int32_t batchCount_ = 0;
    bool filled_ = false;
    bool listed_ = false;
    std::vector<CPRefPtr<CPRenderable>> dynamic_;
    std::vector<CPRefPtr<CPRenderable>> objects_;
};
