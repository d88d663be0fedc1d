#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Render/PDeviceResource.h"
#include "Render/PVertex.h"
#include "core/PRefObject.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Unknown.h"
#include "platform/gfx/VertexBuffer.h"

// A run of vertices and indices handed out of the locked slot: where to
// write them, where and how many they are in the slot, the slot's buffers to
// draw them from, and which slot and which of its locks wrote them.
struct CPVertexRange {
    CPVertex* vertices = nullptr;
    uint16_t* indices = nullptr;
    int32_t firstVertex = 0;
    int32_t firstIndex = 0;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    plat::gfx::VertexBuffer* vertexBuffer = nullptr;
    plat::gfx::IndexBuffer* indexBuffer = nullptr;
    int32_t slot = -1;
    uint32_t slotLock = 0;
};

// A ring of dynamic vertex and index buffer pairs into which each frame's
// batched geometry is copied, one slot per upload, so the device can still
// draw from the slot written before while the next one is filled.
class CPIVBlock;
class CPRenderable;

class CPIVertexBuffer : public CPRefObject, public CPDeviceResource {
public:
    static constexpr int32_t kDefaultVertexCapacity = 65536;
    static constexpr int32_t kDefaultIndexCapacity = 262144;

    explicit CPIVertexBuffer(int32_t ringSize);
    ~CPIVertexBuffer() override;

    int32_t GetObjectSize() const override { return sizeof(CPIVertexBuffer); }
    const char* GetTypeName() const override { return "CPIVertexBuffer"; }

    // Creates every slot's buffers; capacities of 0 take the defaults. False
    // when any buffer could not be made, or the ring exists already.
    bool Create(bool isStatic, int32_t vertexCapacity, int32_t indexCapacity);
    // Locks the current slot (or the given one) from its start; counts of 0
    // lock it whole, larger ones are cut to the slot. Only the locked part
    // is handed out and uploaded. False when already locked or a lock fails.
    bool Lock(int32_t vertexCount, int32_t indexCount, bool lockVertices, int32_t slot = -1);
    // Unlocks what Lock locked and moves to the next slot. Slots the lock
    // added to the ring are said in one log line here, once an upload.
    void Unlock();
    // Hands out room for the given counts in the locked part of the slot;
    // when it has no room left it moves on to the next slot, locked whole
    // and discarded, or to a new slot when every slot was written since the
    // Lock (their geometry is not drawn yet). False, with nothing handed out, when the counts exceed a
    // whole slot or no slot can be locked.
    bool Reserve(int32_t vertexCount, int32_t indexCount, CPVertexRange& range);
    // Fills a block of the frame: its static part into the locked slot, its
    // batch objects grouped by mesh buffer. False for a block without
    // geometry. A static part that does not fit what is left of the slot
    // goes to the next one; one larger than a whole slot is split between
    // its renderables over as many slots as it takes, so 16-bit indices
    // reach every vertex of each piece. A single renderable larger than a
    // slot is split between its quads when it is made of them, else dropped
    // with a log line.
    bool AddObject(CPIVBlock& block);
    // Fills a block of the frame whose static part the ring still holds:
    // only its batch objects are grouped again.
    void KeepObject(CPIVBlock& block) const;
    // Whether what the range's lock wrote is still in its slot: no lock of
    // that slot, and no loss of the device, since.
    bool Holds(const CPVertexRange& range) const;
    // Writes a renderable's geometry once, remembering where it starts.
    bool AddStatic(CPRenderable& renderable);
    // Forgets what this frame wrote into the locked slot.
    void ClearFill();

    void OnLostDevice() override;
    void OnResetDevice() override;

    bool IsLocked() const { return locked_; }
    int32_t GetRingSize() const { return static_cast<int32_t>(vertexBuffers_.size()); }
    int32_t GetCurrentSlot() const { return current_; }
    int32_t GetVertexFill() const { return vertexFill_; }
    int32_t GetIndexFill() const { return indexFill_; }
    int32_t GetVertexCapacity() const { return vertexCapacity_; }
    int32_t GetIndexCapacity() const { return indexCapacity_; }
    plat::gfx::VertexBuffer* GetVertexBuffer(int32_t slot) const { return vertexBuffers_[slot].get(); }
    plat::gfx::IndexBuffer* GetIndexBuffer(int32_t slot) const { return indexBuffers_[slot].get(); }

private:
    bool Fits(int32_t vertexCount, int32_t indexCount) const;
    bool MakeBuffers(plat::gfx::Device& device, plat::gfx::Owned<plat::gfx::VertexBuffer>& vertexBuffer,
                     plat::gfx::Owned<plat::gfx::IndexBuffer>& indexBuffer);
    // Adds a slot after the last and makes it the current one.
    bool Grow();
    void UnlockSlot();
    bool LockNextSlot();
    void ReleaseBuffers();

    void FillStaticPart(CPIVBlock& block);
    // Moves to the next slot when a static part of these counts does not fit
    // what is left of this one but fits a whole slot.
    void MakeRoomForStaticPart(int32_t vertexCount, int32_t indexCount);
    // Writes the renderable at the fill position, on the static part's last
    // piece or a new one; false when it could not be written.
    bool WriteStaticRenderable(CPRenderable& renderable);
    // Writes a renderable of quads larger than a slot in runs of quads, each
    // run a piece of its own with its indices moved to its place.
    bool WriteQuadsInPieces(CPRenderable& renderable);
    // Adds the range to the static part being filled: to its last piece
    // when it follows it in the same lock of a slot, else as a new piece.
    void AddPiece(const CPVertexRange& range);
    void GroupBatchObjects(CPIVBlock& block) const;

    std::unordered_map<const CPRenderable*, int32_t> statics_;
    // The pieces of the static part being filled, kept so filling a frame
    // allocates nothing once they have grown.
    std::vector<CPVertexRange> pieces_;
    // A renderable of quads larger than a slot, written whole before it is
    // cut into runs; kept so its storage is reused.
    std::vector<CPVertex> quadVertices_;
    std::vector<uint16_t> quadIndices_;
    // Per slot: how many times it was locked or remade, each time losing
    // what it held.
    std::vector<uint32_t> slotLocks_;
    std::vector<plat::gfx::Owned<plat::gfx::VertexBuffer>> vertexBuffers_;
    std::vector<plat::gfx::Owned<plat::gfx::IndexBuffer>> indexBuffers_;
    int32_t current_ = 0;
    bool static_ = false;
    bool locked_ = false;
    bool verticesLocked_ = false;
    int32_t indexCapacity_ = kDefaultIndexCapacity;
    int32_t vertexCapacity_ = kDefaultVertexCapacity;
    CPVertex* vertexWrite_ = nullptr;
    uint16_t* indexWrite_ = nullptr;
    int32_t indexFill_ = 0;
    int32_t vertexFill_ = 0;
    int32_t vertexRoom_ = 0;
    // Slots written since the last Lock from outside, that one included.
    int32_t slotsWritten_ = 0;
    // The ring grew since the last Lock from outside.
    bool grew_ = false;
    int32_t indexRoom_ = 0;
};
