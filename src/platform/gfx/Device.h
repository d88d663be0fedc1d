#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Backend.h"
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/Unknown.h"

namespace plat::gfx {

class BaseTexture;
class CubeTexture;
class IndexBuffer;
class Resource;
class Surface;
class Texture;
class VertexBuffer;

// The graphics device: checks every call, keeps the state the engine sets,
// and hands valid work to its backend (OpenGL, or a recording for tests).
// Bound buffers, textures and surfaces are not referenced by the device: a
// resource that goes away is unbound.
class Device : public Unknown {
public:
    explicit Device(std::unique_ptr<Backend> backend);

    // Resolves the parameters (zero windowed sizes take the window's, an
    // unknown format takes A8R8G8B8) and writes them back.
    HRESULT Start(D3DPRESENT_PARAMETERS* params);
    // Why Start failed in the backend, in words; empty when it did not or
    // the backend cannot tell.
    std::string GetStartFailure() const { return backend_->StartFailure(); }

    // Lifetime of the device.
    HRESULT TestCooperativeLevel() const;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT GetDeviceCaps(D3DCAPS9* caps) const;
    HRESULT EvictManagedResources();
    // Test hook: the device reports itself lost until a successful Reset.
    void SimulateDeviceLoss();

    // The frame.
    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND window, const void* dirtyRegion);

    // Resources.
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** buffer,
                               HANDLE* shared);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IndexBuffer** buffer,
                              HANDLE* shared);
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          Texture** texture, HANDLE* shared);
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              CubeTexture** texture, HANDLE* shared);
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, Surface** surface,
                                        HANDLE* shared);

    // Streams and draws.
    HRESULT SetStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride);
    HRESULT GetStreamSource(UINT stream, VertexBuffer** buffer, UINT* offset, UINT* stride);
    HRESULT SetIndices(IndexBuffer* buffer);
    HRESULT GetIndices(IndexBuffer** buffer);
    HRESULT SetFVF(DWORD fvf);
    HRESULT GetFVF(DWORD* fvf) const;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount);
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);

    // States.
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) const;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
    HRESULT SetTexture(DWORD stage, BaseTexture* texture);
    // The getters of bound objects add a reference, as the original does.
    HRESULT GetTexture(DWORD stage, BaseTexture** texture);
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enabled) const;
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material) const;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport) const;

    // Targets.
    HRESULT GetRenderTarget(DWORD index, Surface** surface);
    // Also sets the viewport to the whole target.
    HRESULT SetRenderTarget(DWORD index, Surface* surface);
    HRESULT GetDepthStencilSurface(Surface** surface);
    HRESULT SetDepthStencilSurface(Surface* surface);
    HRESULT StretchRect(Surface* source, const RECT* sourceRect, Surface* dest, const RECT* destRect,
                        D3DTEXTUREFILTERTYPE filter);
    // Copies a render target into a memory surface of the same size.
    HRESULT GetRenderTargetData(Surface* renderTarget, Surface* dest);

    // Draws use the hook's program until it is set to null again.
    void SetProgramHook(ProgramHook* hook);

    // For the layer's own resources.
    Backend& GetBackend() { return *backend_; }
    const DeviceState& State() const { return state_; }
    uint32_t LossCount() const { return lossCount_; }
    void TrackResource(D3DPOOL pool, int delta);
    void ForgetResource(const Resource* resource);
    void ForgetSurface(const Surface* surface);

private:
    ~Device() override;

    HRESULT ResolveParameters(D3DPRESENT_PARAMETERS* params) const;
    template <class T>
    HRESULT MakeTexture(TextureSpec spec, DWORD usage, D3DPOOL pool, T** texture, HANDLE* shared);
    HRESULT CheckTexture(const TextureSpec& spec, DWORD usage, D3DPOOL pool, bool pointer, bool shared) const;
    void RestoreDefaults();
    HRESULT CheckDrawable(D3DPRIMITIVETYPE type, UINT primitiveCount) const;
    HRESULT CheckStream(UINT firstVertex, UINT vertexCount) const;
    HRESULT CheckIndexed(int32_t baseVertex, UINT startIndex, UINT indexCount) const;
    HRESULT Submit(const DrawCall& call);
    void ResetViewport();

    std::unique_ptr<Backend> backend_;
    D3DPRESENT_PARAMETERS params_{};
    DeviceState state_;
    std::unique_ptr<Surface> backBuffer_;
    std::unique_ptr<Surface> depthBuffer_;
    bool inScene_ = false;
    bool lost_ = false;
    uint32_t lossCount_ = 0;
    int defaultPoolResources_ = 0;
};

}  // namespace plat::gfx
