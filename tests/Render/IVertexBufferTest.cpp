/*
 * Exercises the vertex ring, a set of slots that each hold a vertex buffer and an index buffer.
 * The ring is locked once per frame, hands out ranges through Reserve, moves on to the next slot
 * or grows a new one when the current slot is full, and uploads on Unlock. The tests cover default
 * capacities, the Lock, Reserve and Unlock order, refusals, allocation failures during a load,
 * device loss and device reset.
 */
#include <gtest/gtest.h>

#include "Render/PIVertexBuffer.h"
#include "RenderFixture.h"
#include "UploadRecorder.h"
#include "core/AssetLoad.h"
#include "platform/gfx/RecordingBackend.h"
#include "support/LogCapture.h"

namespace rendertest {
namespace {

using namespace plat;
using namespace plat::gfx;

class IVertexBufferTest : public RenderFixture {
protected:
    void SetUp() override { OpenDevice(true); }

    // A count of zero asks Create for the default capacity; a failed Create is reported through
    // EXPECT, but the ring is still returned.
    CPRefPtr<CPIVertexBuffer> MakeRing(int32_t slots, int32_t vertices = 0, int32_t indices = 0) {
        CPRefPtr<CPIVertexBuffer> ring(new CPIVertexBuffer(slots));
        EXPECT_TRUE(ring->Create(false, vertices, indices));
        return ring;
    }
};

TEST_F(IVertexBufferTest, DefaultCapacitiesGiveDynamicDefaultPoolSlots) {
    CPRefPtr<CPIVertexBuffer> ring = MakeRing(4);
    for (int32_t slot = 0; slot < 4; ++slot) {
        VertexBuffer* vertices = ring->GetVertexBuffer(slot);
        IndexBuffer* indices = ring->GetIndexBuffer(slot);
        ASSERT_NE(vertices, nullptr);
        ASSERT_NE(indices, nullptr);
        EXPECT_EQ(vertices->Size(), 3145728u);
        EXPECT_EQ(indices->Size(), 524288u);
        EXPECT_EQ(vertices->Usage(), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_DONOTCLIP);
        EXPECT_EQ(indices->Usage(), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
        EXPECT_EQ(vertices->Fvf(), 0x2D2u);
        EXPECT_EQ(vertices->GetPool(), D3DPOOL_DEFAULT);
    }
    // A second Create on a ring that is already built fails.
    EXPECT_FALSE(ring->Create(false, 0, 0));
}

TEST_F(IVertexBufferTest, LockAndUnlockStepThroughTheRing) {
    CPRefPtr<CPIVertexBuffer> ring = MakeRing(4, 16, 16);
    ASSERT_TRUE(ring->Lock(0, 0, true));
    // A ring cannot be locked twice, and the extra Unlock that follows has no effect.
    EXPECT_FALSE(ring->Lock(0, 0, true));
    ring->Unlock();
    ring->Unlock();
    // One Lock and Unlock pair moved the ring from slot 0 to slot 1; four more pairs on four slots
    // come back round to slot 1.
    EXPECT_EQ(ring->GetCurrentSlot(), 1);
    for (int cycle = 0; cycle < 4; ++cycle) {
        ASSERT_TRUE(ring->Lock(0, 0, true));
        ring->Unlock();
    }
    EXPECT_EQ(ring->GetCurrentSlot(), 1);
}

TEST_F(IVertexBufferTest, ReserveHandsOutRangesUntilFullThenMovesToTheNextSlotNeverBackToOneWritten) {
    CPRefPtr<CPIVertexBuffer> ring = MakeRing(2, 8, 12);
    ASSERT_TRUE(ring->Lock(0, 0, true));
    struct Step {
        int32_t vertices;
        int32_t indices;
        int32_t slot;
        int32_t firstVertex;
        int32_t firstIndex;
    };
    // Each slot holds 8 vertices and 12 indices. The first two steps use 6 vertices and all 12
    // indices, and 2 more vertices with no indices still fit at index 12. One more vertex finds no
    // room, so slot 1 is taken from its start, and 7 vertices with 11 indices then fill it
    // exactly. The last vertex fits nowhere, and slot 0 has been written since the lock, so the
    // ring adds slot 2.
    const Step steps[] = {
        {3, 6, 0, 0, 0},
        {3, 6, 0, 3, 6},
        {2, 0, 0, 6, 12},  // exactly fills the vertices
        {1, 1, 1, 0, 0},   // no room left: next slot, locked whole
        {7, 11, 1, 1, 1},
        {1, 0, 2, 0, 0},   // every slot written since the lock: a new one
    };
    for (const Step& step : steps) {
        CPVertexRange range;
        ASSERT_TRUE(ring->Reserve(step.vertices, step.indices, range));
        EXPECT_EQ(ring->GetCurrentSlot(), step.slot);
        EXPECT_EQ(range.firstVertex, step.firstVertex);
        EXPECT_EQ(range.firstIndex, step.firstIndex);
        EXPECT_EQ(range.vertexBuffer, ring->GetVertexBuffer(step.slot));
        EXPECT_EQ(range.indexBuffer, ring->GetIndexBuffer(step.slot));
        // The range points into the slot's mapped data at its first vertex.
        EXPECT_EQ(range.vertices, reinterpret_cast<const CPVertex*>(range.vertexBuffer->Data()) + step.firstVertex);
        range.vertices[step.vertices - 1].x = 5.0f;  // writable to its end
    }
    // Moving to another slot or growing a new one keeps the ring locked.
    EXPECT_TRUE(ring->IsLocked());
}

// An upload-recording device with a ring of two slots of 8 vertices and 12
// indices on it; uploads are watched from then on.
struct UploadRig : UploadDevice {
    // Watching starts after Create, so creating the buffers is not counted as an upload; started
    // stays false if the device or Create failed.
    UploadRig(Recording& recording, bool isStatic) : UploadDevice(recording) {
        ring = new CPIVertexBuffer(2);
        started = started && ring->Create(isStatic, 8, 12);
        uploads->watching = true;
    }
    ~UploadRig() {
        // The ring is released and collected here, while the base device still exists, since the
        // base destructor runs after this body.
        ring = nullptr;
        CollectGarbage();
    }

    CPRefPtr<CPIVertexBuffer> ring;
};

TEST_F(IVertexBufferTest, DynamicRingDiscardsEverySlotItWrapsInto) {
    // Runs once with a dynamic ring and once with a static one; only the dynamic ring asks each
    // upload to discard.
    for (const bool isStatic : {false, true}) {
        SCOPED_TRACE(isStatic);
        UploadRig rig(recording_, isStatic);
        ASSERT_TRUE(rig.started);
        CPIVertexBuffer* ring = rig.ring.Get();
        const UploadBackend& uploads = *rig.uploads;
        // Two reserves of 5 vertices need 10 of the 8 a slot holds, so the second moves to slot 1,
        // and both slots are uploaded on Unlock.
        ASSERT_TRUE(ring->Lock(0, 0, true));
        CPVertexRange range;
        ASSERT_TRUE(ring->Reserve(5, 6, range));
        ASSERT_TRUE(ring->Reserve(5, 6, range));  // wraps into slot 1
        ring->Unlock();
        // Vertices and indices of slot 0, then of slot 1.
        EXPECT_EQ(uploads.discards, std::vector<bool>(4, !isStatic));
    }
}

TEST_F(IVertexBufferTest, ReserveRefusesWhatCannotFitAnySlot) {
    CPRefPtr<CPIVertexBuffer> ring = MakeRing(2, 8, 12);
    CPVertexRange range;
    // Reserve before any Lock fails and leaves the ring as it was.
    EXPECT_FALSE(ring->Reserve(1, 1, range));  // not locked
    ASSERT_TRUE(ring->Lock(0, 0, true));
    LogCapture log;
    // Nine vertices exceed the 8 of any slot and thirteen indices exceed the 12. Both requests are
    // refused outright and logged, without moving on or growing, so the current slot and its fill
    // stay at zero.
    EXPECT_FALSE(ring->Reserve(9, 3, range));
    EXPECT_FALSE(ring->Reserve(3, 13, range));
    EXPECT_TRUE(log.Contains("does not fit"));
    EXPECT_EQ(ring->GetCurrentSlot(), 0);
    EXPECT_EQ(ring->GetVertexFill(), 0);
}

// Static geometry met while a level loads fills the ring: a slot the ring
// grows by, refused anywhere in its making, leaves the ring as it was, so
// every slot of it still locks in the frames after.
TEST_F(IVertexBufferTest, AGrowthRefusedInALoadLeavesEverySlotWhole) {
    bool built = false;
    // Refuses allocation at point 0, then at point 1, and so on. The loop stops at the first point
    // late enough for the growth to complete, and it must reach that point within 100 tries.
    for (uint64_t point = 0; !built && point < 100; ++point) {
        SCOPED_TRACE(point);
        CPRefPtr<CPIVertexBuffer> ring = MakeRing(1, 8, 12);
        ASSERT_TRUE(ring->Lock(0, 0, true));
        CPVertexRange range;
        // Filling the only slot forces the next Reserve to grow the ring.
        ASSERT_TRUE(ring->Reserve(8, 12, range));
        {
            // The refusal is scoped so that it ends before Unlock and the later locks, which must
            // succeed with whatever the failed growth left behind.
            const LiveMemory::Refusal refusal(point);
            built = AssetLoad::Build("Level static", [&](AssetLoad&) { return ring->Reserve(8, 12, range); });
        }
        ring->Unlock();
        // Locking through two rounds of the ring visits every slot, including any half-made one.
        for (int32_t frame = 0; frame < 2 * ring->GetRingSize(); ++frame) {
            ASSERT_TRUE(ring->Lock(0, 0, true)) << "frame " << frame;
            ring->Unlock();
        }
    }
    EXPECT_TRUE(built);
}

TEST_F(IVertexBufferTest, FailedLockIsReportedAndHandsOutNothing) {
    CPRefPtr<CPIVertexBuffer> ring = MakeRing(2, 8, 12);
    // With the device lost, Lock fails and is logged, and a Reserve after it hands out nothing,
    // leaving vertices null.
    device_->SimulateDeviceLoss();
    LogCapture log;
    EXPECT_FALSE(ring->Lock(0, 0, true));
    EXPECT_TRUE(log.Contains("DXError if Render/PIVertexBuffer on line 167"));
    CPVertexRange range;
    EXPECT_FALSE(ring->Reserve(1, 1, range));
    EXPECT_EQ(range.vertices, nullptr);
}

TEST_F(IVertexBufferTest, RingWithoutDeviceIsNeverLocked) {
    SetRenderDevice(nullptr);
    CPRefPtr<CPIVertexBuffer> ring(new CPIVertexBuffer(2));
    // Without a device even the default capacities cannot be created, and Lock reports the same
    // failure as with a lost device.
    EXPECT_FALSE(ring->Create(false, 0, 0));
    LogCapture log;
    EXPECT_FALSE(ring->Lock(0, 0, true));
    EXPECT_TRUE(log.Contains("on line 167"));
}

TEST_F(IVertexBufferTest, DeviceResetReleasesAndRecreatesTheRing) {
    CPRefPtr<CPIVertexBuffer> ring = MakeRing(4, 8, 12);
    ASSERT_TRUE(ring->Lock(0, 0, true));
    // LoseAll unlocks the ring and releases every slot's buffers.
    CPDeviceResource::LoseAll();
    EXPECT_FALSE(ring->IsLocked());
    EXPECT_EQ(ring->GetVertexBuffer(0), nullptr);
    // The device refuses a reset while any default-pool buffer is alive.
    ASSERT_EQ(device_->Reset(&params_), S_OK);
    // ResetAll rebuilds all four slots with the capacity given to Create and starts again from
    // slot 0.
    CPDeviceResource::ResetAll();
    for (int32_t slot = 0; slot < 4; ++slot) {
        EXPECT_NE(ring->GetVertexBuffer(slot), nullptr);
    }
    EXPECT_EQ(ring->GetVertexCapacity(), 8);
    EXPECT_EQ(ring->GetCurrentSlot(), 0);
    EXPECT_TRUE(ring->Lock(0, 0, true));
}

// The counts passed to Lock and the byte lengths that Unlock must upload for them.
struct LockCase {
    const char* name;
    int32_t vertices;
    int32_t indices;
    std::vector<UINT> uploaded;  // bytes of the vertex buffer, then of the index buffer
};

class RingLockUploadTest : public IVertexBufferTest, public ::testing::WithParamInterface<LockCase> {};

// Gives each case its name in failure messages.
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

TEST_P(RingLockUploadTest, UnlockUploadsOnlyWhatWasLocked) {
    UploadRig rig(recording_, false);
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.ring->Lock(GetParam().vertices, GetParam().indices, true));
    rig.ring->Unlock();
    // The index buffer unlocks first.
    EXPECT_EQ(rig.uploads->lengths, (std::vector<UINT>{GetParam().uploaded[1], GetParam().uploaded[0]}));
}

// Each index takes two bytes here, so 6 indices upload 12 bytes. Counts of zero lock the whole
// slot, which is 8 vertices and 24 bytes, and counts larger than the slot are cut down to it.
INSTANTIATE_TEST_SUITE_P(Counts, RingLockUploadTest,
                         ::testing::Values(LockCase{"Some", 5, 6, {5 * sizeof(CPVertex), 12}},
                                           LockCase{"Whole", 0, 0, {8 * sizeof(CPVertex), 24}},
                                           LockCase{"MoreThanTheSlot", 9, 13, {8 * sizeof(CPVertex), 24}}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return info.param.name; });

}  // namespace
}  // namespace rendertest
