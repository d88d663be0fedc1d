/*
 * Sorts the renderables of the object trees submitted in a frame into one CPIVBlock per material,
 * kept in blocks_ across frames and listed once a frame in frame_ in order of first submission. A
 * frame runs DrawObject or Build for each submission, then BeginFrame hands each block with
 * geometry to its material and queues the material, Upload writes the blocks not yet filled into
 * the shared ring, and EndFrame clears the frame's lists. CollectObject, between LockBuffer and
 * UnlockBuffer, writes static meshes straight into the ring instead. Lights found in a tree go to
 * the renderer's frame lights, not into a block.
 */
#include "Render/PRenderBlock.h"

#include "Render/PRender.h"
#include "scene/PLight.h"

bool CPRenderBlock::Create(bool staticLock, int32_t ringSize, int32_t vertexCapacity, int32_t indexCapacity) {
    ringSize_ = ringSize;
    // The ring is made before its buffers; when they fail it is dropped again, so Upload,
    // LockBuffer and CollectObject all see no ring and do nothing.
    buffer_ = new CPIVertexBuffer(ringSize);
    if (!buffer_->Create(staticLock, vertexCapacity, indexCapacity)) {
        buffer_ = nullptr;
        return false;
    }
    staticLock_ = staticLock;
    return true;
}

void CPRenderBlock::DrawObject(const CPRefPtr<CPGameObject>& object) {
    // A static-locked manager skips a non-static object together with its whole subtree; an
    // invisible object is skipped by AddToBlock and its children are not walked.
    if (staticLock_ && !object->IsStatic()) {
        return;
    }
    AddToBlock(*object);
    if (object->IsVisible()) {
        for (const CPRefPtr<CPGameObject>& child : object->GetChildren()) {
            DrawObject(child);
        }
    }
}

void CPRenderBlock::AddToBlock(CPGameObject& object) {
    if (!object.IsVisible() || !object.GetRenderable()) {
        return;
    }
    switch (object.GetKind()) {
        case CPGameObject::KindMesh:
        case CPGameObject::KindAnimatedMesh:
        case CPGameObject::KindSprite:
            Build(object.GetRenderable());
            break;
        case CPGameObject::KindLight:
            // A light object adds nothing to a block: its light is listed with the renderer, which
            // drops it once 30 light the frame.
            if (const auto* light = dynamic_cast<const CPLight*>(object.GetRenderable().Get())) {
                if (CPRender* render = GetRender()) {
                    render->AddFrameLight(light->GetLight());
                }
            }
            break;
        default:
            break;
    }
}

void CPRenderBlock::Build(const CPRefPtr<CPRenderable>& renderable) {
    const CPRefPtr<CPMaterial> material = renderable->GetMaterial();
    if (!material) {
        return;
    }
    // operator[] makes an empty entry on a material's first use; the block made for it is reused
    // every later frame.
    CPRefPtr<CPIVBlock>& block = blocks_[material.Get()];
    if (!block) {
        block = new CPIVBlock;
    }
    // The listed flag keeps one frame_ entry per material per frame: three meshes sharing a
    // material give one entry and three Adds. EndFrame's ClearFrame clears the flag.
    if (!block->IsListed()) {
        block->SetListed();
        frame_.emplace_back(material, block.Get());
    }
    block->Add(renderable);
}

void CPRenderBlock::CollectObject(CPGameObject& object) {
    if (!object.IsVisible()) {
        return;
    }
    if (buffer_ && object.GetKind() == CPGameObject::KindMesh && object.IsStatic() && object.GetRenderable()) {
        buffer_->AddStatic(*object.GetRenderable());
    }
    for (const CPRefPtr<CPGameObject>& child : object.GetChildren()) {
        CollectObject(*child);
    }
    // Levels of detail are walked as well as children, so a static mesh used only as a level of
    // detail is still written.
    for (const CPRefPtr<CPGameObject>& lod : object.GetLevelsOfDetail()) {
        CollectObject(*lod);
    }
}

bool CPRenderBlock::LockBuffer() { return buffer_ && buffer_->Lock(0, 0, true, -1); }

void CPRenderBlock::UnlockBuffer() {
    if (buffer_) {
        buffer_->Unlock();
    }
}

void CPRenderBlock::BeginFrame() {
    CPRender* render = GetRender();
    if (render == nullptr) {
        return;
    }
    // The manager registers itself with the renderer each frame, whether or not any block is
    // queued.
    render->AddPendingBlock(this);
    for (const auto& [material, block] : frame_) {
        // A block without geometry is never handed over, and a material is queued only when it
        // accepts the block.
        if (block->HasGeometry() && material->AddBlock(block)) {
            render->QueueMaterial(*material);
        }
    }
}

void CPRenderBlock::Upload() {
    // uploadNeeded_ is set again only by EndFrame and a lost device, so at most one upload happens
    // between two EndFrames.
    if (!uploadNeeded_ || !buffer_) {
        return;
    }
    PlanWrites();
    // The slot is locked for the static parts written this frame and no
    // more, so the upload costs what changed; a frame that changed nothing
    // locks nothing. Nothing is written through a lock that failed; the
    // next frame tries again.
    if (writeVertices_ > 0 && !buffer_->Lock(writeVertices_, writeIndices_, !staticLock_, writeSlot_)) {
        return;
    }
    for (size_t i = 0; i < frame_.size(); ++i) {
        CPIVBlock& block = *frame_[i].second;
        if (block.IsFilled()) {
            continue;
        }
        if (kept_[i]) {
            buffer_->KeepObject(block);
        } else {
            buffer_->AddObject(block);
        }
    }
    buffer_->Unlock();
    uploadNeeded_ = false;
}

// Example: ring of 4, block A still held in slot 1 and block B new with 100 vertices. A is kept,
// slot 1 is marked, and 100 vertices are planned; with slot 1 current, FreeSlot gives slot 2.
void CPRenderBlock::PlanWrites() {
    kept_.assign(frame_.size(), false);
    keptSlots_.assign(static_cast<size_t>(buffer_->GetRingSize()), false);
    writeVertices_ = 0;
    writeIndices_ = 0;
    for (size_t i = 0; i < frame_.size(); ++i) {
        const CPIVBlock& block = *frame_[i].second;
        if (block.IsFilled()) {
            continue;
        }
        if (block.CanKeepStaticPart(*buffer_)) {
            kept_[i] = true;
            for (const CPVertexRange& piece : block.GetPieces()) {
                keptSlots_[static_cast<size_t>(piece.slot)] = true;
            }
        } else {
            writeVertices_ += block.GetVertexCount();
            writeIndices_ += block.GetIndexCount();
        }
    }
    writeSlot_ = writeVertices_ > 0 ? FreeSlot() : -1;
    // A write that spills into further slots, or finds every slot holding a
    // kept part, would lose kept parts: the frame then writes them all
    // again into the current slot.
    const bool fits = writeVertices_ <= buffer_->GetVertexCapacity() && writeIndices_ <= buffer_->GetIndexCapacity();
    // Continuing the example, if B's 100 vertices exceed the capacity, A is unkept and its counts
    // are added, so both are written and writeSlot_ becomes -1.
    if (writeVertices_ > 0 && (writeSlot_ < 0 || !fits)) {
        for (size_t i = 0; i < frame_.size(); ++i) {
            if (kept_[i]) {
                kept_[i] = false;
                writeVertices_ += frame_[i].second->GetVertexCount();
                writeIndices_ += frame_[i].second->GetIndexCount();
            }
        }
        writeSlot_ = -1;
    }
}

int32_t CPRenderBlock::FreeSlot() const {
    const int32_t ring = buffer_->GetRingSize();
    for (int32_t step = 0; step < ring; ++step) {
        // With a ring of 4 and current slot 3, the slots are tried in the order 3, 0, 1, 2.
        const int32_t slot = (buffer_->GetCurrentSlot() + step) % ring;
        if (!keptSlots_[static_cast<size_t>(slot)]) {
            return slot;
        }
    }
    return -1;
}

void CPRenderBlock::EndFrame() {
    for (const auto& [material, block] : frame_) {
        // Also when the frame did not draw the material, so its list of this
        // frame's blocks never grows or outlives the frame.
        material->ClearBlocks();
        block->ClearFrame();
    }
    frame_.clear();
    uploadNeeded_ = true;
    if (buffer_) {
        buffer_->ClearFill();
    }
}

void CPRenderBlock::ClearBlockTable() {
    EndFrame();
    // Swapping with empty containers releases their storage, which clear alone keeps.
    decltype(blocks_)().swap(blocks_);
    decltype(frame_)().swap(frame_);
    decltype(kept_)().swap(kept_);
}

CPIVBlock* CPRenderBlock::FindBlock(const CPMaterial* material) const {
    const auto it = blocks_.find(material);
    return it != blocks_.end() ? it->second.Get() : nullptr;
}
