#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Render/PDeviceResource.h"
#include "Render/PIVBlock.h"
#include "Render/PIVertexBuffer.h"
#include "Render/PMaterial.h"
#include "scene/PGameObject.h"

// The block manager: sorts the drawable parts of the object trees submitted
// in a frame into one block per material, hands the blocks to their
// materials and uploads their geometry into the shared ring once a frame.
class CPRenderBlock : public CPRefObject, public CPDeviceResource {
public:
    CPRenderBlock() = default;

    int32_t GetObjectSize() const override { return sizeof(CPRenderBlock); }
    const char* GetTypeName() const override { return "CPRenderBlock"; }

    void OnLostDevice() override { uploadNeeded_ = true; }
    void OnResetDevice() override {}

    // Makes the shared ring; capacities of 0 take the defaults. False, with
    // no ring kept, when its buffers cannot be made.
    bool Create(bool staticLock, int32_t ringSize, int32_t vertexCapacity, int32_t indexCapacity);

    // Submits an object tree for this frame.
    void DrawObject(const CPRefPtr<CPGameObject>& object);
    void AddToBlock(CPGameObject& object);
    // Files one renderable directly, as a mesh object's.
    void Build(const CPRefPtr<CPRenderable>& renderable);
    // Writes the static geometry of a tree into the locked shared buffer.
    void CollectObject(CPGameObject& object);
    bool LockBuffer();
    void UnlockBuffer();

    void BeginFrame();
    void Upload();
    void EndFrame();
    // Forgets every block made so far, after ending the frame, so no
    // material keeps one of them; the storage of the table and of the frame
    // lists, grown for the level that filled them, goes too.
    void ClearBlockTable();

    CPIVertexBuffer* GetBuffer() const { return buffer_.Get(); }
    // The block of the material, if it ever had one.
    CPIVBlock* FindBlock(const CPMaterial* material) const;

private:
    // Sorts the frame's unfilled blocks into those whose static part the
    // ring still holds and those to write, and picks the slot to write.
    void PlanWrites();
    // The first slot from the current one on that holds no kept part; -1
    // when every slot does.
    int32_t FreeSlot() const;

    CPRefPtr<CPIVertexBuffer> buffer_;
    // This frame's blocks in order of first submission, with their materials.
    std::vector<std::pair<CPRefPtr<CPMaterial>, CPIVBlock*>> frame_;
    std::unordered_map<const CPMaterial*, CPRefPtr<CPIVBlock>> blocks_;
    // The upload's plan: per frame entry whether its block keeps its static
    // part, per ring slot whether a kept part is in it, what is written
    // and where (-1: the current slot).
    std::vector<bool> kept_;
    std::vector<bool> keptSlots_;
    int32_t writeVertices_ = 0;
    int32_t writeIndices_ = 0;
    int32_t writeSlot_ = -1;
    bool uploadNeeded_ = true;
    int32_t ringSize_ = 0;
    bool staticLock_ = false;
};
