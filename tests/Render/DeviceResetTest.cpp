// A scene drawn from the vertex ring through an effect on OpenGL, before and
// after a device reset.
#include <gtest/gtest.h>

#include "MaterialsFixture.h"
#include "Render/PIVertexBuffer.h"

namespace rendertest {
namespace {

using namespace plat;
using namespace plat::gfx;

// The colour written into the quad's vertices and expected back at the centre pixel.
constexpr uint32_t kGreen = 0xFF00FF00;

class DeviceResetTest : public MaterialsFixture {
protected:
    // Builds a two-slot dynamic ring of 64 vertices and 64 indices per slot and loads flat.fx,
    // whose one pass draws the vertices' diffuse colour unlit and unculled. The ASSERTs end the
    // test early if the ring or the compiled effect is missing.
    void SetUp() override {
        OpenMaterials(false);
        WriteEffect("flat.fx",
                    "technique T { pass P { Lighting = false; CullMode = None;"
                    " Stage[0].ColorOp = SelectArg1; Stage[0].ColorArg1 = Diffuse; } }");
        ring_ = new CPIVertexBuffer(2);
        ASSERT_TRUE(ring_->Create(false, 64, 64));
        effect_ = Effects().GetEffect("flat.fx");
        ASSERT_NE(effect_->GetEffect(), nullptr);
    }

    // A green square over the middle half of the target, written into the
    // ring after some other geometry so it does not start at the slot's start.
    std::vector<uint32_t> DrawScene() {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device_->BeginScene();
        EXPECT_TRUE(ring_->Lock(0, 0, true));
        CPVertexRange padding;
        CPVertexRange quad;
        // Reserving three vertices and three indices first pushes the quad to firstVertex 3 and
        // firstIndex 3, so a draw that ignored the range's offsets would pick up the padding
        // instead.
        EXPECT_TRUE(ring_->Reserve(3, 3, padding));
        EXPECT_TRUE(ring_->Reserve(4, 6, quad));
        const float corners[4][2] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            quad.vertices[i] = CPVertex{corners[i][0], corners[i][1], 0.5f, 0, 0, -1, kGreen, 0, 0, 0, 0, 0};
        }
        const uint16_t order[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i) {
            // The draw uses base vertex 0, so indices must be absolute within the slot: with
            // firstVertex 3 the order 0,1,2,2,1,3 becomes 3,4,5,5,4,6.
            quad.indices[i] = static_cast<uint16_t>(quad.firstVertex + order[i]);
        }
        ring_->Unlock();
        device_->SetStreamSource(0, quad.vertexBuffer, 0, sizeof(CPVertex));
        device_->SetIndices(quad.indexBuffer);
        device_->SetFVF(kVertexFvf);
        plat::gfxx::Effect* effect = effect_->GetEffect();
        uint32_t passes = 0;
        effect->Begin(&passes, 0);
        for (uint32_t pass = 0; pass < passes; ++pass) {
            effect->BeginPass(pass);
            // The minimum index firstVertex and the count of four bound the vertices the indices
            // reach; two triangles are read starting at firstIndex.
            EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, quad.firstVertex, 4, quad.firstIndex, 2),
                      S_OK);
            effect->EndPass();
        }
        effect->End();
        device_->EndScene();
        return Pixels();
    }

    CPRefPtr<CPIVertexBuffer> ring_;
    CPRefPtr<CPEffect> effect_;
};

TEST_F(DeviceResetTest, ResetReleasesAndRecreatesResourcesAndTheSceneDrawsTheSame) {
    const std::vector<uint32_t> before = DrawScene();
    EXPECT_EQ(At(before, gfxtest::kSize / 2, gfxtest::kSize / 2), kGreen);
    EXPECT_EQ(At(before, 2, 2), 0xFF000000u);

    // LoseAll must drop the ring's default-pool buffers so that Reset can succeed. ResetAll then
    // rebuilds them, and the second draw must match the first pixel for pixel.
    CPDeviceResource::LoseAll();
    EXPECT_EQ(ring_->GetVertexBuffer(0), nullptr);
    ASSERT_EQ(device_->Reset(&params_), S_OK);
    CPDeviceResource::ResetAll();
    ASSERT_NE(ring_->GetVertexBuffer(0), nullptr);

    EXPECT_EQ(DrawScene(), before);
}

}  // namespace
}  // namespace rendertest
