/*
 * Drives a CPRenderBlock by hand on a recording device whose uploads are counted, checking that
 * per-material blocks are uploaded once and reused while their objects stay unchanged. Each test
 * builds frames through Frame, which closes the previous frame, submits boxes, opens a new frame
 * and uploads, and then inspects the still-open frame. Drawn follows each block's pieces through
 * their index and vertex buffers back to corner positions, while Expected lists the corners the
 * boxes themselves hold, so equal lists mean the ring holds exactly what was submitted, in order.
 * Two materials with three boxes each show that a change to one leaves the other alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "BoxRenderable.h"
#include "Render/PRenderBlock.h"
#include "RenderFixture.h"
#include "UploadRecorder.h"
#include "support/LogCapture.h"

namespace rendertest {
namespace {

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::D3DXVECTOR3;

// Upload size of one box: 24 vertices and 36 16-bit indices; the tests count uploads in whole
// boxes, so a frame of all six boxes carries 6 × kBoxBytes.
constexpr UINT kBoxBytes = 24 * sizeof(CPVertex) + 36 * sizeof(uint16_t);

// Boxes sit two units apart along x, so column 7 lies at x = 14.
D3DXVECTOR3 Column(int column) { return D3DXVECTOR3(2.0f * static_cast<float>(column), 0.0f, 0.0f); }

CPRefPtr<CPGameObject> Box(const CPRefPtr<CPMaterial>& material, int column) {
    CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, "box"));
    object->SetRenderable(new boxes::BoxRenderable(material, Column(column), 0.5f));
    return object;
}

boxes::BoxRenderable& Renderable(const CPRefPtr<CPGameObject>& object) {
    return static_cast<boxes::BoxRenderable&>(*object->GetRenderable());
}

// A block manager with a ring of four slots on a device that records its
// uploads; frames are uploaded and left open, so their blocks can be read.
class RenderBlockTest : public RenderFixture {
protected:
    // The ring gets four slots; watching is switched on only after Create, and each material gets
    // boxes in columns 0, 1 and 2.
    void SetUp() override {
        OpenDevice(true);
        rig_ = std::make_unique<UploadDevice>(recording_);
        ASSERT_TRUE(rig_->started);
        blocks_ = new CPRenderBlock;
        ASSERT_TRUE(blocks_->Create(false, 4, 0, 0));
        rig_->uploads->watching = true;
        for (int i = 0; i < 3; ++i) {
            boxesA_.push_back(Box(first_, i));
            boxesB_.push_back(Box(second_, i));
        }
    }

    // The test's own references go before CollectGarbage, and the upload rig before the base
    // fixture, so the collection sees them unreferenced while the device still exists.
    void TearDown() override {
        boxesA_.clear();
        boxesB_.clear();
        blocks_ = nullptr;
        CollectGarbage();
        rig_.reset();
        RenderFixture::TearDown();
    }

    // Ends the last frame, submits the objects and uploads them; the bytes
    // the upload carried.
    UINT Frame(const std::vector<CPRefPtr<CPGameObject>>& objects) {
        // EndFrame closes the frame the previous call left open, and Forget clears the count so
        // Bytes reports only this frame's upload.
        blocks_->EndFrame();
        rig_->uploads->Forget();
        for (const CPRefPtr<CPGameObject>& object : objects) {
            blocks_->DrawObject(object);
        }
        blocks_->BeginFrame();
        blocks_->Upload();
        return rig_->uploads->Bytes();
    }
    UINT Frame() { return Frame(Both()); }
    std::vector<CPRefPtr<CPGameObject>> Both() const {
        std::vector<CPRefPtr<CPGameObject>> objects;
        // Interleaves the two lists as A0, B0, A1, B1 and so on; when one list is longer its extra
        // boxes follow alone, so two A boxes and three B boxes give A0, B0, A1, B1, B2.
        for (size_t i = 0; i < boxesA_.size() || i < boxesB_.size(); ++i) {
            for (const auto* list : {&boxesA_, &boxesB_}) {
                if (i < list->size()) {
                    objects.push_back((*list)[i]);
                }
            }
        }
        return objects;
    }

    // The corners of the triangles the material's block draws from the ring,
    // in order; every index stays inside its piece.
    std::vector<D3DXVECTOR3> Drawn(const CPRefPtr<CPMaterial>& material) const {
        // A missing block fails the check and yields no corners, so the comparison that follows
        // also fails instead of crashing.
        const CPIVBlock* block = blocks_->FindBlock(material.Get());
        EXPECT_TRUE(block != nullptr && block->IsFilled());
        std::vector<D3DXVECTOR3> corners;
        if (block == nullptr) {
            return corners;
        }
        for (const CPVertexRange& piece : block->GetPieces()) {
            // Indices are absolute positions in the piece's vertex buffer, hence the check that
            // each falls within the piece's own vertex range.
            const auto* vertices = reinterpret_cast<const CPVertex*>(piece.vertexBuffer->Data());
            for (int32_t i = 0; i < piece.indexCount; ++i) {
                const UINT index = piece.indexBuffer->IndexAt(static_cast<UINT>(piece.firstIndex + i));
                EXPECT_GE(index, static_cast<UINT>(piece.firstVertex));
                EXPECT_LT(index, static_cast<UINT>(piece.firstVertex + piece.vertexCount));
                const CPVertex& v = vertices[index];
                corners.emplace_back(v.x, v.y, v.z);
            }
        }
        return corners;
    }
    // The corners the objects' static parts show, in order.
    static std::vector<D3DXVECTOR3> Expected(const std::vector<CPRefPtr<CPGameObject>>& objects) {
        std::vector<D3DXVECTOR3> corners;
        for (const CPRefPtr<CPGameObject>& object : objects) {
            const boxes::BoxRenderable& box = Renderable(object);
            // Batched boxes draw from their own mesh buffers, so they add nothing to the ring's
            // block.
            if (box.GetBatchFlag()) {
                continue;
            }
            for (const uint16_t index : box.Indices()) {
                const CPVertex& v = box.Vertices()[index];
                corners.emplace_back(v.x, v.y, v.z);
            }
        }
        return corners;
    }

    std::unique_ptr<UploadDevice> rig_;
    CPRefPtr<CPRenderBlock> blocks_;
    CPRefPtr<CPMaterial> first_{new CPMaterial(20, nullptr, nullptr)};
    CPRefPtr<CPMaterial> second_{new CPMaterial(20, nullptr, nullptr)};
    std::vector<CPRefPtr<CPGameObject>> boxesA_;
    std::vector<CPRefPtr<CPGameObject>> boxesB_;
};

TEST_F(RenderBlockTest, SecondIdenticalFrameWritesNothingAndDrawsTheSame) {
    EXPECT_EQ(Frame(), 6 * kBoxBytes);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(Drawn(first_), Expected(boxesA_));
    EXPECT_EQ(Drawn(second_), Expected(boxesB_));
}

TEST_F(RenderBlockTest, MovedBoxRewritesOnlyItsOwnBlock) {
    Frame();
    Renderable(boxesA_[1]).MoveTo(Column(7));
    // Only the first material's block changes, and it is rewritten whole: three boxes, not one.
    EXPECT_EQ(Frame(), 3 * kBoxBytes);
    EXPECT_EQ(Drawn(first_), Expected(boxesA_));
    EXPECT_EQ(Drawn(second_), Expected(boxesB_));
    EXPECT_EQ(Frame(), 0u);
}

TEST_F(RenderBlockTest, KeptBlockOutlivesTheRingGoingRoundUnderAMovingOne) {
    Frame();
    const plat::gfx::VertexBuffer* kept = blocks_->FindBlock(second_.Get())->GetPieces().at(0).vertexBuffer;
    // Nine uploads on a four-slot ring go round it more than twice; the unchanged second block
    // must keep its first vertex buffer throughout.
    for (int frame = 0; frame < 9; ++frame) {
        Renderable(boxesA_[0]).MoveTo(Column(10 + frame));
        EXPECT_EQ(Frame(), 3 * kBoxBytes);
        EXPECT_EQ(Drawn(first_), Expected(boxesA_));
    }
    EXPECT_EQ(blocks_->FindBlock(second_.Get())->GetPieces().at(0).vertexBuffer, kept);
    EXPECT_EQ(Drawn(second_), Expected(boxesB_));
}

// Slots of two boxes: each material's three boxes are more than a slot
// holds, so its block is written in pieces over the slots, each drawn from
// its own slot, and all of it is kept for the next frame.
TEST_F(RenderBlockTest, BlockLargerThanASlotIsWrittenInPiecesAndKept) {
    // 48 vertices and 72 indices make a slot of two boxes, so a material's three boxes, 72
    // vertices, need at least two pieces.
    blocks_ = new CPRenderBlock;
    ASSERT_TRUE(blocks_->Create(false, 4, 48, 72));
    LogCapture log;
    EXPECT_EQ(Frame(), 6 * kBoxBytes);
    EXPECT_GT(blocks_->FindBlock(first_.Get())->GetPieces().size(), 1u);
    EXPECT_EQ(Drawn(first_), Expected(boxesA_));
    EXPECT_EQ(Drawn(second_), Expected(boxesB_));
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(Drawn(first_), Expected(boxesA_));
    EXPECT_EQ(Drawn(second_), Expected(boxesB_));
    EXPECT_FALSE(log.Contains("does not fit"));
}

TEST_F(RenderBlockTest, LostDeviceWritesEveryBlockAgain) {
    Frame();
    // Losing and resetting every device resource discards the uploaded blocks, so the next frame
    // carries all six boxes again.
    CPDeviceResource::LoseAll();
    D3DPRESENT_PARAMETERS params = gfxtest::WindowedParameters(nullptr);
    ASSERT_EQ(rig_->device->Reset(&params), S_OK);
    CPDeviceResource::ResetAll();
    EXPECT_EQ(Frame(), 6 * kBoxBytes);
    EXPECT_EQ(Drawn(first_), Expected(boxesA_));
}

// A change to the first material's objects between two frames.
struct SetChange {
    const char* name;
    std::function<void(std::vector<CPRefPtr<CPGameObject>>&)> change;
};

// Lets gtest print a parameter by its name.
void PrintTo(const SetChange& c, std::ostream* out) { *out << c.name; }

class RenderBlockSetTest : public RenderBlockTest, public ::testing::WithParamInterface<SetChange> {};

TEST_P(RenderBlockSetTest, ChangedSetIsWrittenAndDrawnAsSubmitted) {
    Frame();
    GetParam().change(boxesA_);
    const UINT bytes = Frame();
    EXPECT_GT(bytes, 0u);
    // OneMore is the largest change, four boxes of the first material; more bytes than that would
    // mean the second material's block was written too.
    EXPECT_LE(bytes, 4 * kBoxBytes) << "the second material's block is kept";
    EXPECT_EQ(Drawn(first_), Expected(boxesA_));
    EXPECT_EQ(Drawn(second_), Expected(boxesB_));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RenderBlockSetTest,
    ::testing::Values(
        SetChange{"OneLess", [](auto& boxes) { boxes.pop_back(); }},
        SetChange{"OneMore", [](auto& boxes) { boxes.push_back(Box(boxes[0]->GetRenderable()->GetMaterial(), 5)); }},
        SetChange{"OtherOrder", [](auto& boxes) { std::swap(boxes[0], boxes[2]); }},
        SetChange{"SameBoxTwice", [](auto& boxes) { boxes[2] = boxes[0]; }},
        SetChange{"OneBatched",
                  [](auto& boxes) {
                      // Batching the middle box takes it out of the ring, leaving two boxes in the
                      // first block.
                      Renderable(boxes[1]).Batch(std::make_shared<MeshBufferRecord>(),
                                                                  plat::gfxx::IdentityMatrix());
                  }}),
    [](const ::testing::TestParamInfo<SetChange>& info) { return info.param.name; });

}  // namespace
}  // namespace rendertest
