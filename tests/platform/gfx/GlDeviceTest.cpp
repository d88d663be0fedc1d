// Pixel tests of the OpenGL device: each pins one of the device's
// conventions by reading the render target back.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gfx/GfxFixture.h"

namespace gfxtest {
namespace {

class GlDeviceTest : public DeviceFixture {
protected:
    void SetUp() override { Open(false); }

    // Pixels whose colour is not the expected one, as "x,y=colour" for the log.
    static std::vector<std::string> Mismatches(const std::vector<uint32_t>& pixels, uint32_t expected) {
        std::vector<std::string> wrong;
        for (UINT i = 0; i < pixels.size(); ++i) {
            if (pixels[i] != expected) {
                wrong.push_back(std::to_string(i % kSize) + "," + std::to_string(i / kSize) + "=" +
                                std::to_string(pixels[i]));
            }
        }
        return wrong;
    }
};

TEST_F(GlDeviceTest, ClearFillsTheTargetWithTheColour) {
    for (const D3DCOLOR color : {0xFF000000u, 0xFF123456u, 0x80FF8000u}) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0), S_OK);
        EXPECT_TRUE(Mismatches(Pixels(), color).empty()) << std::hex << color;
    }
}

TEST_F(GlDeviceTest, DepthOnlyClearKeepsTheColour) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    // Masks set by the engine do not limit a clear.
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 0.25f, 0), S_OK);
    EXPECT_TRUE(Mismatches(Pixels(), 0xFF204060).empty());

    // The depth clear took effect: a quad at 0.3 fails LESSEQUAL against 0.25.
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    FlatStates(*device_);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    DrawScreen(*device_, ScreenQuad(0, 0, 64, 64, 0.3f, 0xFFFF0000));
    EXPECT_TRUE(Mismatches(Pixels(), 0xFF204060).empty());
}

TEST_F(GlDeviceTest, ScreenQuadFromMinusHalfCoversEveryPixelOnce) {
    AdditiveFullScreenQuad(*device_, kSize, kSize);
    const std::vector<std::string> wrong = Mismatches(Pixels(), 0xFF404040);
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels wrong, first " << wrong.front();
}

TEST_F(GlDeviceTest, CullModeRemovesTrianglesWoundThatWayOnScreen) {
    struct Case {
        D3DCULL cull;
        bool clockwiseShown;
        bool counterClockwiseShown;
    };
    for (const Case& c :
         {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_NONE, true, true}}) {
        WoundTriangles(*device_, c.cull);
        const std::vector<uint32_t> pixels = Pixels();
        EXPECT_EQ(At(pixels, 5, 5) == 0xFFFF0000, c.clockwiseShown) << "cull " << c.cull;
        EXPECT_EQ(At(pixels, 58, 5) == 0xFF00FF00, c.counterClockwiseShown) << "cull " << c.cull;
    }
}

TEST_F(GlDeviceTest, NearerQuadHidesFartherWithLessEqual) {
    struct Case {
        float first;
        float second;
        uint32_t expected;
    };
    // Equal depths pass LESSEQUAL, so the second quad shows.
    for (const Case& c : {Case{0.3f, 0.7f, 0xFFFF0000}, Case{0.7f, 0.3f, 0xFF00FF00}, Case{0.5f, 0.5f, 0xFF00FF00}}) {
        DepthPair(*device_, c.first, c.second);
        EXPECT_TRUE(Mismatches(Pixels(), c.expected).empty()) << c.first << " then " << c.second;
    }
}

TEST_F(GlDeviceTest, PerspectiveQuadLandsWhereTheMathSays) {
    const QuadBuffers quad = UnitQuad(D3DPOOL_MANAGED, D3DUSAGE_WRITEONLY, 0xFFFFFFFF);
    VertexBuffer* vertices = quad.vertices.get();
    IndexBuffer* indices = quad.indices.get();
    ASSERT_EQ(PerspectiveQuad(*device_, indices, vertices), S_OK);
    const std::vector<uint32_t> pixels = Pixels();
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            const bool inside = x >= 32 && x < 48 && y >= 16 && y < 32;
            ASSERT_EQ(At(pixels, x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    }

    // The quad's depth is 0.75 in 0..1: a screen quad just nearer shows
    // over it, one just farther does not.
    struct Case {
        float z;
        uint32_t expected;
    };
    for (const Case& c : {Case{0.74f, 0xFF00FF00}, Case{0.76f, 0xFFFFFFFF}}) {
        PerspectiveQuad(*device_, indices, vertices);
        FlatStates(*device_);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        DrawScreen(*device_, ScreenQuad(32, 16, 48, 32, c.z, 0xFF00FF00));
        EXPECT_EQ(At(Pixels(), 40, 24), c.expected) << c.z;
    }
}

// Without a depth surface the back buffer can stay on the window while a
// texture is drawn; with one it cannot, and moves off it: copies both ways
// keep their orientation either way.
TEST_F(GlDeviceTest, RenderToTextureThenStretchIntoTheBackBuffer) {
    for (const bool withDepth : {false, true}) {
        SCOPED_TRACE(withDepth ? "with a depth surface" : "without a depth surface");
        Surface* depthSurface = nullptr;
        ASSERT_EQ(device_->GetDepthStencilSurface(&depthSurface), S_OK);
        Owned<Surface> depth(depthSurface);
        device_->SetDepthStencilSurface(withDepth ? depth.get() : nullptr);
        const TargetTexture texture = MakeTarget(32, 32);
        Surface* target = texture.surface.get();
        Owned<Surface> backBuffer = Take(&Device::GetRenderTarget, 0u);

        ASSERT_EQ(device_->SetRenderTarget(0, target), S_OK);
        D3DVIEWPORT9 viewport{};
        device_->GetViewport(&viewport);
        EXPECT_EQ(viewport.Width, 32u);
        EXPECT_EQ(viewport.Height, 32u);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        FlatStates(*device_);
        DrawScreen(*device_, ScreenQuad(0, 0, 16, 16, 0.5f, 0xFFFF0000));

        ASSERT_EQ(device_->SetRenderTarget(0, backBuffer.get()), S_OK);
        ASSERT_EQ(device_->StretchRect(target, nullptr, backBuffer.get(), nullptr, D3DTEXF_LINEAR), S_OK);
        const std::vector<uint32_t> pixels = Pixels();
        // The red corner doubles to the top-left 32 x 32; the edge between
        // mixes under the linear filter, so look away from it.
        EXPECT_EQ(At(pixels, 4, 4), 0xFFFF0000u);
        EXPECT_EQ(At(pixels, 28, 28), 0xFFFF0000u);
        EXPECT_EQ(At(pixels, 36, 4), 0xFF0000FFu);
        EXPECT_EQ(At(pixels, 4, 36), 0xFF0000FFu);
        EXPECT_EQ(At(pixels, 60, 60), 0xFF0000FFu);

        // A copy out of the target being drawn leaves later draws on it, and
        // lands the right way up.
        DrawScreen(*device_, ScreenQuad(0, 0, 1, 1, 0.5f, 0xFFFFFF00));
        ASSERT_EQ(device_->StretchRect(backBuffer.get(), nullptr, target, nullptr, D3DTEXF_POINT), S_OK);
        DrawScreen(*device_, ScreenQuad(0, 0, 64, 64, 0.5f, 0xFFFFFF00));
        EXPECT_EQ(At(Pixels(), 60, 60), 0xFFFFFF00u);
        ASSERT_EQ(device_->SetRenderTarget(0, target), S_OK);
        const std::vector<uint32_t> copied = Pixels();
        EXPECT_EQ(copied[2 * 32 + 2], 0xFFFF0000u);
        EXPECT_EQ(copied[2 * 32 + 20], 0xFF0000FFu);
        EXPECT_EQ(copied[20 * 32 + 2], 0xFF0000FFu);
        ASSERT_EQ(device_->SetRenderTarget(0, backBuffer.get()), S_OK);
        device_->SetDepthStencilSurface(depth.get());
    }
}

// A copy of the back buffer into a target half its size, as the glow makes
// its small picture: red above, below one-pixel columns of white and black.
// The first presented frame's copies take another way than later frames'.
struct HalvingCase {
    const char* name;
    D3DTEXTUREFILTERTYPE filter;
    bool offTheWindow;  // a texture drew with depth first, moving the back buffer
    uint32_t columns;   // what the columns below become
    bool laterFrame = false;  // a frame with a copy was presented before
};

void PrintTo(const HalvingCase& c, std::ostream* out) { *out << c.name; }

class HalvingCopyTest : public GlDeviceTest, public ::testing::WithParamInterface<HalvingCase> {
protected:
    void MoveOffTheWindow() {
        const TargetTexture texture = MakeTarget(8, 8);
        Owned<Surface> backBuffer = Take(&Device::GetRenderTarget, 0u);
        ASSERT_EQ(device_->SetRenderTarget(0, texture.surface.get()), S_OK);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), S_OK);
        ASSERT_EQ(device_->SetRenderTarget(0, backBuffer.get()), S_OK);
    }

    void DrawRedOverColumns() {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        FlatStates(*device_);
        DrawScreen(*device_, ScreenQuad(0, 0, 64, 32, 0.5f, 0xFFFF0000));
        for (float x = 0; x < 64; x += 2) {
            DrawScreen(*device_, ScreenQuad(x, 32, x + 1, 64, 0.5f, 0xFFFFFFFF));
        }
    }
};

TEST_P(HalvingCopyTest, EachPixelTakesItsSquareOfFourAsTheFilterSays) {
    const HalvingCase& c = GetParam();
    if (c.offTheWindow) {
        MoveOffTheWindow();
    }
    if (c.laterFrame) {
        const TargetTexture earlier = MakeTarget(32, 32);
        ASSERT_EQ(device_->StretchRect(Take(&Device::GetRenderTarget, 0u).get(), nullptr, earlier.surface.get(),
                                       nullptr, c.filter),
                  S_OK);
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
    }
    DrawRedOverColumns();
    GLint drawFramebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    ASSERT_EQ(drawFramebuffer != 0, c.offTheWindow);
    const TargetTexture half = MakeTarget(32, 32);
    ASSERT_EQ(device_->StretchRect(Take(&Device::GetRenderTarget, 0u).get(), nullptr, half.surface.get(), nullptr,
                                   c.filter),
              S_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, half.surface.get()), S_OK);
    const std::vector<uint32_t> pixels = Pixels();
    for (const UINT x : {0u, 7u, 31u}) {
        EXPECT_EQ(pixels[0 * 32 + x], 0xFFFF0000u) << x;
        EXPECT_EQ(pixels[15 * 32 + x], 0xFFFF0000u) << x;
        for (const UINT y : {16u, 31u}) {
            const uint32_t pixel = pixels[y * 32 + x];
            // A mix of 0 and 255 may round either way.
            for (int shift = 0; shift < 24; shift += 8) {
                EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), static_cast<int>((c.columns >> shift) & 0xFF), 1)
                    << x << "," << y;
            }
        }
    }
}

// Point takes the pixel under each centre, the black column; linear mixes
// the white and the black column evenly.
INSTANTIATE_TEST_SUITE_P(
    BackBufferIntoTexture, HalvingCopyTest,
    ::testing::Values(HalvingCase{"PointOnTheWindow", D3DTEXF_POINT, false, 0xFF000000},
                      HalvingCase{"LinearOnTheWindow", D3DTEXF_LINEAR, false, 0xFF808080},
                      HalvingCase{"PointOffTheWindow", D3DTEXF_POINT, true, 0xFF000000},
                      HalvingCase{"LinearOffTheWindow", D3DTEXF_LINEAR, true, 0xFF808080},
                      HalvingCase{"PointOnTheWindowInALaterFrame", D3DTEXF_POINT, false, 0xFF000000, true},
                      HalvingCase{"LinearOnTheWindowInALaterFrame", D3DTEXF_LINEAR, false, 0xFF808080, true},
                      HalvingCase{"PointOffTheWindowInALaterFrame", D3DTEXF_POINT, true, 0xFF000000, true},
                      HalvingCase{"LinearOffTheWindowInALaterFrame", D3DTEXF_LINEAR, true, 0xFF808080, true}),
    [](const ::testing::TestParamInfo<HalvingCase>& info) { return std::string(info.param.name); });

// What a 16 x 16 texture target does in the middle of a frame, with the
// back buffer's depth buffer still set.
struct TextureTargetCase {
    const char* name;
    DWORD clearFlags;       // a clear of the target, or 0
    BOOL depthTest;         // a quad drawn into it at depth 0.1, or none
    bool depthCleared;      // the clear reached the back buffer's depth
    bool leavesTheWindow;   // the back buffer has to move off the window
};

void PrintTo(const TextureTargetCase& c, std::ostream* out) { *out << c.name; }

class TextureTargetTest : public GlDeviceTest, public ::testing::WithParamInterface<TextureTargetCase> {};

// A target that takes the depth buffer moves the back buffer off the window
// (the window cannot lend its depth to a texture); one drawn without depth,
// as the post effects draw, leaves it on the window. Either way what was
// drawn, colour and depth, stays.
TEST_P(TextureTargetTest, BackBufferKeepsColourAndDepth) {
    const TextureTargetCase& c = GetParam();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    FlatStates(*device_);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    DrawScreen(*device_, ScreenQuad(0, 0, 32, 16, 0.3f, 0xFFFF0000));
    const TargetTexture texture = MakeTarget(16, 16);
    Owned<Surface> backBuffer = Take(&Device::GetRenderTarget, 0u);
    ASSERT_EQ(device_->SetRenderTarget(0, texture.surface.get()), S_OK);
    if (c.clearFlags != 0) {
        ASSERT_EQ(device_->Clear(0, nullptr, c.clearFlags, 0xFF0000FF, 1.0f, 0), S_OK);
    }
    device_->SetRenderState(D3DRS_ZENABLE, c.depthTest);
    ASSERT_EQ(DrawScreen(*device_, ScreenQuad(0, 0, 16, 16, 0.1f, 0xFFFFFFFF)), S_OK);
    EXPECT_EQ(Pixels()[5 * 16 + 5], 0xFFFFFFFFu) << "the quad reached the texture";
    ASSERT_EQ(device_->SetRenderTarget(0, backBuffer.get()), S_OK);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    DrawScreen(*device_, ScreenQuad(0, 0, 64, 64, 0.5f, 0xFF00FF00));
    GLint drawFramebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    EXPECT_EQ(drawFramebuffer != 0, c.leavesTheWindow);
    const std::vector<uint32_t> pixels = Pixels();
    // Depth cleared to the far plane under the target lets the green over the red.
    EXPECT_EQ(At(pixels, 1, 1), c.depthCleared ? 0xFF00FF00u : 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 31, 15), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 32, 15), 0xFF00FF00u);
    EXPECT_EQ(At(pixels, 31, 16), 0xFF00FF00u);
    EXPECT_EQ(At(pixels, 60, 60), 0xFF00FF00u);
}

INSTANTIATE_TEST_SUITE_P(
    MidFrame, TextureTargetTest,
    ::testing::Values(TextureTargetCase{"ClearedAndDrawnWithoutDepth", D3DCLEAR_TARGET, FALSE, false, false},
                      TextureTargetCase{"DrawnWithTheDepthTest", 0, TRUE, false, true},
                      TextureTargetCase{"ItsDepthCleared", D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, FALSE, true, true}),
    [](const ::testing::TestParamInfo<TextureTargetCase>& info) { return std::string(info.param.name); });

TEST_F(GlDeviceTest, ATargetLargerThanTheDepthBufferIsDrawnWhole) {
    const TargetTexture texture = MakeTarget(128, 96);
    ASSERT_EQ(device_->SetRenderTarget(0, texture.surface.get()), S_OK);
    FlatStates(*device_);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawScreen(*device_, ScreenQuad(0, 0, 128, 96, 0.5f, 0xFFFF0000));
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(pixels[2 * 128 + 2], 0xFFFF0000u);
    EXPECT_EQ(pixels[90 * 128 + 120], 0xFFFF0000u);
}

TEST_F(GlDeviceTest, LostDeviceDrawsNothingUntilResetAndDefaultBuffersAreMadeAgain) {
    Owned<VertexBuffer> dynamic =
        MakeVertexBuffer(4 * sizeof(MeshVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kMeshFvf, D3DPOOL_DEFAULT);
    const QuadBuffers managed = UnitQuad(D3DPOOL_MANAGED, D3DUSAGE_WRITEONLY, 0xFFFFFFFF);

    device_->SimulateDeviceLoss();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->BeginScene(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3DERR_DEVICELOST);
    EXPECT_EQ(PerspectiveQuad(*device_, managed.indices.get(), managed.vertices.get()), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    void* data = nullptr;
    EXPECT_EQ(dynamic->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_DEVICELOST);

    // A default-pool buffer still alive blocks the reset.
    EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    dynamic.reset();
    ASSERT_EQ(device_->Reset(&params_), S_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), S_OK);

    dynamic =
        MakeVertexBuffer(4 * sizeof(MeshVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kMeshFvf, D3DPOOL_DEFAULT);
    EXPECT_EQ(dynamic->Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), S_OK);
    EXPECT_EQ(dynamic->Unlock(), S_OK);
    // The managed buffers survived with their contents.
    ASSERT_EQ(PerspectiveQuad(*device_, managed.indices.get(), managed.vertices.get()), S_OK);
    EXPECT_EQ(At(Pixels(), 40, 24), 0xFFFFFFFFu);
}

TEST_F(GlDeviceTest, DiscardLocksRefillADynamicBufferBetweenDraws) {
    const QuadBuffers quad = UnitQuad(D3DPOOL_DEFAULT, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0xFFFF0000);
    VertexBuffer* vertices = quad.vertices.get();
    IndexBuffer* indices = quad.indices.get();
    ASSERT_EQ(PerspectiveQuad(*device_, indices, vertices), S_OK);
    EXPECT_EQ(At(Pixels(), 40, 24), 0xFFFF0000u);

    void* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), S_OK);
    auto* v = static_cast<MeshVertex*>(data);
    for (int i = 0; i < 4; ++i) {
        v[i] = Mesh(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0, 0xFF00FF00);
    }
    vertices->Unlock();
    ASSERT_EQ(PerspectiveQuad(*device_, indices, vertices), S_OK);
    EXPECT_EQ(At(Pixels(), 40, 24), 0xFF00FF00u);
}

// Fills quads of screen vertices from the given one on through one lock.
void FillQuads(VertexBuffer& buffer, UINT firstQuad, const std::vector<std::vector<ScreenVertex>>& quads,
               DWORD flags) {
    void* data = nullptr;
    const UINT quadBytes = 4 * sizeof(ScreenVertex);
    ASSERT_EQ(buffer.Lock(firstQuad * quadBytes, static_cast<UINT>(quads.size()) * quadBytes, &data, flags), S_OK);
    for (size_t i = 0; i < quads.size(); ++i) {
        std::memcpy(static_cast<uint8_t*>(data) + i * quadBytes, quads[i].data(), quadBytes);
    }
    ASSERT_EQ(buffer.Unlock(), S_OK);
}

TEST_F(GlDeviceTest, ADynamicBufferWrittenInPlaceKeepsWhatEarlierDrawsRead) {
    Owned<VertexBuffer> buffer = MakeVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                                  kScreenFvf, D3DPOOL_DEFAULT);
    ASSERT_TRUE(buffer->WrittenInPlace());
    const auto left = [](D3DCOLOR color) { return ScreenQuad(0, 0, 32, 64, 0.5f, color); };
    const auto right = [](D3DCOLOR color) { return ScreenQuad(32, 0, 64, 64, 0.5f, color); };
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    FlatStates(*device_);
    device_->SetFVF(kScreenFvf);
    device_->SetStreamSource(0, buffer.get(), 0, sizeof(ScreenVertex));
    device_->BeginScene();
    FillQuads(*buffer, 0, {left(0xFFFF0000), right(0xFFFF0000)}, D3DLOCK_DISCARD);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // The draw above still reads red after the discard.
    FillQuads(*buffer, 0, {left(0xFF0000FF), right(0xFF00FF00)}, D3DLOCK_DISCARD);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    device_->EndScene();
    std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 10, 30), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 50, 30), 0xFF00FF00u);

    // Without a discard only the range locked changes.
    device_->BeginScene();
    FillQuads(*buffer, 1, {right(0xFFFFFF00)}, 0);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2);
    device_->EndScene();
    pixels = Pixels();
    EXPECT_EQ(At(pixels, 10, 30), 0xFF0000FFu);
    EXPECT_EQ(At(pixels, 50, 30), 0xFFFFFF00u);
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(GlDeviceTest, ViewportLimitsClearsAndPlacesScreenVertices) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const D3DVIEWPORT9 right{32, 0, 32, 64, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&right), S_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    // Screen vertices keep target coordinates inside a viewport.
    FlatStates(*device_);
    DrawScreen(*device_, ScreenQuad(40, 8, 48, 16, 0.5f, 0xFF00FF00));
    const std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, 31, 30), 0xFF000000u);
    EXPECT_EQ(At(pixels, 32, 30), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 39, 8), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 40, 8), 0xFF00FF00u);
    EXPECT_EQ(At(pixels, 47, 15), 0xFF00FF00u);
    EXPECT_EQ(At(pixels, 48, 15), 0xFFFF0000u);
}

TEST_F(GlDeviceTest, MultisampledBackBufferResolvesForReadsAndCopies) {
    device_.reset();
    params_ = WindowedParameters(window_.get());
    params_.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
    params_.MultiSampleQuality = 1;
    Device* device = nullptr;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.get(), 0, &params_, &device), S_OK);
    device_.reset(device);

    // A triangle strip from a vertex buffer, drawn without indices.
    const std::vector<ScreenVertex> quad = ScreenQuad(0, 0, 32, 64, 0.5f, 0xFF00FF00);
    Owned<VertexBuffer> vertices =
        MakeVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED);
    void* data = nullptr;
    ASSERT_EQ(vertices->Lock(0, 0, &data, 0), S_OK);
    std::memcpy(data, quad.data(), 4 * sizeof(ScreenVertex));
    vertices->Unlock();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    FlatStates(*device_);
    device_->SetStreamSource(0, vertices.get(), 0, sizeof(ScreenVertex));
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    EXPECT_EQ(At(Pixels(), 10, 10), 0xFF00FF00u);
    EXPECT_EQ(At(Pixels(), 50, 10), 0xFF0000FFu);

    const TargetTexture copy = MakeTarget(16, 16);
    ASSERT_EQ(device_->StretchRect(Take(&Device::GetRenderTarget, 0u).get(), nullptr, copy.surface.get(), nullptr,
                                   D3DTEXF_LINEAR),
              S_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, copy.surface.get()), S_OK);
    const std::vector<uint32_t> small = Pixels();
    EXPECT_EQ(small[4 * 16 + 2], 0xFF00FF00u);
    EXPECT_EQ(small[4 * 16 + 13], 0xFF0000FFu);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(GlDeviceTest, ResetToANewSizeResizesTheBackBufferAndViewport) {
    params_.BackBufferWidth = 32;
    params_.BackBufferHeight = 16;
    ASSERT_EQ(device_->Reset(&params_), S_OK);
    Owned<Surface> backBuffer = Take(&Device::GetRenderTarget, 0u);
    EXPECT_EQ(backBuffer->Desc().Width, 32u);
    EXPECT_EQ(backBuffer->Desc().Height, 16u);
    D3DVIEWPORT9 viewport{};
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);
    AdditiveFullScreenQuad(*device_, 32, 16);
    const std::vector<uint32_t> pixels = Pixels();
    ASSERT_EQ(pixels.size(), 32u * 16u);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFF404040u), 32 * 16);
}

// A device that goes while a later one draws (a renderer let go late) takes
// nothing of the later one with it: its context stays current, its buffers
// map and its clears land.
TEST_F(GlDeviceTest, AnEarlierDeviceGoingAwayLeavesTheLaterOneDrawing) {
    const auto window = plat::win::Window::Create("gfx test", kSize, kSize, true);
    ASSERT_NE(window, nullptr);
    D3DPRESENT_PARAMETERS params = WindowedParameters(window.get());
    Device* later = nullptr;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.get(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &params, &later),
              S_OK);
    device_.reset(later);

    {
        const Owned<VertexBuffer> buffer = MakeVertexBuffer(64, D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_DEFAULT);
        void* store = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &store, 0), S_OK);
        EXPECT_NE(store, nullptr);
        buffer->Unlock();
    }
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0), S_OK);
    EXPECT_TRUE(Mismatches(Pixels(), 0xFF123456).empty());
    device_.reset();
}

}  // namespace
}  // namespace gfxtest
