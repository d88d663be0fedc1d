// The recording device runs the pixel tests' scenes and shows what was
// drawn with which states; the device's checks are tested here too, since
// they are the same on every backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/GfxFixture.h"
#include "support/LoadRoom.h"
#include "support/LogCapture.h"

namespace gfxtest {
namespace {

using Calls = std::vector<std::string>;

class RecordingDeviceTest : public DeviceFixture {
protected:
    void SetUp() override {
        Open(true);
        recording_.calls.clear();
    }
};

TEST_F(RecordingDeviceTest, FullScreenQuadFrameRecordsCallsAndStates) {
    AdditiveFullScreenQuad(*device_, kSize, kSize);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(recording_.calls, (Calls{"Clear(TARGET, 0xFF000000, 1, 0)", "BeginScene",
                                       "DrawPrimitiveUP(TRIANGLESTRIP, 2)", "EndScene", "Present"}));
    ASSERT_EQ(recording_.draws.size(), 1u);
    const RecordedDraw& draw = recording_.draws[0];
    EXPECT_EQ(draw.state.fvf, kScreenFvf);
    EXPECT_EQ(draw.RenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(draw.RenderState(D3DRS_SRCBLEND), D3DBLEND_ONE);
    EXPECT_EQ(draw.RenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
    ASSERT_EQ(draw.vertices.size(), 4 * sizeof(ScreenVertex));
    const auto* first = reinterpret_cast<const ScreenVertex*>(draw.vertices.data());
    EXPECT_EQ(first[2].x, -0.5f);
    EXPECT_EQ(first[0].x, kSize - 0.5f);
}

TEST_F(RecordingDeviceTest, SceneCallListsMatchThePixelScenes) {
    struct Case {
        const char* name;
        void (*scene)(Device&);
        Calls calls;
    };
    const Case cases[] = {
        {"culling",
         [](Device& d) { WoundTriangles(d, D3DCULL_CCW); },
         {"Clear(TARGET, 0xFF000000, 1, 0)", "DrawPrimitiveUP(TRIANGLELIST, 2)"}},
        {"depth",
         [](Device& d) { DepthPair(d, 0.3f, 0.7f); },
         {"Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)", "DrawPrimitiveUP(TRIANGLESTRIP, 2)",
          "DrawPrimitiveUP(TRIANGLESTRIP, 2)"}},
    };
    for (const Case& c : cases) {
        recording_.calls.clear();
        c.scene(*device_);
        EXPECT_EQ(recording_.calls, c.calls) << c.name;
    }
    EXPECT_EQ(recording_.draws.back().RenderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
}

TEST_F(RecordingDeviceTest, IndexedDrawRecordsTransformsAndBuffers) {
    const QuadBuffers quad = UnitQuad(D3DPOOL_MANAGED, D3DUSAGE_WRITEONLY, 0xFFFFFFFF);
    VertexBuffer* vertices = quad.vertices.get();
    IndexBuffer* indices = quad.indices.get();
    ASSERT_EQ(PerspectiveQuad(*device_, indices, vertices), S_OK);
    EXPECT_EQ(recording_.calls,
              (Calls{"Clear(TARGET|ZBUFFER, 0xFF000000, 1, 0)", "DrawIndexedPrimitive(TRIANGLELIST, 0, 0, 4, 0, 2)"}));
    const DeviceState& state = recording_.draws.back().state;
    EXPECT_EQ(state.world._43, 2.0f);
    EXPECT_EQ(state.projection._34, 1.0f);
    EXPECT_EQ(state.stream.buffer, vertices);
    EXPECT_EQ(state.stream.stride, 48u);
    EXPECT_EQ(state.indices, indices);
}

TEST_F(RecordingDeviceTest, RenderTargetSwitchShowsInDrawsAndStretch) {
    TargetTexture texture = MakeTarget(512, 384);
    Owned<Surface>& small = texture.surface;
    Owned<Surface> backBuffer = Take(&Device::GetRenderTarget, 0u);

    ASSERT_EQ(device_->StretchRect(backBuffer.get(), nullptr, small.get(), nullptr, D3DTEXF_LINEAR), S_OK);
    device_->SetRenderTarget(0, small.get());
    FlatStates(*device_);
    DrawScreen(*device_, ScreenQuad(0, 0, 512, 384, 0.5f, 0xFFFFFFFF));
    EXPECT_EQ(recording_.calls, (Calls{"StretchRect(64x64 to 512x384, LINEAR)", "DrawPrimitiveUP(TRIANGLESTRIP, 2)"}));
    ASSERT_EQ(recording_.copies.size(), 1u);
    EXPECT_EQ(recording_.copies[0].source, backBuffer.get());
    EXPECT_EQ(recording_.copies[0].dest, small.get());
    EXPECT_EQ(recording_.draws.back().state.renderTarget, small.get());
    EXPECT_EQ(recording_.draws.back().state.viewport.Width, 512u);

    // A target released while set leaves the back buffer in its place.
    small.reset();
    texture.texture.reset();
    Owned<Surface> current = Take(&Device::GetRenderTarget, 0u);
    EXPECT_EQ(current.get(), backBuffer.get());
}

TEST_F(RecordingDeviceTest, LossBlocksTheFrameUntilReset) {
    device_->SimulateDeviceLoss();
    EXPECT_EQ(device_->BeginScene(), D3DERR_DEVICELOST);
    VertexBuffer* lostTime = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(48, D3DUSAGE_DYNAMIC, kMeshFvf, D3DPOOL_DEFAULT, &lostTime, nullptr),
              D3DERR_DEVICELOST);
    ASSERT_EQ(device_->Reset(&params_), S_OK);
    EXPECT_EQ(device_->BeginScene(), S_OK);
    EXPECT_EQ(recording_.calls, (Calls{"Reset(64x64)", "BeginScene"}));
    // A reset brings every state back to its default.
    DWORD lighting = 0;
    device_->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
}

TEST_F(RecordingDeviceTest, BufferLocksAreChecked) {
    Owned<VertexBuffer> buffer = MakeVertexBuffer(96, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kMeshFvf, D3DPOOL_DEFAULT);
    void* data = nullptr;
    struct Case {
        UINT offset;
        UINT size;
        HRESULT expected;
    };
    for (const Case& c : {Case{0, 0, S_OK}, Case{48, 48, S_OK}, Case{48, 0, S_OK}, Case{48, 49, D3DERR_INVALIDCALL},
                          Case{97, 0, D3DERR_INVALIDCALL}}) {
        EXPECT_EQ(buffer->Lock(c.offset, c.size, &data, D3DLOCK_DISCARD), c.expected) << c.offset << "+" << c.size;
        if (c.expected == S_OK) {
            EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL) << "second lock";
            EXPECT_EQ(buffer->Unlock(), S_OK);
        }
    }
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, DrawsThatWouldReadOutsideTheirBuffersAreRefused) {
    LogCapture log;
    const QuadBuffers quad = UnitQuad(D3DPOOL_MANAGED, D3DUSAGE_WRITEONLY, 0xFFFFFFFF);
    VertexBuffer* vertices = quad.vertices.get();
    IndexBuffer* indices = quad.indices.get();
    device_->SetFVF(kMeshFvf);
    device_->SetStreamSource(0, vertices, 0, sizeof(MeshVertex));
    device_->SetIndices(indices);
    struct Case {
        int32_t baseVertex;
        UINT startIndex;
        UINT primitives;
        HRESULT expected;
    };
    for (const Case& c : {Case{0, 0, 2, S_OK}, Case{0, 3, 1, S_OK}, Case{0, 3, 2, D3DERR_INVALIDCALL},
                          Case{1, 0, 2, D3DERR_INVALIDCALL}, Case{0, 0, 0, D3DERR_INVALIDCALL}}) {
        EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.baseVertex, 0, 4, c.startIndex, c.primitives),
                  c.expected)
            << c.baseVertex << " " << c.startIndex << " " << c.primitives;
    }
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);
    EXPECT_TRUE(log.Contains("Graphics call refused"));

    // Drawing from memory unbinds stream 0.
    FlatStates(*device_);
    DrawScreen(*device_, ScreenQuad(0, 0, 4, 4, 0.5f, 0));
    EXPECT_EQ(device_->State().stream.buffer, nullptr);
}

// Each lock writes three indices at a place of a 9-index buffer drawn over
// a 4-vertex stream; then the draw of each triple is checked, after every
// lock, against what the buffer holds by then.
TEST_F(RecordingDeviceTest, IndexCheckFollowsWhatEachLockWrote) {
    const QuadBuffers quad = UnitQuad(D3DPOOL_MANAGED, D3DUSAGE_WRITEONLY, 0xFFFFFFFF);
    IndexBuffer* raw = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(18, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &raw, nullptr), S_OK);
    Owned<IndexBuffer> indices(raw);
    device_->SetFVF(kMeshFvf);
    device_->SetStreamSource(0, quad.vertices.get(), 0, sizeof(MeshVertex));
    device_->SetIndices(indices.get());
    struct Step {
        const char* what;
        UINT first;       // index the lock starts at
        UINT count;       // 0: the whole buffer, every index set to value
        uint16_t value;
        bool drawable[3];  // triples 0-2, 3-5, 6-8
    };
    const Step steps[] = {
        {"a vertex past the stream in the last triple", 6, 3, 9, {true, true, false}},
        {"the middle triple too", 3, 3, 4, {true, false, false}},
        {"the last triple mended, the middle not", 6, 3, 1, {true, false, true}},
        {"a whole lock of good indices", 0, 0, 2, {true, true, true}},
        {"a discard lock of one bad triple", 0, 3, 7, {false, true, true}},
    };
    LogCapture log;
    for (const Step& step : steps) {
        void* data = nullptr;
        const UINT count = step.count == 0 ? 9 : step.count;
        ASSERT_EQ(indices->Lock(step.first * 2, step.count * 2, &data, D3DLOCK_DISCARD), S_OK) << step.what;
        std::fill_n(static_cast<uint16_t*>(data), count, step.value);
        indices->Unlock();
        for (UINT triple = 0; triple < 3; ++triple) {
            EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, triple * 3, 1),
                      step.drawable[triple] ? S_OK : D3DERR_INVALIDCALL)
                << step.what << ", triple " << triple;
        }
    }
}

TEST_F(RecordingDeviceTest, CreationRulesOfBuffersAndTextures) {
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    Texture* texture = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(48, D3DUSAGE_DYNAMIC, kMeshFvf, D3DPOOL_MANAGED, &vb, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateVertexBuffer(40, 0, kMeshFvf, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateVertexBuffer(0xFFFFFFF0u, 0, kMeshFvf, D3DPOOL_MANAGED, &vb, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(
        device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(device_->CreateTexture(8, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    Owned<Texture> owned(texture);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(3, &desc), S_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
}

// Textures count against the texel ceiling while they live: past it the
// texture of a picture is refused with a line, while a target the engine
// draws into is made and counted all the same.
TEST_F(RecordingDeviceTest, PastTheTexelCeilingPicturesAreRefusedAndTargetsMade) {
    LogCapture log;
    const uint64_t before = LiveTexels::Texels();
    {
        const TexelRoom room(255);
        Texture* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_TRUE(log.Contains("Texture of 16 x 16 refused: its 256 texels would take the textures alive past "
                                 "117440512 texels"));
        ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                         nullptr),
                  S_OK);
        const Owned<Texture> target(texture);
        EXPECT_EQ(LiveTexels::Texels(), LiveTexels::Ceiling() + 1);
    }
    EXPECT_EQ(LiveTexels::Texels(), before);
}

// A texture's memory is not cleared when the texture is made, yet a lock
// never shows what the memory held before: each case first fills and
// releases a texture of the same size, whose memory the next one may get.
struct UnwrittenCase {
    std::string name;
    // The part written before the memory is read; empty writes nothing.
    RECT written;
};

void PrintTo(const UnwrittenCase& c, std::ostream* out) { *out << c.name; }

class UnwrittenTextureTest : public RecordingDeviceTest, public ::testing::WithParamInterface<UnwrittenCase> {
protected:
    static constexpr UINT kSide = 32;

    Owned<Texture> MakeTexture() {
        Texture* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  S_OK);
        return Owned<Texture>(texture);
    }

    // Every texel of the level, read through a read-only lock.
    std::vector<uint32_t> Texels(Texture& texture) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture.LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
        const auto* first = static_cast<const uint32_t*>(locked.pBits);
        std::vector<uint32_t> texels(first, first + kSide * kSide);
        texture.UnlockRect(0);
        return texels;
    }

    static void Fill(Texture& texture, const RECT& area, uint32_t value) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture.LockRect(0, &locked, &area, 0), S_OK);
        for (int32_t y = 0; y < area.bottom - area.top; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            std::fill_n(row, area.right - area.left, value);
        }
        texture.UnlockRect(0);
    }
};

TEST_P(UnwrittenTextureTest, ReadsAsZeros) {
    const RECT whole{0, 0, kSide, kSide};
    {
        Owned<Texture> earlier = MakeTexture();
        Fill(*earlier, whole, 0x5A5A5A5Au);
    }
    Owned<Texture> texture = MakeTexture();
    const RECT& written = GetParam().written;
    if (written.right > written.left) {
        Fill(*texture, written, 0xFF00FF00u);
    }
    const std::vector<uint32_t> texels = Texels(*texture);
    for (UINT y = 0; y < kSide; ++y) {
        for (UINT x = 0; x < kSide; ++x) {
            const bool inside = static_cast<int32_t>(x) >= written.left && static_cast<int32_t>(x) < written.right &&
                                static_cast<int32_t>(y) >= written.top && static_cast<int32_t>(y) < written.bottom;
            ASSERT_EQ(texels[y * kSide + x], inside ? 0xFF00FF00u : 0u) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Textures, UnwrittenTextureTest,
                         ::testing::Values(UnwrittenCase{"NothingWritten", {}},
                                           UnwrittenCase{"APartWritten", {4, 4, 12, 8}}),
                         [](const ::testing::TestParamInfo<UnwrittenCase>& info) { return info.param.name; });

TEST_F(RecordingDeviceTest, ViewportMustLieInsideTheTarget) {
    struct Case {
        D3DVIEWPORT9 viewport;
        HRESULT expected;
    };
    for (const Case& c :
         {Case{{0, 0, 64, 64, 0, 1}, S_OK}, Case{{32, 16, 32, 48, 0, 1}, S_OK},
          Case{{32, 0, 33, 64, 0, 1}, D3DERR_INVALIDCALL}, Case{{0, 0, 0, 64, 0, 1}, D3DERR_INVALIDCALL},
          Case{{0, 0, 64, 64, 0.5f, 0.2f}, D3DERR_INVALIDCALL}}) {
        EXPECT_EQ(device_->SetViewport(&c.viewport), c.expected) << c.viewport.X << " " << c.viewport.Width;
    }
}

TEST(RecordingDirect3DTest, AdapterQueries) {
    Recording recording;
    recording.modes = {
        {800, 600, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    Owned<Direct3D> d3d(CreateRecordingDirect3D(&recording));
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
    EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A1R5G5B5), 0u);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), S_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode), D3DERR_INVALIDCALL);

    struct TypeCase {
        D3DFORMAT display;
        D3DFORMAT backBuffer;
        BOOL windowed;
        HRESULT expected;
    };
    for (const TypeCase& c :
         {TypeCase{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE, S_OK},
          TypeCase{D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, FALSE, S_OK}, TypeCase{D3DFMT_R5G6B5, D3DFMT_UNKNOWN, TRUE, S_OK},
          TypeCase{D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, FALSE, D3DERR_NOTAVAILABLE},
          TypeCase{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE, D3DERR_NOTAVAILABLE}}) {
        EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, c.display, c.backBuffer, c.windowed), c.expected)
            << c.display << " " << c.backBuffer;
    }

    struct SampleCase {
        D3DMULTISAMPLE_TYPE type;
        DWORD levels;
    };
    for (const SampleCase& c : {SampleCase{D3DMULTISAMPLE_NONMASKABLE, 2}, SampleCase{D3DMULTISAMPLE_4_SAMPLES, 1},
                                SampleCase{static_cast<D3DMULTISAMPLE_TYPE>(8), 0}}) {
        DWORD levels = 99;
        const HRESULT status =
            d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, FALSE, c.type, &levels);
        EXPECT_EQ(levels, c.levels) << c.type;
        EXPECT_EQ(status, c.levels > 0 ? S_OK : D3DERR_NOTAVAILABLE) << c.type;
    }
}

TEST(RecordingDirect3DTest, DeviceKeepsParametersAndReportsCaps) {
    Recording recording;
    recording.caps.MaxAnisotropy = 4;
    Owned<Direct3D> d3d(CreateRecordingDirect3D(&recording));
    D3DPRESENT_PARAMETERS params = WindowedParameters(nullptr);
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    params.MultiSampleType = D3DMULTISAMPLE_NONMASKABLE;
    params.MultiSampleQuality = 1;
    Device* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &device), S_OK);
    Owned<Device> owned(device);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_A8R8G8B8);
    D3DCAPS9 caps{};
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.MaxAnisotropy, 4u);
    Surface* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), S_OK);
    Owned<Surface> ownedDepth(depth);
    EXPECT_EQ(depth->Desc().MultiSampleType, D3DMULTISAMPLE_NONMASKABLE);

    params.MultiSampleQuality = 2;
    Device* refused = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &refused), D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
}

TEST(RecordingDirect3DTest, FullScreenWithAnUnknownFormatGetsTheUsualBackBuffer) {
    // What a 16-bit full-screen request becomes once the adapter turns the
    // 16-bit format down.
    Recording recording;
    Owned<Direct3D> d3d(CreateRecordingDirect3D(&recording));
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, FALSE), D3DERR_NOTAVAILABLE);
    D3DPRESENT_PARAMETERS params = WindowedParameters(nullptr);
    params.Windowed = FALSE;
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    params.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    Device* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &device), S_OK);
    Owned<Device> owned(device);
    EXPECT_EQ(params.BackBufferFormat, D3DFMT_A8R8G8B8);
    Surface* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), S_OK);
    Owned<Surface> ownedBackBuffer(backBuffer);
    EXPECT_EQ(backBuffer->Desc().Format, D3DFMT_A8R8G8B8);
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST(GfxErrorTest, EveryStatusHasItsNameForTheReport) {
    struct Case {
        HRESULT status;
        const char* name;
    };
    for (const Case& c :
         {Case{D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"}, Case{D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
          Case{D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"}, Case{D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
          Case{D3DERR_NOTFOUND, "D3DERR_NOTFOUND"}, Case{D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
          Case{D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
          Case{D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"}}) {
        EXPECT_STREQ(plat::ErrorName(static_cast<uint32_t>(c.status)), c.name);
        EXPECT_STRNE(plat::ErrorDescription(static_cast<uint32_t>(c.status)), "n/a") << c.name;
    }
}

TEST_F(RecordingDeviceTest, GettersOfBoundObjectsAddAReference) {
    Texture* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    Owned<Texture> owned(texture);
    device_->SetTexture(1, texture);
    BaseTexture* got = nullptr;
    ASSERT_EQ(device_->GetTexture(1, &got), S_OK);
    EXPECT_EQ(got, texture);
    EXPECT_EQ(got->Release(), 1u);
    // A texture that goes away is unbound.
    owned.reset();
    ASSERT_EQ(device_->GetTexture(1, &got), S_OK);
    EXPECT_EQ(got, nullptr);
}

}  // namespace
}  // namespace gfxtest
