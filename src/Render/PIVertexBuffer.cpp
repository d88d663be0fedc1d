/*
 * Manages a ring of vertex and index buffer pairs that a frame's geometry is copied into. Lock
 * opens a slot, Reserve hands out consecutive ranges from it and moves on to the next slot, or
 * adds one through Grow, when the room runs out, and Unlock closes the slot and advances.
 * AddObject writes a block's static part in pieces and groups its batch objects, while KeepObject
 * only regroups once Holds confirms the slot still has the earlier write. Each slot's lock
 * counter, bumped on every lock and on buffer release, ties a stored range to the write it came
 * from.
 */
#include "Render/PIVertexBuffer.h"

#include <algorithm>
#include <memory>

#include "Render/PIVBlock.h"
#include "Render/RenderDevice.h"
#include "core/PLog.h"
#include "platform/gfx/Device.h"

using namespace plat;
using namespace plat::gfx;

namespace {

constexpr const char* kSource = "Render/PIVertexBuffer";

// Unlocks a buffer its holder locked.
struct UnlockBuffer {
    void operator()(Buffer* buffer) const { buffer->Unlock(); }
};

// Room for one element more, so the push that follows cannot fail.
template <class T>
void MakeRoomForOne(std::vector<T>& items) {
    // An empty vector gets room for one, a full one doubles.
    if (items.size() == items.capacity()) {
        items.reserve(std::max<size_t>(1, items.size() * 2));
    }
}

}  // namespace

// Slots exist from here with no buffers; Create fills them.
CPIVertexBuffer::CPIVertexBuffer(int32_t ringSize)
    : slotLocks_(ringSize), vertexBuffers_(ringSize), indexBuffers_(ringSize) {}

CPIVertexBuffer::~CPIVertexBuffer() {
    // Unlock reaches the buffers through their slots, so it has to run before they are released.
    Unlock();
    ReleaseBuffers();
}

bool CPIVertexBuffer::Create(bool isStatic, int32_t vertexCapacity, int32_t indexCapacity) {
    // Slot 0 having a buffer means the ring is already created; a ring of zero slots has nothing
    // to create.
    if (vertexBuffers_.empty() || vertexBuffers_[0] || indexBuffers_[0]) {
        return false;
    }
    current_ = 0;
    vertexCapacity_ = vertexCapacity > 0 ? vertexCapacity : kDefaultVertexCapacity;
    indexCapacity_ = indexCapacity > 0 ? indexCapacity : kDefaultIndexCapacity;
    static_ = isStatic;
    vertexFill_ = 0;
    indexFill_ = 0;
    Device* device = GetRenderDevice();
    if (device == nullptr) {
        LogMessage(GetLogStream(), 0, "Vertex buffer ring not created: no device");
        return false;
    }
    bool created = true;
    // Every slot is attempted even after a failure, since MakeBuffers runs before the && reads
    // created.
    for (size_t slot = 0; slot < vertexBuffers_.size(); ++slot) {
        created = MakeBuffers(*device, vertexBuffers_[slot], indexBuffers_[slot]) && created;
    }
    return created;
}

bool CPIVertexBuffer::MakeBuffers(Device& device, Owned<VertexBuffer>& vertexBuffer, Owned<IndexBuffer>& indexBuffer) {
    // Static rings get plain write-only buffers; others are dynamic so Lock can discard them.
    const DWORD usage = D3DUSAGE_WRITEONLY | (static_ ? 0 : D3DUSAGE_DYNAMIC);
    bool created = true;
    VertexBuffer* vertices = nullptr;
    HRESULT status = device.CreateVertexBuffer(vertexCapacity_ * sizeof(CPVertex), usage | D3DUSAGE_DONOTCLIP,
                                               kVertexFvf, D3DPOOL_DEFAULT, &vertices, nullptr);
    if (Failed(status)) {
        LogDXError(kSource, 94, status);
        created = false;
    }
    // Reset even on failure, so a failed slot holds null rather than an old buffer.
    vertexBuffer.reset(vertices);
    IndexBuffer* indices = nullptr;
    status = device.CreateIndexBuffer(indexCapacity_ * sizeof(uint16_t), usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                      &indices, nullptr);
    if (Failed(status)) {
        LogDXError(kSource, 105, status);
        created = false;
    }
    indexBuffer.reset(indices);
    return created;
}

// The new slot's buffers are made, and room for it taken, before the ring
// holds it: a slot whose making fails or is refused leaves the ring as it
// was.
bool CPIVertexBuffer::Grow() {
    Device* device = GetRenderDevice();
    if (device == nullptr) {
        return false;
    }
    Owned<VertexBuffer> vertices;
    Owned<IndexBuffer> indices;
    if (!MakeBuffers(*device, vertices, indices)) {
        return false;
    }
    // Room in all three vectors is taken before any push, so they never end up of different
    // lengths.
    MakeRoomForOne(slotLocks_);
    MakeRoomForOne(vertexBuffers_);
    MakeRoomForOne(indexBuffers_);
    slotLocks_.push_back(0);
    vertexBuffers_.push_back(std::move(vertices));
    indexBuffers_.push_back(std::move(indices));
    // The new slot is the last one, and the next Lock without a slot argument uses it.
    current_ = GetRingSize() - 1;
    grew_ = true;
    return true;
}

bool CPIVertexBuffer::Lock(int32_t vertexCount, int32_t indexCount, bool lockVertices, int32_t slot) {
    if (locked_) {
        return false;
    }
    // An out-of-range slot, including the default -1, leaves the current one.
    if (slot >= 0 && slot < GetRingSize()) {
        current_ = slot;
    }
    // Written from its start, so nothing written before survives.
    if (!slotLocks_.empty()) {
        // The bumped counter makes Holds refuse every range stored from earlier locks of this
        // slot.
        ++slotLocks_[current_];
    }
    const DWORD flags = D3DLOCK_NOSYSLOCK | (static_ ? 0 : D3DLOCK_DISCARD);
    vertexFill_ = 0;
    indexFill_ = 0;
    // Only what is locked is uploaded at the unlock.
    vertexRoom_ = vertexCount > 0 ? std::min(vertexCount, vertexCapacity_) : vertexCapacity_;
    indexRoom_ = indexCount > 0 ? std::min(indexCount, indexCapacity_) : indexCapacity_;
    VertexBuffer* vertexBuffer = vertexBuffers_.empty() ? nullptr : vertexBuffers_[current_].get();
    IndexBuffer* indexBuffer = indexBuffers_.empty() ? nullptr : indexBuffers_[current_].get();
    // A slot whose buffers were never made is reported like a failed lock.
    void* vertices = nullptr;
    // The vertices stay locked only once the indices are: a failure or a
    // refusal in between unlocks them again.
    std::unique_ptr<VertexBuffer, UnlockBuffer> vertexLock;
    if (lockVertices) {
        const HRESULT status = vertexBuffer != nullptr
                                   ? vertexBuffer->Lock(0, vertexRoom_ * sizeof(CPVertex), &vertices, flags)
                                   : D3DERR_INVALIDCALL;
        if (Failed(status)) {
            LogDXError(kSource, 167, status);
            return false;
        }
        // The guard unlocks the vertex buffer on each early return below.
        vertexLock.reset(vertexBuffer);
    }
    void* indices = nullptr;
    const HRESULT status =
        indexBuffer != nullptr ? indexBuffer->Lock(0, indexRoom_ * sizeof(uint16_t), &indices, flags) : D3DERR_INVALIDCALL;
    if (Failed(status)) {
        LogDXError(kSource, 190, status);
        return false;
    }
    vertexLock.release();
    vertexWrite_ = static_cast<CPVertex*>(vertices);
    indexWrite_ = static_cast<uint16_t*>(indices);
    verticesLocked_ = lockVertices;
    // A lock from outside starts the count that LockNextSlot compares against the ring size.
    slotsWritten_ = 1;
    locked_ = true;
    return true;
}

void CPIVertexBuffer::Unlock() {
    UnlockSlot();
    if (grew_) {
        grew_ = false;
        LogMessage(GetLogStream(), 0, "Vertex buffer ring grown to %d slots for this frame's geometry", GetRingSize());
    }
}

void CPIVertexBuffer::UnlockSlot() {
    if (!locked_) {
        return;
    }
    // Indices are always locked once locked_ is set; vertices only when Lock was asked for them.
    indexBuffers_[current_]->Unlock();
    if (verticesLocked_) {
        vertexBuffers_[current_]->Unlock();
    }
    // Advancing here makes the next plain Lock take the slot after the one just written.
    current_ = (current_ + 1) % GetRingSize();
    locked_ = false;
    verticesLocked_ = false;
    vertexWrite_ = nullptr;
    indexWrite_ = nullptr;
}

bool CPIVertexBuffer::Fits(int32_t vertexCount, int32_t indexCount) const {
    // Room is measured against the locked part, not the slot's capacity.
    return vertexCount <= vertexRoom_ - vertexFill_ && indexCount <= indexRoom_ - indexFill_;
}

bool CPIVertexBuffer::Reserve(int32_t vertexCount, int32_t indexCount, CPVertexRange& range) {
    // Vertices can only be handed out when the vertex buffer was locked; an index-only reservation
    // works without it.
    if (!locked_ || vertexCount < 0 || indexCount < 0 || (vertexCount > 0 && !verticesLocked_)) {
        return false;
    }
    // A run larger than a whole slot would never fit, so it is refused instead of moving through
    // slots.
    if (vertexCount > vertexCapacity_ || indexCount > indexCapacity_) {
        LogMessage(GetLogStream(), 0, "Geometry of %d vertices and %d indices does not fit a buffer slot",
                   vertexCount, indexCount);
        return false;
    }
    // When the rest of this slot is too small, the whole next slot is locked and the fill starts
    // again at zero.
    if (!Fits(vertexCount, indexCount) && !LockNextSlot()) {
        return false;
    }
    range.vertices = vertexWrite_ + vertexFill_;
    range.indices = indexWrite_ + indexFill_;
    range.firstVertex = vertexFill_;
    range.firstIndex = indexFill_;
    range.vertexCount = vertexCount;
    range.indexCount = indexCount;
    range.vertexBuffer = vertexBuffers_[current_].get();
    range.indexBuffer = indexBuffers_[current_].get();
    // Slot and lock count let Holds later tell whether this write is still there.
    range.slot = current_;
    range.slotLock = slotLocks_[current_];
    vertexFill_ += vertexCount;
    indexFill_ += indexCount;
    return true;
}

bool CPIVertexBuffer::LockNextSlot() {
    // Both are read before UnlockSlot and Lock, since UnlockSlot clears verticesLocked_ and Lock
    // sets slotsWritten_ back to 1.
    const bool withVertices = verticesLocked_;
    const int32_t slotsWritten = slotsWritten_;
    UnlockSlot();
    // Every slot holds geometry of this upload that is not drawn yet: the
    // ring grows rather than write over it.
    if (slotsWritten >= GetRingSize() && !Grow()) {
        return false;
    }
    // The new slot is locked whole, with vertices only when the previous one had them.
    if (!Lock(0, 0, withVertices)) {
        return false;
    }
    slotsWritten_ = slotsWritten + 1;
    return true;
}

bool CPIVertexBuffer::AddObject(CPIVBlock& block) {
    // A block with neither static vertices nor any objects is left unfilled.
    if (block.GetVertexCount() == 0 && block.GetObjects().empty()) {
        return false;
    }
    FillStaticPart(block);
    GroupBatchObjects(block);
    block.SetFilled();
    return true;
}

void CPIVertexBuffer::KeepObject(CPIVBlock& block) const {
    // The static part and its pieces stay as recorded; only the dynamic list is rebuilt.
    GroupBatchObjects(block);
    block.SetFilled();
}

bool CPIVertexBuffer::Holds(const CPVertexRange& range) const {
    // A matching lock count shows the slot was neither relocked nor released since; the null check
    // covers a slot whose buffers could not be made.
    return range.slot >= 0 && range.slot < GetRingSize() && slotLocks_[range.slot] == range.slotLock &&
           vertexBuffers_[range.slot] != nullptr;
}

void CPIVertexBuffer::FillStaticPart(CPIVBlock& block) {
    // The shared piece list is reused here and copied into the block by SetStaticPart.
    pieces_.clear();
    int32_t verticesLeft = block.GetVertexCount();
    int32_t indicesLeft = block.GetIndexCount();
    // An empty static part records no pieces and, not being whole, marks no renderables.
    if (verticesLeft == 0) {
        block.SetStaticPart(pieces_, false);
        return;
    }
    // With 60000 of 65536 vertices used, a 10000-vertex part moves to the next slot; a
    // 100000-vertex part stays and is split per renderable by Reserve.
    MakeRoomForStaticPart(verticesLeft, indicesLeft);
    bool whole = true;
    for (const CPRefPtr<CPRenderable>& renderable : block.GetObjects()) {
        if (renderable->GetBatchFlag()) {
            continue;
        }
        const int32_t vertexCount = renderable->GetVertexCount();
        const int32_t indexCount = renderable->GetIndexCount();
        // Counts that grew since the submission would write past what the
        // upload locked, over slots that hold kept parts.
        if (vertexCount > verticesLeft || indexCount > indicesLeft) {
            LogMessage(GetLogStream(), 0, "Renderable grew after its submission; not drawn this frame");
            whole = false;
            continue;
        }
        verticesLeft -= vertexCount;
        indicesLeft -= indexCount;
        // Each renderable is written even after an earlier failure; whole turns false if any write
        // fails.
        whole = WriteStaticRenderable(*renderable) && whole;
    }
    block.SetStaticPart(pieces_, whole);
}

// A part that one slot holds is drawn in one piece rather than split.
void CPIVertexBuffer::MakeRoomForStaticPart(int32_t vertexCount, int32_t indexCount) {
    if (locked_ && !Fits(vertexCount, indexCount) && vertexCount <= vertexCapacity_ &&
        indexCount <= indexCapacity_) {
        LockNextSlot();
    }
}

bool CPIVertexBuffer::WriteStaticRenderable(CPRenderable& renderable) {
    // Only a renderable of quads can be cut; any other renderable larger than a slot fails Reserve
    // and is dropped with its log line.
    if (renderable.GetVertexCount() > vertexCapacity_ && renderable.IsMadeOfQuads()) {
        return WriteQuadsInPieces(renderable);
    }
    CPVertexRange range;
    if (!Reserve(renderable.GetVertexCount(), renderable.GetIndexCount(), range)) {
        return false;
    }
    renderable.FillVertices(range.vertices, range.indices, static_cast<uint16_t>(range.firstVertex), 0);
    AddPiece(range);
    return true;
}

bool CPIVertexBuffer::WriteQuadsInPieces(CPRenderable& renderable) {
    // Vertices past the last whole quad are left out.
    const int32_t quads = renderable.GetVertexCount() / 4;
    quadVertices_.resize(static_cast<size_t>(quads) * 4);
    quadIndices_.resize(static_cast<size_t>(quads) * 6);
    // Indices past 65,535 wrap; within a run they come apart again, since
    // a run's vertices span less than that.
    renderable.FillVertices(quadVertices_.data(), quadIndices_.data(), 0, 0);
    // With the default capacities, min(16384, 43690) gives runs of 16384 quads.
    const int32_t perRun = std::min(vertexCapacity_ / 4, indexCapacity_ / 6);
    for (int32_t first = 0; first < quads; first += perRun) {
        const int32_t count = std::min(perRun, quads - first);
        CPVertexRange range;
        if (!Reserve(count * 4, count * 6, range)) {
            return false;
        }
        std::copy_n(quadVertices_.begin() + first * 4, count * 4, range.vertices);
        // The shift works modulo 65536: in the run starting at quad 16384, vertex 65536 was
        // written as index 0, and adding firstVertex - 65536 turns it into firstVertex.
        const auto shift = static_cast<uint16_t>(range.firstVertex - first * 4);
        const uint16_t* const from = quadIndices_.data() + static_cast<size_t>(first) * 6;
        for (int32_t i = 0; i < count * 6; ++i) {
            range.indices[i] = static_cast<uint16_t>(from[i] + shift);
        }
        AddPiece(range);
    }
    return true;
}

void CPIVertexBuffer::AddPiece(const CPVertexRange& range) {
    // An empty range has nothing to draw, so no piece is made for it.
    if (range.vertexCount == 0 && range.indexCount == 0) {
        return;
    }
    // Ranges of one lock of a slot follow each other.
    CPVertexRange* last = pieces_.empty() ? nullptr : &pieces_.back();
    // Merging relies on Reserve handing out consecutive runs within one lock, so the grown piece
    // stays contiguous.
    if (last != nullptr && last->slot == range.slot && last->slotLock == range.slotLock) {
        last->vertexCount += range.vertexCount;
        last->indexCount += range.indexCount;
    } else {
        pieces_.push_back(range);
    }
}

void CPIVertexBuffer::GroupBatchObjects(CPIVBlock& block) const {
    if (!block.HasBatchObjects()) {
        // The list from the previous filling is replaced by an empty one.
        block.SetDynamicList({});
        return;
    }
    std::vector<std::vector<CPRefPtr<CPRenderable>>> groups;
    std::unordered_map<const MeshBufferRecord*, size_t> groupOf;
    for (const CPRefPtr<CPRenderable>& renderable : block.GetObjects()) {
        if (!renderable->GetBatchFlag()) {
            continue;
        }
        // A group is opened at a mesh buffer's first appearance, keeping submission order inside
        // it: A(m1), B(m2), C(m1) become A, C, B.
        const auto [it, added] = groupOf.emplace(renderable->GetMeshBuffer(), groups.size());
        if (added) {
            groups.emplace_back();
        }
        groups[it->second].push_back(renderable);
    }
    std::vector<CPRefPtr<CPRenderable>> dynamic;
    for (auto& group : groups) {
        dynamic.insert(dynamic.end(), group.begin(), group.end());
    }
    block.SetDynamicList(std::move(dynamic));
}

bool CPIVertexBuffer::AddStatic(CPRenderable& renderable) {
    const int32_t vertexCount = renderable.GetVertexCount();
    // A renderable already written, or one without vertices, is refused.
    if (vertexCount <= 0 || statics_.count(&renderable) != 0) {
        return false;
    }
    CPVertexRange range;
    if (!Reserve(vertexCount, renderable.GetIndexCount(), range)) {
        return false;
    }
    // Keyed by the renderable's address, holding the vertex where its geometry starts.
    statics_[&renderable] = range.firstVertex;
    renderable.FillVertices(range.vertices, range.indices, static_cast<uint16_t>(range.firstVertex), 1);
    return true;
}

void CPIVertexBuffer::ClearFill() {
    // The slot stays locked; the next Reserve writes from its start again.
    vertexFill_ = 0;
    indexFill_ = 0;
}

void CPIVertexBuffer::ReleaseBuffers() {
    // Bumping every counter makes Holds refuse every range stored before the release.
    for (uint32_t& locks : slotLocks_) {
        ++locks;
    }
    for (auto& buffer : vertexBuffers_) {
        buffer.reset();
    }
    for (auto& buffer : indexBuffers_) {
        buffer.reset();
    }
}

void CPIVertexBuffer::OnLostDevice() {
    // Same order as the destructor: the slots are unlocked while their buffers still exist.
    Unlock();
    ReleaseBuffers();
}

// Create accepts this because the release left slot 0 empty; the ring keeps any slots Grow added.
void CPIVertexBuffer::OnResetDevice() { Create(static_, vertexCapacity_, indexCapacity_); }
