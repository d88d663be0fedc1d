/*
 * Builds a 64 x 64 windowed device for gfx tests, either over a recording backend or on OpenGL in
 * a real window, and offers helpers that read the render target back and make buffers, quads and
 * render-target textures. Open must run first, usually from a derived SetUp, because every helper
 * works through device_. Each object a helper creates comes back in an Owned. The members'
 * declaration order sets the release order: device first, then Direct3D, then window, then
 * recording.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/Window.h"
#include "platform/gfx/GfxScenes.h"
#include "platform/gfx/Recording.h"

namespace gfxtest {

constexpr UINT kSize = 64;

// Gives a back buffer of the fixture's 64 x 64 size in 32-bit ARGB, a 16-bit depth buffer and
// presentation without waiting for vertical sync; the window may be null, as it is on the
// recording path.
inline D3DPRESENT_PARAMETERS WindowedParameters(plat::win::Window* window) {
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kSize;
    params.BackBufferHeight = kSize;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return params;
}

// A 64 x 64 device, on OpenGL or over a recording.
class DeviceFixture : public ::testing::Test {
protected:
    void Open(bool recording) {
        if (recording) {
            d3d_.reset(CreateRecordingDirect3D(&recording_));
        } else {
            window_ = plat::win::Window::Create("gfx test", kSize, kSize, true);
            ASSERT_NE(window_, nullptr);
            d3d_.reset(Direct3DCreate9(D3D_SDK_VERSION));
        }
        ASSERT_NE(d3d_, nullptr);
        // On the recording path window_ stays null, so the device is created with no window.
        params_ = WindowedParameters(window_.get());
        Device* device = nullptr;
        ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_.get(),
                                     D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params_, &device),
                  S_OK);
        device_.reset(device);
    }

    // The current render target, top row first, as ARGB.
    std::vector<uint32_t> Pixels() {
        // The render target at index 0 is copied into a system-memory surface of the same size,
        // which is then locked and read.
        Owned<Surface> target = Take(&Device::GetRenderTarget, 0u);
        const UINT width = target->Desc().Width;
        const UINT height = target->Desc().Height;
        Surface* memory = nullptr;
        EXPECT_EQ(
            device_->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
            S_OK);
        Owned<Surface> owned(memory);
        EXPECT_EQ(device_->GetRenderTargetData(target.get(), memory), S_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(memory->LockRect(&locked, nullptr, 0), S_OK);
        // Rows are copied one at a time because locked.Pitch may be larger than width * 4; for 64
        // pixels each copy is 256 bytes.
        std::vector<uint32_t> pixels(width * height);
        for (UINT y = 0; y < height; ++y) {
            std::memcpy(&pixels[y * width], static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, width * 4);
        }
        memory->UnlockRect();
        return pixels;
    }

    // Assumes an image kSize pixels wide: (3, 2) is at index 2 * 64 + 3 = 131.
    static uint32_t At(const std::vector<uint32_t>& pixels, UINT x, UINT y) { return pixels[y * kSize + x]; }

    // getter is a Device member that takes an index and a Surface**, such as GetRenderTarget.
    template <class Getter>
    Owned<Surface> Take(Getter getter, DWORD index) {
        Surface* surface = nullptr;
        EXPECT_EQ((device_.get()->*getter)(index, &surface), S_OK);
        return Owned<Surface>(surface);
    }

    // EXPECT is used rather than ASSERT because fatal assertions need a void function; a failed
    // create yields an Owned around null.
    Owned<VertexBuffer> MakeVertexBuffer(UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool) {
        VertexBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateVertexBuffer(bytes, usage, fvf, pool, &buffer, nullptr), S_OK);
        return Owned<VertexBuffer>(buffer);
    }

    Owned<IndexBuffer> MakeIndexBuffer(UINT bytes, DWORD usage, D3DPOOL pool) {
        IndexBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateIndexBuffer(bytes, usage, D3DFMT_INDEX16, pool, &buffer, nullptr), S_OK);
        return Owned<IndexBuffer>(buffer);
    }

    struct QuadBuffers {
        Owned<VertexBuffer> vertices;
        Owned<IndexBuffer> indices;
    };

    // The unit quad of the perspective scene in a fresh buffer pair.
    QuadBuffers UnitQuad(D3DPOOL pool, DWORD usage, D3DCOLOR color) {
        // Four 48-byte vertices take 192 bytes, and 12 bytes hold the six 16-bit indices of the
        // quad's two triangles.
        QuadBuffers quad{MakeVertexBuffer(4 * sizeof(MeshVertex), usage, kMeshFvf, pool),
                         MakeIndexBuffer(12, usage, pool)};
        FillUnitQuad(quad.vertices.get(), quad.indices.get(), color);
        return quad;
    }

    struct TargetTexture {
        Owned<Texture> texture;
        Owned<Surface> surface;
    };

    // A one-level render-target texture and its surface.
    TargetTexture MakeTarget(UINT width, UINT height) {
        Texture* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                         &texture, nullptr),
                  S_OK);
        Surface* level = nullptr;
        EXPECT_EQ(texture->GetSurfaceLevel(0, &level), S_OK);
        return TargetTexture{Owned<Texture>(texture), Owned<Surface>(level)};
    }

    // Declared first so it outlives the Direct3D object and the device that record into it.
    Recording recording_;
    std::unique_ptr<plat::win::Window> window_;
    D3DPRESENT_PARAMETERS params_{};
    // Released before the window goes.
    Owned<Direct3D> d3d_;
    // Declared last so it is released first, before the Direct3D object that made it.
    Owned<Device> device_;
};

}  // namespace gfxtest
