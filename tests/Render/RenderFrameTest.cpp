/*
 * Exercises CPRender through whole frames on the recording backend: each test submits objects,
 * runs Frame, and reads back the recorded call strings and draws, each draw carrying the device
 * state it was made with. Tests reach into the renderer for its layer queue, block managers,
 * lights and loading screen. Several loop over cases that run one after another against the same
 * renderer, so state a case leaves, such as lights, cameras or the fade, carries into the next.
 * ClearRecording before a frame keeps earlier calls out of what is counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "Render/RenderDevice.h"
#include "Render/ScreenQuad.h"
#include "RendererFixture.h"
#include "platform/ScriptedMessageSource.h"
#include "platform/gfxx/PictureFiles.h"
#include "scene/PLight.h"
#include "support/LogCapture.h"

namespace rendertest {
namespace {

using namespace plat;
using namespace plat::gfx;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

// Starts the renderer on the recording device before each test.
class RenderFrameTest : public RendererFixture {
protected:
    void SetUp() override { Start(true); }

    // The pointers point into recording_.draws and become invalid once ClearRecording or further
    // drawing changes that vector.
    std::vector<const RecordedDraw*> IndexedDraws() const {
        std::vector<const RecordedDraw*> draws;
        for (const RecordedDraw& draw : recording_.draws) {
            if (draw.call.indexed) {
                draws.push_back(&draw);
            }
        }
        return draws;
    }

    // rfind at position 0 matches only at the start, so this counts calls beginning with the
    // prefix; "Present" counts every Present call whatever its arguments.
    size_t CountCalls(const std::string& prefix) const {
        return std::count_if(recording_.calls.begin(), recording_.calls.end(),
                             [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    }

    void ClearRecording() {
        recording_.calls.clear();
        recording_.draws.clear();
    }

    // Layers are keyed by number; null means the layer has no entry, as after it is dropped.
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
    // The shadow material lives on layer 16, and layer 195 exists with a camera as soon as Begin
    // returns.
    ASSERT_NE(render_->GetShadowMaterial(), nullptr);
    EXPECT_EQ(render_->GetShadowMaterial()->GetLayer(), 16);
    ASSERT_NE(FindLayer(195), nullptr);
    EXPECT_NE(FindLayer(195)->camera, nullptr);
    // One black frame presented.
    EXPECT_EQ(CountCalls("Clear(TARGET|ZBUFFER, 0xFF000000"), 1u);
    EXPECT_EQ(CountCalls("Present"), 1u);
}

TEST_F(RenderFrameTest, BeginFailsCleanlyWithoutAdapterOrDevice) {
    // A factory yielding no Direct3D object makes Begin fail at the adapter; the second renderer
    // gets an adapter but no device.
    CPRefPtr<CPRender> noAdapter(new CPRender([] { return static_cast<Direct3D*>(nullptr); }));
    EXPECT_FALSE(noAdapter->Begin());
    g_Settings.screenWidth = 0;  // a device the adapter refuses
    Recording other;
    CPRefPtr<CPRender> noDevice(new CPRender([&other] { return CreateRecordingDirect3D(&other); }));
    LogCapture log;
    EXPECT_FALSE(noDevice->Begin());
    EXPECT_TRUE(log.Contains("DXError if Render/PRender on line 1376"));
    EXPECT_TRUE(log.Contains("DXError if Render/PRender on line 467"));
    // A failed device creation leaves no device behind.
    EXPECT_EQ(noDevice->GetDevice(), nullptr);
}

TEST_F(RenderFrameTest, LayersDrawInAscendingOrderWithDepthClearedOnceAndPostEffectSwitches) {
    // PostLog appends to the same call list the recording fills, so its Begin and End land between
    // the device calls they bracket.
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
    // Submission order differs from layer order so that vertex layout and draw order can be told
    // apart.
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
    // Arguments read base vertex, minimum index, vertex count, start index and triangle count:
    // layer 210 was submitted first and starts at vertex 0, layer 16 second at vertex 24 with
    // indices from 36, and so on in steps of 24 vertices and 36 indices. Drawing follows layer
    // number, with the depth clear between layers 20 and 120 and the post effect wrapping only
    // layer 120.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 24, 24, 36, 12)",  // 16
                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 72, 24, 108, 12)",  // 20
                         "Clear(ZBUFFER, 0x00000000, 1, 0)",
                         "PostBegin",
                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 48, 24, 72, 12)",  // 120
                         "PostEnd",
                         "DrawIndexedPrimitive(TRIANGLELIST, 0, 0, 24, 0, 12)",  // 210
                     }));
    // The third indexed draw is layer 120, the one inside the post effect, drawn with fog off.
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
    // Matrices are compared byte for byte, so the camera's view and projection must reach the
    // device unchanged.
    EXPECT_EQ(std::memcmp(&state.view, &camera->GetView(), sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(std::memcmp(&state.projection, &camera->GetProjection(), sizeof(D3DMATRIX)), 0);
}

TEST_F(RenderFrameTest, LayerWorldMatrixHoldsWithOrWithoutALayerCamera) {
    D3DXMATRIX shadow;
    D3DXMatrixScaling(&shadow, 1.0f, 1.0f, 0.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Layer 16 gets both a camera and a world matrix that flattens z to zero, layer 17 only a
    // world matrix; both must reach their draws, in layer order.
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
    ASSERT_TRUE(render_->AddFrameLight(sun));
    render_->ApplyLights();
    Device& device = *render_->GetDevice();
    // SimulateDeviceLoss followed by ResetDevice must reapply the last applied lights: slot 0 gets
    // the sun back byte for byte and slot 1 stays off.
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

// Range serves only to tell lights apart in the checks; every test light points along +z.
D3DLIGHT9 TestLight(D3DLIGHTTYPE type, float range) {
    D3DLIGHT9 light{};
    light.Type = type;
    light.Range = range;
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    return light;
}

// Each frame is lit by the lights of its own pass: those applied early in
// the pass (the sky's sun) and those listed later (an interface's), and no
// light of an earlier pass. The last directional one is the main light.
TEST_F(RenderFrameTest, EachFrameIsLitByTheLightsOfItsPass) {
    // Cases run in order on one renderer: "none afterwards" expects the main light of range 1 left
    // by the case before it, so the main light outlives a frame that brings no new directional
    // light.
    struct Case {
        const char* name;
        std::vector<D3DLIGHT9> applied;  // listed and applied early in the pass
        std::vector<D3DLIGHT9> listed;   // listed afterwards
        float mainRange;                 // 0: no main light yet
    };
    const Case cases[] = {
        {"none at first", {}, {}, 0.0f},
        {"sun then a point", {TestLight(D3DLIGHT_DIRECTIONAL, 1)}, {TestLight(D3DLIGHT_POINT, 2)}, 1.0f},
        {"none afterwards", {}, {}, 1.0f},
        {"the last directional is the main one", {TestLight(D3DLIGHT_DIRECTIONAL, 3)},
         {TestLight(D3DLIGHT_DIRECTIONAL, 4), TestLight(D3DLIGHT_POINT, 5)}, 4.0f},
    };
    // A box already waiting before the first case joins that case's own box; both share the
    // material, so each frame still makes one indexed draw.
    Submit(Box(Material(20), D3DXVECTOR3(0, 0, 0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const D3DLIGHT9& light : c.applied) {
            render_->AddFrameLight(light);
        }
        render_->ApplyLights();
        for (const D3DLIGHT9& light : c.listed) {
            render_->AddFrameLight(light);
        }
        Submit(Box(Material(20), D3DXVECTOR3(0, 0, 0)));
        ClearRecording();
        Frame();
        ASSERT_EQ(IndexedDraws().size(), 1u);
        const DeviceState& state = IndexedDraws()[0]->state;
        std::vector<float> lit;
        // Enabled slots are read in slot order, and the expected list puts applied lights before
        // listed ones, so the lights' order on the device is checked too.
        for (UINT i = 0; i < kMaxLights; ++i) {
            if (state.lightEnabled[i]) {
                lit.push_back(state.lights[i].Range);
            }
        }
        std::vector<float> expected;
        for (const auto* list : {&c.applied, &c.listed}) {
            for (const D3DLIGHT9& light : *list) {
                expected.push_back(light.Range);
            }
        }
        EXPECT_EQ(lit, expected);
        const D3DLIGHT9* main = render_->GetMainLight();
        // A null main light counts as range 0, matching the first case.
        EXPECT_EQ(main != nullptr ? main->Range : 0.0f, c.mainRange);
    }
}

// Lines are seen through the one camera of the layers up to 20, drawn once
// after them; with no such single camera they are only forgotten.
TEST_F(RenderFrameTest, LinesAreDrawnAfterLayer20ThroughItsSingleCamera) {
    const float from[3] = {0, 0, 0};
    const float to[3] = {1, 1, 1};
    struct Case {
        const char* name;
        std::vector<int32_t> cameraLayers;
        bool drawn;
    };
    // Two layers with a camera are not one single camera, even when both hold the same camera
    // object.
    const Case cases[] = {
        {"no camera layer up to 20", {}, false},
        {"one camera layer", {20}, true},
        {"two camera layers", {10, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CPRefPtr<CPPerspectiveCamera> camera = boxes::LookAt(D3DXVECTOR3(0, -5, 0), D3DXVECTOR3(0, 0, 0));
        for (const int32_t layer : c.cameraLayers) {
            render_->SetLayerCamera(layer, camera);
        }
        Submit(Box(Material(20), D3DXVECTOR3(0, 0, 0)));
        Submit(Box(Material(120), D3DXVECTOR3(0, 0, 0)));
        render_->DrawLine(0xFFFF0000, from, to);
        render_->DrawLine(0xFF00FF00, to, from);
        ClearRecording();
        Frame();
        std::vector<std::string> order;
        for (const RecordedDraw& draw : recording_.draws) {
            // Line lists are lines, other indexed draws are meshes, and anything else is a screen
            // quad.
            order.push_back(draw.call.type == D3DPT_LINELIST ? "lines" : draw.call.indexed ? "mesh" : "quad");
        }
        // Lines fall between the layer 20 mesh and the layer 120 mesh.
        const std::vector<std::string> withLines = {"mesh", "lines", "mesh"};
        const std::vector<std::string> withoutLines = {"mesh", "mesh"};
        EXPECT_EQ(order, c.drawn ? withLines : withoutLines);
        if (c.drawn) {
            const RecordedDraw& lines = recording_.draws[1];
            EXPECT_EQ(lines.call.primitiveCount, 2u);
            EXPECT_EQ(lines.RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
            EXPECT_EQ(std::memcmp(&lines.state.view, &camera->GetView(), sizeof(D3DMATRIX)), 0);
        }
        // Whether drawn or not, the line list is empty after the frame.
        EXPECT_EQ(render_->GetLineVertexCount(), 0u);
        for (const int32_t layer : c.cameraLayers) {
            render_->ReleaseLayer(layer);
        }
        // Releases the case's camera layers and moves the counter twenty frames on, past the
        // ten-frame limit, before one more frame, so the next case sets its cameras after the
        // renderer has had the chance to drop these layers.
        FrameCounter += 20;
        Frame();
    }
}

TEST_F(RenderFrameTest, StaticBlockIsASecondBlockManagerAndTheTableCanBeCleared) {
    ASSERT_NE(render_->GetStaticBlock(), nullptr);
    EXPECT_NE(render_->GetStaticBlock(), render_->GetRenderBlock());
    const CPRefPtr<CPMaterial> material = Material(20);
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
    Frame();
    ASSERT_NE(render_->GetRenderBlock()->FindBlock(material.Get()), nullptr);
    // Clearing the table forgets the material's block; the next submission builds a new one and
    // draws it once.
    render_->GetRenderBlock()->ClearBlockTable();
    EXPECT_EQ(render_->GetRenderBlock()->FindBlock(material.Get()), nullptr);
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
    ClearRecording();
    Frame();
    EXPECT_EQ(IndexedDraws().size(), 1u);
}

TEST_F(RenderFrameTest, TextureSizeIsThePicturesOwn) {
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        UINT width;  // 0: refused
        UINT height;
    } cases[] = {
        {"tga", picturefiles::Tga(32, false, false), 2, 2},
        {"jpeg", picturefiles::Jpeg(), 16, 16},
        {"not a picture", Bytes("not a picture"), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::gfxx::D3DXIMAGE_INFO info{};
        const HRESULT status = render_->GetTextureSize(c.file.data(), static_cast<uint32_t>(c.file.size()), info);
        // Failure is expected exactly for the refused case, and sizes are checked only when
        // reading succeeds.
        EXPECT_EQ(Failed(status), c.width == 0);
        if (c.width != 0) {
            EXPECT_EQ(info.Width, c.width);
            EXPECT_EQ(info.Height, c.height);
        }
    }
}

TEST_F(RenderFrameTest, TheKernelsLoopEndsWithTheMaterialsFrameBlocksEmptied) {
    plat::win::ScriptedMessageSource messages;
    kernel_.SetMessageSource(&messages);
    const CPRefPtr<CPMaterial> material = Material(16);
    // A null entry is enough to make the block list non-empty; posting quit lets Run return, and
    // the renderer's hook empties the list as the loop ends.
    material->AddBlock(nullptr);
    messages.PostQuitMessage(0);
    kernel_.Run();
    EXPECT_TRUE(material->GetBlocks().empty());
    // Gone with the renderer: its hook goes too.
    render_ = nullptr;
    CollectGarbage();
    material->AddBlock(nullptr);
    messages.PostQuitMessage(0);
    kernel_.Run();
    EXPECT_FALSE(material->GetBlocks().empty());
    // The last entry is cleared so no null block stays on the material.
    material->ClearBlocks();
}

TEST_F(RenderFrameTest, BeginBuildsTheBlurGridOnlyWithBlurOn) {
    const CPBlurGrid* built = render_->GetBlurGrid();
    ASSERT_NE(built, nullptr);
    // 63.5 is the 64-pixel width less half a pixel.
    EXPECT_EQ(built->vertices[24].x, 63.5f);
    EXPECT_EQ(built->indices[95], 24);
    g_Settings.blur = 0;
    Recording other;
    CPRefPtr<CPRender> withoutBlur(new CPRender([&other] { return CreateRecordingDirect3D(&other); }));
    ASSERT_TRUE(withoutBlur->Begin());
    const CPBlurGrid* empty = withoutBlur->GetBlurGrid();
    ASSERT_NE(empty, nullptr);
    // Without blur the grid still reports 25 vertices, but the checked vertex and index are zero.
    EXPECT_EQ(empty->vertexCount, 25);
    EXPECT_EQ(empty->vertices[24].x, 0.0f);
    EXPECT_EQ(empty->indices[95], 0);
}

TEST_F(RenderFrameTest, EffectMatricesComeFromTheCurrentCameraOrAreIdentityWithoutOne) {
    // The effect declares only the view-projection matrix, so reading it back shows what the
    // renderer set.
    WriteBytes("data/effects/matrices.fx",
               Bytes("float4x4 g_mViewProjection;\ntechnique T { pass P { Lighting = false; } }\n"));
    const CPRefPtr<CPMaterial> material = materials_->GetMaterial(20, "matrices.fx", {});
    plat::gfxx::Effect& effect = *material->GetEffect()->GetEffect();
    // Each call draws one frame and reads the parameter back from the effect afterwards.
    const auto drawnViewProjection = [&] {
        Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
        Frame();
        D3DXMATRIX matrix;
        effect.GetMatrix(effect.GetParameterByName(nullptr, "g_mViewProjection"), &matrix);
        return matrix;
    };
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // With no current camera the renderer sets identity.
    EXPECT_EQ(drawnViewProjection(), identity);
    const CPRefPtr<CPPerspectiveCamera> camera = boxes::LookAt(D3DXVECTOR3(0, -5, 0), D3DXVECTOR3(0, 0, 0));
    render_->SetCurrentCamera(camera);
    EXPECT_EQ(drawnViewProjection(), camera->GetViewProjection());
}

TEST_F(RenderFrameTest, UnusedMaterialLayerAndBucketsAreDroppedAfterTenFrames) {
    CPRefPtr<CPMaterial> material = Material(30);
    render_->SetLayerCamera(40, new CPBaseCamera);  // held by its camera: never dropped
    // Starting at 99 makes the first frame number 100, as the comments below count.
    FrameCounter = 99;
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
    Frame();  // 100: drawn
    ASSERT_NE(FindLayer(30), nullptr);
    // Frames 101 to 110 keep the texture bucket: ten frames without a draw are not yet enough.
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
    // The layer outlives its bucket and stays through frame 121.
    while (FrameCounter < 121) {
        Frame();
    }
    EXPECT_NE(FindLayer(30), nullptr);
    Frame();  // 122: more than ten frames after its last draw in 111
    EXPECT_EQ(FindLayer(30), nullptr);
    // Layer 40 has a camera and is kept, although nothing was ever drawn on it.
    EXPECT_NE(FindLayer(40), nullptr);
    // A dropped material is queued again by its next block.
    Submit(Box(material, D3DXVECTOR3(0, 0, 0)));
    ClearRecording();
    Frame();
    EXPECT_EQ(IndexedDraws().size(), 1u);
    EXPECT_TRUE(material->IsQueued());
}

TEST_F(RenderFrameTest, ReleasedLayerWithoutRecordIsNeverDrawnAndDropped) {
    // Releasing a layer that has no record creates one with users at -1; with the counter at nine
    // the next frame is number 10, at which the layer is dropped without ever being drawn.
    render_->ReleaseLayer(50);
    EXPECT_EQ(FindLayer(50)->users, -1);
    FrameCounter = 9;
    Frame();
    EXPECT_EQ(FindLayer(50), nullptr);
}

TEST_F(RenderFrameTest, AtMostThirtyLightsReachTheDevice) {
    Submit(Box(Material(20), D3DXVECTOR3(0, 0, 0)));
    // Thirty-one light objects with ranges 1 to 31; only the first thirty are counted, so slot 29
    // holds range 30 and the light of range 31 never reaches the device.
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
    // The frame's light list is emptied once drawn.
    EXPECT_EQ(render_->GetLightCount(), 0u);
}

TEST_F(RenderFrameTest, FadeDrawsAFullScreenQuadWithItsAlphaLast) {
    struct Case {
        float level;
        bool white;
        bool drawn;
        uint32_t color;
    };
    // Cases run in order on one renderer. Their colours fit an alpha of (1 − level) × 255: 0.5
    // gives 127 = 0x7F on black, 0 gives 0xFF on white, and levels of 1 or above, like NaN, draw
    // no quad.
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
        // A user-pointer draw, with its non-zero stride, is the fade quad; the box draws from
        // buffers.
        ASSERT_EQ(last.call.userStride != 0, c.drawn);
        if (!c.drawn) {
            continue;
        }
        // The quad is drawn two calls before the end of the frame's calls.
        EXPECT_EQ(recording_.calls[recording_.calls.size() - 3], "DrawPrimitiveUP(TRIANGLESTRIP, 2)");
        ScreenVertex quad[4];
        ASSERT_EQ(last.vertices.size(), sizeof(quad));
        std::memcpy(quad, last.vertices.data(), sizeof(quad));
        EXPECT_EQ(quad[0].color, c.color);
        // Corners at -0.5 and 63.5 cover the 64-pixel screen, shifted by half a pixel.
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
    // While the device is lost, frames begin no scene and draw nothing, yet they still empty the
    // material's blocks.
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
    // Layer -5 is never drawn, yet each frame still empties its blocks and the line list, so
    // nothing piles up over three frames.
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
    // Names are matched regardless of case, and a known name returns its record even with null
    // data.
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
    // The ring's box draws first; the two batched boxes follow in submission order, each from the
    // record's vertex buffer with its own world matrix and 36 indices, which is 12 triangles.
    EXPECT_NE(draws[0]->state.stream.buffer, record->vertexBuffer.get());  // the static part first
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(draws[i + 1]->state.stream.buffer, record->vertexBuffer.get());
        EXPECT_EQ(std::memcmp(&draws[i + 1]->state.world, &worlds[i], sizeof(D3DMATRIX)), 0);
        EXPECT_EQ(draws[i + 1]->call.primitiveCount, 12u);
    }
    // Once the cache is cleared, the record has no buffers and is not drawn.
    render_->ClearBlockCache();
    EXPECT_FALSE(record->IsDrawable());
    // A fresh lookup after clearing builds a new record.
    EXPECT_NE(render_->GetMeshBuffers("box", shape.Vertices().data(), shape.Indices().data(), 24, 36), record);
}

// A frame whose geometry takes many more slots than the ring has grows it
// slot by slot, and says so once, with the size it reached; a frame that
// fits what the ring has become says nothing.
TEST_F(RenderFrameTest, AFrameThatGrowsTheRingSaysSoOnce) {
    const CPRefPtr<CPMaterial> material = Material(20);
    std::vector<CPRefPtr<CPGameObject>> boxes;
    // 20,000 boxes on a 100 × 200 grid, far more geometry than the starting ring holds.
    for (int i = 0; i < 20000; ++i) {
        boxes.push_back(Box(material, D3DXVECTOR3(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100))));
    }
    LogCapture log;
    // Two identical frames: the first grows the ring and the second fits it and must log nothing,
    // so exactly one growth line appears in all.
    for (int frame = 0; frame < 2; ++frame) {
        for (const CPRefPtr<CPGameObject>& box : boxes) {
            Submit(box);
        }
        Frame();
    }
    const int32_t slots = render_->GetRenderBlock()->GetBuffer()->GetRingSize();
    EXPECT_GT(slots, 6);
    const auto grown = std::count_if(log.Lines().begin(), log.Lines().end(), [](const std::string& line) {
        return line.find("Vertex buffer ring grown") != std::string::npos;
    });
    EXPECT_EQ(grown, 1);
    // The line must name the size the ring ended at.
    EXPECT_TRUE(log.Contains("grown to " + std::to_string(slots) + " slots")) << "the size reached";
}

TEST_F(RenderFrameTest, LoadingScreenDrawsTheBarAndLeavesDepthAndBlendStatesAsFound) {
    WriteBytes("data/textures/load.tga", picturefiles::Tga(32, false, false));
    Device& device = *render_->GetDevice();
    // States set beforehand must be as found after the loading screen: blending off, depth test
    // and depth write on.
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

// The start's steps as the loading screen shows them, on a screen of the
// case's height: only a step whose picture differs from the one shown is
// painted and presented again.
struct LoadingCase {
    const char* name;
    int screenHeight;
    // Presents expected over the six steps of the test.
    size_t presents;
};

void PrintTo(const LoadingCase& c, std::ostream* out) { *out << c.name; }

class LoadingStepsTest : public RenderFrameTest, public ::testing::WithParamInterface<LoadingCase> {
protected:
    void SetUp() override {
        WriteBytes("data/textures/load.tga", picturefiles::Tga(32, false, false));
        // The picture file is written before Start and the recording cleared after it, so only the
        // loading screens are counted.
        Start(true, GetParam().screenHeight);
        ClearRecording();
    }
};

// Six rising percentages: on the 64-pixel screen only one present happens, on the 768-pixel one
// all six.
TEST_P(LoadingStepsTest, PresentsEachPictureOnce) {
    for (const int32_t percent : {10, 20, 45, 60, 85, 100}) {
        render_->ShowLoadingScreen(percent);
    }
    EXPECT_EQ(CountCalls("Present"), GetParam().presents);
    EXPECT_EQ(recording_.draws.size(), GetParam().presents) << "the bar once for each picture";
}

// A frame drawn between two loading screens took the picture's place: the
// same step is shown again.
TEST_P(LoadingStepsTest, AFrameBetweenTwoScreensOfOneStepHasItShownAgain) {
    // The frame takes the loading picture's place on screen, so showing 100 again must paint and
    // present once more.
    render_->ShowLoadingScreen(100);
    Frame();
    ClearRecording();
    render_->ShowLoadingScreen(100);
    EXPECT_EQ(CountCalls("Present"), 1u);
    EXPECT_EQ(recording_.draws.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Screen, LoadingStepsTest,
                         ::testing::Values(LoadingCase{"BarBelowTheScreen", 64, 1},
                                           LoadingCase{"BarOnTheScreen", 768, 6}),
                         [](const ::testing::TestParamInfo<LoadingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rendertest
