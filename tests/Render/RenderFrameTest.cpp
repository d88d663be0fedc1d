#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "Render/RenderDevice.h"
#include "Render/ScreenQuad.h"
#include "RendererFixture.h"
#include "platform/gfxx/PictureFiles.h"
#include "scene/PLight.h"
#include "support/LogCapture.h"

namespace rendertest {
namespace {

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

class RenderFrameTest : public RendererFixture {
protected:
    void SetUp() override { Start(true); }

    std::vector<const RecordedDraw*> IndexedDraws() const {
        std::vector<const RecordedDraw*> draws;
        for (const RecordedDraw& draw : recording_.draws) {
            if (draw.call.indexed) {
                draws.push_back(&draw);
            }
        }
        return draws;
    }

    size_t CountCalls(const std::string& prefix) const {
        return std::count_if(recording_.calls.begin(), recording_.calls.end(),
                             [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    }

    void ClearRecording() {
        recording_.calls.clear();
        recording_.draws.clear();
    }

    const CPRenderLayer* FindLayer(int32_t number) const {
        const auto it = render_->GetQueue().find(number);
        return it != render_->GetQueue().end() ? it->second.get() : nullptr;
    }
};

TEST_F(RenderFrameTest, BeginMakesTheWindowedDeviceOfTheSettings) {
    const D3DPRESENT_PARAMETERS& params = render_->GetPresentParameters();
    EXPECT_EQ(params.BackBufferWidth, 64u);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_A8R8G8B8);
    EXPECT_EQ(params.BackBufferCount, 1u);
    EXPECT_EQ(params.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(params.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(params.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(GetRenderDevice(), render_->GetDevice());
    ASSERT_NE(render_->GetShadowMaterial(), nullptr);
    EXPECT_EQ(render_->GetShadowMaterial()->GetLayer(), 16);
    ASSERT_NE(FindLayer(195), nullptr);
    EXPECT_NE(FindLayer(195)->camera, nullptr);
    // One black frame presented.
    EXPECT_EQ(CountCalls("Clear(TARGET|ZBUFFER, 0xFF000000"), 1u);
    EXPECT_EQ(CountCalls("Present"), 1u);
}

TEST_F(RenderFrameTest, BeginFailsCleanlyWithoutAdapterOrDevice) {
    CPRefPtr<CPRender> noAdapter(new CPRender([] { return static_cast<Direct3D*>(nullptr); }));
    EXPECT_FALSE(noAdapter->Begin());
    g_Settings.screenWidth = 0;  // a device the adapter refuses
    Recording other;
    CPRefPtr<CPRender> noDevice(new CPRender([&other] { return CreateRecordingDirect3D(&other); }));
    LogCapture log;
    EXPECT_FALSE(noDevice->Begin());
    EXPECT_TRUE(log.Contains("DXError if Render/PRender on line 1376"));
    EXPECT_TRUE(log.Contains("DXError if Render/PRender on line 467"));
    EXPECT_EQ(noDevice->GetDevice(), nullptr);
}

TEST_F(RenderFrameTest, LayersDrawInAscendingOrderWithDepthClearedOnceAndPostEffectSwitches) {
    struct PostLog : CPPostEffect {
        explicit PostLog(std::vector<std::string>& calls) : calls(calls) {}
        void Init(Device*) override {}
        void Begin() override { calls.push_back("PostBegin"); }
        void End() override { calls.push_back("PostEnd"); }
        void OnLostDevice() override {}
        void Release() override {}
        std::vector<std::string>& calls;
    };
    render_->SetPostEffect(std::make_unique<PostLog>(recording_.calls));
    const int32_t layers[] = {210, 16, 120, 20};
    for (const int32_t layer : layers) {
        Submit(Box(Material(layer), D3DXVECTOR3(0, 0, 0)));
    }
    ClearRecording();
    Frame();
    // Blocks were filled in submission order, 24 vertices each.
    std::vector<std::string> order;
    for (const std::string& call : recording_.calls) {
        if (call.rfind("DrawIndexedPrimitive", 0) == 0 || call.rfind("Clear(ZBUFFER", 0) == 0 ||
            call.rfind("Post", 0) == 0) {
            order.push_back(call);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{
                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 24, 24, 36, 12)",  // 16
                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 72, 24, 108, 12)",  // 20
                         "Clear(ZBUFFER, 0x00000000, 1, 0)",
                         "PostBegin",
                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 48, 24, 72, 12)",  // 120
                         "PostEnd",
                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 0, 24, 0, 12)",  // 210
                     }));
    EXPECT_EQ(IndexedDraws()[2]->RenderState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
}

TEST_F(RenderFrameTest, BlockOnLayer20DrawsWithThatLayersCamera) {
    const CPRefPtr<CPPerspectiveCamera> camera = boxes::LookAt(D3DXVECTOR3(0, -5, 0), D3DXVECTOR3(0, 0, 0));
    render_->SetLayerCamera(20, camera);
    Submit(Box(Material(20), D3DXVECTOR3(0, 0, 0)));
    ClearRecording();
    Frame();
    ASSERT_EQ(IndexedDraws().size(), 1u);
    const DeviceState& state = IndexedDraws()[0]->state;
    EXPECT_EQ(std::memcmp(&state.view, &camera->GetView(), sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(std::memcmp(&state.projection, &camera->GetProjection(), sizeof(D3DMATRIX)), 0);
}

TEST_F(RenderFrameTest, LayerWorldMatrixHoldsWithOrWithoutALayerCamera) {
    D3DXMATRIX shadow;
    D3DXMatrixScaling(&shadow, 1.0f, 1.0f, 0.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    render_->SetLayerCamera(16, boxes::LookAt(D3DXVECTOR3(0, -5, 0), D3DXVECTOR3(0, 0, 0)));
    render_->SetLayerWorld(shadow, 16);
    render_->SetLayerWorld(identity, 17);  // no camera of its own
    Submit(Box(Material(16), D3DXVECTOR3(0, 0, 0)));
    Submit(Box(Material(17), D3DXVECTOR3(0, 0, 0)));
    ClearRecording();
    Frame();
    ASSERT_EQ(IndexedDraws().size(), 2u);
    EXPECT_EQ(std::memcmp(&IndexedDraws()[0]->state.world, &shadow, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(std::memcmp(&IndexedDraws()[1]->state.world, &identity, sizeof(D3DMATRIX)), 0);
}

TEST_F(RenderFrameTest, LightsLastAppliedAreBackAfterADeviceReset) {
    D3DLIGHT9 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Direction = D3DVECTOR{0.0f, 0.0f, -1.0f};
    sun.Diffuse = D3DCOLORVALUE{0.5f, 0.25f, 0.0f, 0.0f};
    ASSERT_TRUE(render_->AddLight(sun));
    render_->ApplyLights();
    Device& device = *render_->GetDevice();
    device.SimulateDeviceLoss();
    render_->ResetDevice();
    D3DLIGHT9 light{};
    ASSERT_EQ(device.GetLight(0, &light), S_OK);
    EXPECT_EQ(std::memcmp(&light, &sun, sizeof(D3DLIGHT9)), 0);
    BOOL enabled[2] = {};
    device.GetLightEnable(0, &enabled[0]);
    device.GetLightEnable(1, &enabled[1]);
    EXPECT_EQ(enabled[0], TRUE);
    EXPECT_EQ(enabled[1], FALSE);
}

TEST_F(RenderFrameTest, BeginBuildsTheBlurGridOnlyWithBlurOn) {
    const CPBlurGrid* built = render_->GetBlurGrid();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->vertices[24].x, 63.5f);
    EXPECT_EQ(built->indices[95], 24);
    g_Settings.blur = 0;
    Recording other;
    CPRefPtr<CPRender> withoutBlur(new CPRender([&other] { return CreateRecordingDirect3D(&other); }));
    ASSERT_TRUE(withoutBlur->Begin());
    const CPBlurGrid* empty = withoutBlur->GetBlurGrid();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->vertexCount, 25);
    EXPECT_EQ(empty->vertices[24].x, 0.0f);
    EXPECT_EQ(empty->indices[95], 0);
}

TEST_F(RenderFrameTest, EffectMatricesComeFromTheCurrentCameraOrAreIdentityWithoutOne) {
    WriteBytes("data/effects/matrices.fx",
               Bytes("float4x4 g_mViewProjection;\ntechnique T { pass P { Lighting = false; } }\n"));
    const CPRefPtr<CPMaterial> material = materials_->GetMaterial(20, "matrices.fx", {});
    plat::gfxx::Effect& effect = *material->GetEffect()->GetEffect();
    const auto drawnViewProjection = [&] {
        Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
        Frame();
        D3DXMATRIX matrix;
        effect.GetMatrix(effect.GetParameterByName(nullptr, "g_mViewProjection"), &matrix);
        return matrix;
    };
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(drawnViewProjection(), identity);
    const CPRefPtr<CPPerspectiveCamera> camera = boxes::LookAt(D3DXVECTOR3(0, -5, 0), D3DXVECTOR3(0, 0, 0));
    render_->SetCurrentCamera(camera);
    EXPECT_EQ(drawnViewProjection(), camera->GetViewProjection());
}

TEST_F(RenderFrameTest, UnusedMaterialLayerAndBucketsAreDroppedAfterTenFrames) {
    CPRefPtr<CPMaterial> material = Material(30);
    render_->SetLayerCamera(40, new CPBaseCamera);  // held by its camera: never dropped
    FrameCounter = 99;
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
    Frame();  // 100: drawn
    ASSERT_NE(FindLayer(30), nullptr);
    while (FrameCounter < 110) {
        Frame();
    }
    ASSERT_EQ(FindLayer(30)->effects.size(), 1u);
    EXPECT_EQ(FindLayer(30)->effects[0]->textures.size(), 1u);
    EXPECT_TRUE(material->IsQueued());
    Frame();  // 111: the texture bucket goes and the layer loses its user
    EXPECT_TRUE(FindLayer(30)->effects[0]->textures.empty());
    EXPECT_FALSE(material->IsQueued());
    EXPECT_EQ(FindLayer(30)->users, 0);
    while (FrameCounter < 121) {
        Frame();
    }
    EXPECT_NE(FindLayer(30), nullptr);
    Frame();  // 122: more than ten frames after its last draw in 111
    EXPECT_EQ(FindLayer(30), nullptr);
    EXPECT_NE(FindLayer(40), nullptr);
    // A dropped material is queued again by its next block.
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
    ClearRecording();
    Frame();
    EXPECT_EQ(IndexedDraws().size(), 1u);
    EXPECT_TRUE(material->IsQueued());
}

TEST_F(RenderFrameTest, ReleasedLayerWithoutRecordIsNeverDrawnAndDropped) {
    render_->ReleaseLayer(50);
    EXPECT_EQ(FindLayer(50)->users, -1);
    FrameCounter = 9;
    Frame();
    EXPECT_EQ(FindLayer(50), nullptr);
}

TEST_F(RenderFrameTest, AtMostThirtyLightsReachTheDevice) {
    Submit(Box(Material(20), D3DXVECTOR3(0, 0, 0)));
    for (int i = 0; i < 31; ++i) {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_POINT;
        light.Range = static_cast<float>(i + 1);
        CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindLight));
        object->SetRenderable(new CPLight(light));
        Submit(object);
    }
    EXPECT_EQ(render_->GetLightCount(), 30u);
    ClearRecording();
    Frame();
    ASSERT_EQ(IndexedDraws().size(), 1u);
    const DeviceState& state = IndexedDraws()[0]->state;
    EXPECT_EQ(std::count(std::begin(state.lightEnabled), std::end(state.lightEnabled), true), 30);
    EXPECT_EQ(state.lights[29].Range, 30.0f);
    EXPECT_EQ(render_->GetLightCount(), 0u);
}

TEST_F(RenderFrameTest, FadeDrawsAFullScreenQuadWithItsAlphaLast) {
    struct Case {
        float level;
        bool white;
        bool drawn;
        uint32_t color;
    };
    const Case cases[] = {
        {0.5f, false, true, 0x7F000000},
        {0.0f, true, true, 0xFFFFFFFF},
        {1.0f, false, false, 0},
        {7.0f, true, false, 0},
        {std::numeric_limits<float>::quiet_NaN(), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        if (c.white) {
            render_->FadeToWhite(c.level);
        } else {
            render_->SetFade(c.level);
        }
        Submit(Box(Material(20), D3DXVECTOR3(0, 0, 0)));
        ClearRecording();
        Frame();
        ASSERT_FALSE(recording_.draws.empty());
        const RecordedDraw& last = recording_.draws.back();
        ASSERT_EQ(last.call.userStride != 0, c.drawn);
        if (!c.drawn) {
            continue;
        }
        EXPECT_EQ(recording_.calls[recording_.calls.size() - 3], "DrawPrimitiveUP(TRIANGLESTRIP, 2)");
        ScreenVertex quad[4];
        ASSERT_EQ(last.vertices.size(), sizeof(quad));
        std::memcpy(quad, last.vertices.data(), sizeof(quad));
        EXPECT_EQ(quad[0].color, c.color);
        EXPECT_EQ(quad[0].x, 63.5f);
        EXPECT_EQ(quad[3].y, 63.5f);
        EXPECT_EQ(quad[2].x, -0.5f);
        EXPECT_EQ(last.state.fvf, kScreenFvf);
        EXPECT_EQ(last.RenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
        EXPECT_EQ(last.RenderState(D3DRS_ZENABLE), static_cast<DWORD>(FALSE));
    }
}

TEST_F(RenderFrameTest, LostDeviceSkipsDrawingUntilResetThenDrawsAgain) {
    CPRefPtr<CPMaterial> material = Material(20);
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
    Frame();
    render_->GetDevice()->SimulateDeviceLoss();
    for (int i = 0; i < 3; ++i) {
        Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
        ClearRecording();
        Frame();
        EXPECT_EQ(CountCalls("BeginScene"), 0u);
        EXPECT_TRUE(recording_.draws.empty());
        EXPECT_TRUE(material->GetBlocks().empty());
    }
    const int32_t screenUsers = FindLayer(195)->users;
    render_->ResetDevice();
    EXPECT_EQ(FindLayer(195)->users, screenUsers + 1);  // a new screen camera
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
    ClearRecording();
    Frame();
    EXPECT_EQ(IndexedDraws().size(), 1u);
}

TEST_F(RenderFrameTest, FrameListsAreEmptiedEvenWhenTheirLayerIsNotDrawn) {
    CPRefPtr<CPMaterial> hidden = Material(-5);
    const float from[3] = {0, 0, 0};
    const float to[3] = {1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        Submit(Box(hidden, D3DXVECTOR3(0, 0, 0)));
        render_->DrawLine(0xFFFF0000, from, to);
        EXPECT_EQ(render_->GetLineVertexCount(), 2u);
        ClearRecording();
        Frame();
        EXPECT_TRUE(IndexedDraws().empty());
        EXPECT_TRUE(hidden->GetBlocks().empty());
        EXPECT_EQ(render_->GetLineVertexCount(), 0u);
    }
}

TEST_F(RenderFrameTest, BatchedBoxesDrawFromTheirMeshBuffersWithTheirWorldMatrices) {
    CPRefPtr<CPMaterial> material = Material(20);
    boxes::BoxRenderable shape(material, D3DXVECTOR3(0, 0, 0), 0.5f);
    const std::shared_ptr<MeshBufferRecord> record =
        render_->GetMeshBuffers("Box", shape.Vertices().data(), shape.Indices().data(), 24, 36);
    EXPECT_EQ(render_->GetMeshBuffers("bOX", nullptr, nullptr, 0, 0), record);
    D3DXMATRIX worlds[2];
    for (int i = 0; i < 2; ++i) {
        D3DXMatrixTranslation(&worlds[i], static_cast<float>(i) * 3.0f, 0, 0);
        CPRefPtr<CPGameObject> object = Box(material, D3DXVECTOR3(0, 0, 0));
        static_cast<boxes::BoxRenderable&>(*object->GetRenderable()).Batch(record, worlds[i]);
        Submit(object);
    }
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));  // and one copied into the ring
    ClearRecording();
    Frame();
    const auto draws = IndexedDraws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_NE(draws[0]->state.stream.buffer, record->vertexBuffer.get());  // the static part first
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(draws[i + 1]->state.stream.buffer, record->vertexBuffer.get());
        EXPECT_EQ(std::memcmp(&draws[i + 1]->state.world, &worlds[i], sizeof(D3DMATRIX)), 0);
        EXPECT_EQ(draws[i + 1]->call.primitiveCount, 12u);
    }
    // Once the cache is cleared, the record has no buffers and is not drawn.
    render_->ClearBlockCache();
    EXPECT_FALSE(record->IsDrawable());
    EXPECT_NE(render_->GetMeshBuffers("box", shape.Vertices().data(), shape.Indices().data(), 24, 36), record);
}

TEST_F(RenderFrameTest, LoadingScreenDrawsTheBarAndLeavesDepthAndBlendStatesAsFound) {
    WriteBytes("data/textures/load.tga", picturefiles::Tga(32, false, false));
    Device& device = *render_->GetDevice();
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device.SetRenderState(D3DRS_ZENABLE, TRUE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    ClearRecording();
    render_->ShowLoadingScreen(100);
    ASSERT_EQ(recording_.draws.size(), 1u);  // no background picture: only the bar
    ScreenVertex bar[4];
    std::memcpy(bar, recording_.draws[0].vertices.data(), sizeof(bar));
    EXPECT_EQ(bar[0].x, 1023.5f);
    EXPECT_EQ(bar[0].y, 757.5f);
    EXPECT_EQ(CountCalls("Present"), 1u);
    for (const auto state : {D3DRS_ALPHABLENDENABLE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE}) {
        DWORD value = 0;
        device.GetRenderState(state, &value);
        EXPECT_EQ(value, state == D3DRS_ALPHABLENDENABLE ? 0u : 1u);
    }
}

}  // namespace
}  // namespace rendertest
