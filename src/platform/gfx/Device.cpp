/*
 * Checks each call of a Direct3D 9-style device and passes only valid ones to the Backend. The
 * bound state lives in one DeviceState, which setters change and mark dirty for the backend. Start
 * and Reset resolve and check presentation parameters, hand them to the backend, then rebuild the
 * default state around two surfaces that live as long as the device. A loss, simulated or begun by
 * Reset, holds lost_ until a Reset succeeds, and Reset is refused while TrackResource counts
 * default-pool resources. Dying resources unbind themselves through ForgetResource and
 * ForgetSurface, and draws are checked against the bound buffers' sizes before Submit.
 */
#include "platform/gfx/Device.h"

#include <algorithm>

#include "core/Budgets.h"
#include "core/LiveTexels.h"
#include "core/PLog.h"
#include "platform/Window.h"
#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexLayout.h"

namespace plat::gfx {
namespace {

// Every refusal logs its reason and returns the same D3DERR_INVALIDCALL, so only the log tells
// refusals apart.
HRESULT Refuse(const char* why) {
    LogMessage(GetLogStream(), 0, "Graphics call refused: %s", why);
    return D3DERR_INVALIDCALL;
}

// Textures take the color formats and three more; render targets, in CheckTexture, take only color
// formats.
bool IsTextureFormat(D3DFORMAT format) {
    return IsColorFormat(format) || format == D3DFMT_A4R4G4B4 || format == D3DFMT_A8 || format == D3DFMT_L8;
}

// Non-empty, with right and bottom exclusive: in a 640 x 480 surface {0, 0, 640, 480} fits, while
// a right of 641, or a left equal to the right, does not.
bool RectInside(const RECT& rect, const D3DSURFACE_DESC& desc) {
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           rect.right <= static_cast<int32_t>(desc.Width) && rect.bottom <= static_cast<int32_t>(desc.Height);
}

RECT WholeRect(const D3DSURFACE_DESC& desc) {
    return RECT{0, 0, static_cast<int32_t>(desc.Width), static_cast<int32_t>(desc.Height)};
}

// Depth buffers and system-memory surfaces never count, nor do texture levels made without
// D3DUSAGE_RENDERTARGET.
bool IsRenderTarget(const Surface& surface) {
    return surface.Kind() == SurfaceKind::BackBuffer ||
           (surface.Kind() == SurfaceKind::TextureLevel && (surface.Desc().Usage & D3DUSAGE_RENDERTARGET) != 0);
}

// The pool is always the default pool here; the memory-surface path overwrites it.
D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, DWORD usage, UINT width, UINT height, D3DMULTISAMPLE_TYPE multiSample) {
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.MultiSampleType = multiSample;
    desc.Width = width;
    desc.Height = height;
    return desc;
}

}  // namespace

Device::Device(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Device::~Device() = default;

HRESULT Device::ResolveParameters(D3DPRESENT_PARAMETERS* params) const {
    if (params == nullptr) {
        return Refuse("no presentation parameters");
    }
    const win::Window* window = params->hDeviceWindow;
    // Zero sizes are filled from the window's client area only when windowed with a window; any
    // zero size left over is refused below. The results are written back into the caller's
    // parameters.
    if (params->Windowed && window != nullptr) {
        params->BackBufferWidth = params->BackBufferWidth != 0 ? params->BackBufferWidth : window->ClientWidth();
        params->BackBufferHeight = params->BackBufferHeight != 0 ? params->BackBufferHeight : window->ClientHeight();
    }
    // Full screen too: the back buffer is ours, not the display's, so a
    // 16-bit request the adapter turned down still gets a device.
    if (params->BackBufferFormat == D3DFMT_UNKNOWN) {
        params->BackBufferFormat = D3DFMT_A8R8G8B8;
    }
    // A count of 0 means 1, so the limit below allows 1 to 3.
    params->BackBufferCount = std::max(1u, params->BackBufferCount);
    if (params->BackBufferWidth == 0 || params->BackBufferHeight == 0 ||
        params->BackBufferWidth > kMostTextureSidePixels || params->BackBufferHeight > kMostTextureSidePixels) {
        return Refuse("back-buffer size out of range");
    }
    if (!IsColorFormat(params->BackBufferFormat)) {
        return Refuse("unsupported back-buffer format");
    }
    if (params->BackBufferCount > 3) {
        return Refuse("more than three back buffers");
    }
    // Accepted: no multisampling, 2 or 4 samples at quality 0, or non-maskable at quality 0 or 1;
    // 4 samples at quality 1 is refused.
    const bool nonMaskable = params->MultiSampleType == D3DMULTISAMPLE_NONMASKABLE;
    const bool counted =
        params->MultiSampleType == D3DMULTISAMPLE_2_SAMPLES || params->MultiSampleType == D3DMULTISAMPLE_4_SAMPLES;
    if ((params->MultiSampleType != D3DMULTISAMPLE_NONE && !nonMaskable && !counted) ||
        params->MultiSampleQuality >= (nonMaskable ? 2u : 1u)) {
        return Refuse("unsupported multisampling");
    }
    if (params->MultiSampleType != D3DMULTISAMPLE_NONE && params->SwapEffect != D3DSWAPEFFECT_DISCARD) {
        return Refuse("multisampling needs the discard swap effect");
    }
    return S_OK;
}

HRESULT Device::Start(D3DPRESENT_PARAMETERS* params) {
    const HRESULT resolved = ResolveParameters(params);
    if (Failed(resolved)) {
        return resolved;
    }
    // params already holds the resolved values even when the backend fails; params_ and the state
    // change only on success.
    const HRESULT started = backend_->Start(*params);
    if (Failed(started)) {
        return started;
    }
    params_ = *params;
    RestoreDefaults();
    return S_OK;
}

void Device::RestoreDefaults() {
    // The whole state goes back to its defaults, dropping every binding, transform and render
    // state set before.
    const bool autoDepth = params_.EnableAutoDepthStencil != FALSE;
    state_ = DeviceState::Defaults(autoDepth);
    const D3DMULTISAMPLE_TYPE multiSample = params_.MultiSampleType;
    const UINT width = params_.BackBufferWidth;
    const UINT height = params_.BackBufferHeight;
    // Made on the first Start only; later calls resize the same objects.
    if (backBuffer_ == nullptr) {
        backBuffer_ = std::make_unique<Surface>(
            this, SurfaceKind::BackBuffer,
            SurfaceDesc(params_.BackBufferFormat, D3DUSAGE_RENDERTARGET, width, height, multiSample), 0, 0);
    }
    if (depthBuffer_ == nullptr) {
        depthBuffer_ = std::make_unique<Surface>(
            this, SurfaceKind::DepthBuffer,
            SurfaceDesc(params_.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, width, height, multiSample), 0, 0);
    }
    // The two surfaces outlive resets, so pointers held across one stay valid.
    backBuffer_->Resize(width, height, multiSample);
    depthBuffer_->Resize(width, height, multiSample);
    state_.renderTarget = backBuffer_.get();
    // Without an automatic depth buffer, no depth surface is bound, and Clear refuses depth or
    // stencil clears.
    state_.depthStencil = autoDepth ? depthBuffer_.get() : nullptr;
    ResetViewport();
}

// Called whenever the render target changes: the viewport covers all of it with depth 0 to 1, and
// the targets are marked dirty too.
void Device::ResetViewport() {
    const D3DSURFACE_DESC& desc = state_.renderTarget->Desc();
    state_.viewport = D3DVIEWPORT9{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    state_.dirty |= kDirtyViewport | kDirtyTargets;
}

// Only a device still lost reports this; a successful Reset clears it.
HRESULT Device::TestCooperativeLevel() const { return lost_ ? D3DERR_DEVICENOTRESET : S_OK; }

// Ends any open scene, so the first BeginScene after a Reset is not taken as nested.
void Device::SimulateDeviceLoss() {
    lost_ = true;
    inScene_ = false;
    ++lossCount_;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
    // Marked lost before any check, so every failed Reset leaves the device lost, and lossCount_
    // grows on each attempt.
    lost_ = true;
    inScene_ = false;
    ++lossCount_;
    // Every default-pool resource counted by TrackResource must be released first.
    if (defaultPoolResources_ > 0) {
        LogMessage(GetLogStream(), 0, "Device reset refused: %d default-pool resources still exist",
                   defaultPoolResources_);
        return D3DERR_INVALIDCALL;
    }
    // A null params reaches ResolveParameters as null and is refused there, so the write to
    // *params below happens only for a real pointer.
    D3DPRESENT_PARAMETERS resolved = params != nullptr ? *params : D3DPRESENT_PARAMETERS{};
    // A missing window falls back to the one from the last Start or Reset.
    resolved.hDeviceWindow = resolved.hDeviceWindow != nullptr ? resolved.hDeviceWindow : params_.hDeviceWindow;
    const HRESULT valid = ResolveParameters(params != nullptr ? &resolved : nullptr);
    if (Failed(valid)) {
        return valid;
    }
    const HRESULT reset = backend_->Reset(resolved);
    if (Failed(reset)) {
        return reset;
    }
    *params = resolved;
    params_ = resolved;
    RestoreDefaults();
    // lost_ clears only once both the backend and the state have been reset.
    lost_ = false;
    return S_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) const {
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *caps = backend_->GetCaps();
    return S_OK;
}

// Nothing to evict; always succeeds.
HRESULT Device::EvictManagedResources() { return S_OK; }

HRESULT Device::BeginScene() {
    // Loss is reported before the nesting check, so a lost device logs no refusal here.
    if (lost_) {
        return D3DERR_DEVICELOST;
    }
    if (inScene_) {
        return Refuse("BeginScene inside a scene");
    }
    inScene_ = true;
    backend_->BeginScene();
    return S_OK;
}

HRESULT Device::EndScene() {
    if (lost_) {
        return D3DERR_DEVICELOST;
    }
    if (!inScene_) {
        return Refuse("EndScene without BeginScene");
    }
    inScene_ = false;
    backend_->EndScene();
    return S_OK;
}

HRESULT Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
    if (lost_) {
        return D3DERR_DEVICELOST;
    }
    // Only whole-target clears: rectangles are refused when a count comes with them, while a zero
    // count or a null list means the whole target.
    if (count != 0 && rects != nullptr) {
        return Refuse("clear rectangles are not supported");
    }
    const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    // At least one flag, and none beyond target, depth and stencil.
    if (flags == 0 || (flags & ~known) != 0) {
        return Refuse("clear without valid flags");
    }
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && state_.depthStencil == nullptr) {
        return Refuse("depth clear without a depth surface");
    }
    if (z < 0.0f || z > 1.0f) {
        return Refuse("clear depth outside 0..1");
    }
    backend_->Clear(state_, flags, color, z, stencil);
    return S_OK;
}

HRESULT Device::Present(const RECT* sourceRect, const RECT* destRect, HWND window, const void* dirtyRegion) {
    if (lost_) {
        return D3DERR_DEVICELOST;
    }
    // Every argument must be null; only a whole present reaches the backend.
    if (sourceRect != nullptr || destRect != nullptr || window != nullptr || dirtyRegion != nullptr) {
        return Refuse("partial present is not supported");
    }
    backend_->Present();
    return S_OK;
}

// Only default-pool resources are counted, and only they block Reset.
void Device::TrackResource(D3DPOOL pool, int delta) {
    if (pool == D3DPOOL_DEFAULT) {
        defaultPoolResources_ += delta;
    }
}

// Each binding that points at the dying resource is cleared: the stream with its offset and
// stride, the indices, and every texture stage holding it, which also marks textures dirty.
void Device::ForgetResource(const Resource* resource) {
    if (state_.stream.buffer == resource) {
        state_.stream = StreamSource{};
    }
    if (state_.indices == resource) {
        state_.indices = nullptr;
    }
    for (BaseTexture*& texture : state_.textures) {
        if (texture == resource) {
            texture = nullptr;
            state_.dirty |= kDirtyTextures;
        }
    }
}

// Releasing the bound target sends drawing to the back buffer and resets the viewport to its size;
// other surfaces need nothing.
void Device::ForgetSurface(const Surface* surface) {
    if (state_.renderTarget == surface) {
        LogMessage(GetLogStream(), 0, "Render target released while set; drawing goes to the back buffer");
        state_.renderTarget = backBuffer_.get();
        ResetViewport();
    }
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, VertexBuffer** buffer,
                                   HANDLE* shared) {
    const VertexLayout layout = VertexLayout::FromFvf(fvf);
    // An fvf of 0 takes any length; a real format needs room for at least one vertex, so a 32-byte
    // layout refuses a 16-byte buffer.
    if (buffer == nullptr || shared != nullptr || length == 0 ||
        (fvf != 0 && (!layout.valid || length < layout.size))) {
        return Refuse("vertex buffer without a pointer, size or valid format");
    }
    // A buffer that is too large is reported as out of video memory, not as an invalid call.
    if (length > kMostDeviceBufferBytes) {
        LogMessage(GetLogStream(), 0, "Vertex buffer of %u bytes refused", length);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED) {
        return Refuse("vertex buffers live in the default or managed pool");
    }
    if (pool == D3DPOOL_MANAGED && (usage & D3DUSAGE_DYNAMIC) != 0) {
        return Refuse("a managed buffer cannot be dynamic");
    }
    // Only default-pool creation fails while lost; managed buffers can still be made.
    if (pool == D3DPOOL_DEFAULT && lost_) {
        return D3DERR_DEVICELOST;
    }
    Owned<VertexBuffer> created(new VertexBuffer(*this, length, usage, fvf, pool));
    // A 0 handle means the backend made no buffer, so the caller gets nothing.
    if (created->Handle() == 0) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = created.release();
    return S_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IndexBuffer** buffer,
                                  HANDLE* shared) {
    // At least 2 bytes, the size of one 16-bit index; 32-bit indices are refused.
    if (buffer == nullptr || shared != nullptr || length < 2 || format != D3DFMT_INDEX16) {
        return Refuse("index buffer without a pointer, size or 16-bit format");
    }
    if (length > kMostDeviceBufferBytes) {
        LogMessage(GetLogStream(), 0, "Index buffer of %u bytes refused", length);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED) {
        return Refuse("index buffers live in the default or managed pool");
    }
    if (pool == D3DPOOL_MANAGED && (usage & D3DUSAGE_DYNAMIC) != 0) {
        return Refuse("a managed buffer cannot be dynamic");
    }
    if (pool == D3DPOOL_DEFAULT && lost_) {
        return D3DERR_DEVICELOST;
    }
    Owned<IndexBuffer> created(new IndexBuffer(*this, length, usage, pool));
    // As for vertex buffers, a 0 handle hands nothing out.
    if (created->Handle() == 0) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *buffer = created.release();
    return S_OK;
}

HRESULT Device::CheckTexture(const TextureSpec& spec, DWORD usage, D3DPOOL pool, bool pointer, bool shared) const {
    // The caller passes only whether the out-pointer and the shared handle were given.
    if (!pointer || shared || spec.width == 0 || spec.height == 0 || spec.width > kMostTextureSidePixels ||
        spec.height > kMostTextureSidePixels) {
        return Refuse("texture without a pointer or with a size out of range");
    }
    if (spec.renderTarget ? !IsColorFormat(spec.format) : !IsTextureFormat(spec.format)) {
        return Refuse("unsupported texture format");
    }
    if ((pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED) || (spec.renderTarget && pool != D3DPOOL_DEFAULT)) {
        return Refuse("textures live in the default or managed pool, render targets in the default pool");
    }
    // A levels value of 0 passes here and means the full chain, which MakeTexture fills in.
    if (spec.levels > FullMipCount(spec.width, spec.height)) {
        return Refuse("more mip levels than the size allows");
    }
    if (spec.renderTarget && spec.cube) {
        return Refuse("cube render targets are not supported");
    }
    if (pool == D3DPOOL_DEFAULT && lost_) {
        return D3DERR_DEVICELOST;
    }
    return S_OK;
}

template <class T>
HRESULT Device::MakeTexture(TextureSpec spec, DWORD usage, D3DPOOL pool, T** texture, HANDLE* shared) {
    const HRESULT status = CheckTexture(spec, usage, pool, texture != nullptr, shared != nullptr);
    if (Failed(status)) {
        return status;
    }
    // Resolved before the texel reservation, so the whole chain counts against the ceiling.
    spec.levels = spec.levels == 0 ? FullMipCount(spec.width, spec.height) : spec.levels;
    TextureStore store;
    // The reservation is taken before the backend texture is made, and both failures report out of
    // video memory; on success the texture takes the store by move.
    if (!store.TakeTexels(spec)) {
        LogMessage(GetLogStream(), 0,
                   "Texture of %u x %u refused: its %llu texels would take the textures alive past %llu texels",
                   spec.width, spec.height, static_cast<unsigned long long>(spec.Texels()),
                   static_cast<unsigned long long>(LiveTexels::Ceiling()));
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    if (!store.Create(*backend_, spec)) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = new T(*this, spec, usage, pool, std::move(store));
    return S_OK;
}

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              Texture** texture, HANDLE* shared) {
    // D3DUSAGE_RENDERTARGET decides the render-target flag; the last field, false, makes a 2-D
    // texture.
    const TextureSpec spec{width, height, levels, format, (usage & D3DUSAGE_RENDERTARGET) != 0, false};
    return MakeTexture(spec, usage, pool, texture, shared);
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  CubeTexture** texture, HANDLE* shared) {
    // One edge for both sides, and true for a cube.
    const TextureSpec spec{edge, edge, levels, format, (usage & D3DUSAGE_RENDERTARGET) != 0, true};
    return MakeTexture(spec, usage, pool, texture, shared);
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, Surface** surface,
                                            HANDLE* shared) {
    // Memory surfaces are system-memory, A8R8G8B8 or X8R8G8B8, and no larger than a texture side.
    if (surface == nullptr || shared != nullptr || width == 0 || height == 0 || width > kMostTextureSidePixels ||
        height > kMostTextureSidePixels || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) ||
        pool != D3DPOOL_SYSTEMMEM) {
        return Refuse("memory surfaces are 32-bit, in the system-memory pool, of a sane size");
    }
    D3DSURFACE_DESC desc = SurfaceDesc(format, 0, width, height, D3DMULTISAMPLE_NONE);
    // SurfaceDesc sets the default pool, so the requested pool is put back.
    desc.Pool = pool;
    *surface = new Surface(nullptr, SurfaceKind::SystemMemory, desc, 0, 0);
    return S_OK;
}

HRESULT Device::SetStreamSource(UINT stream, VertexBuffer* buffer, UINT offset, UINT stride) {
    if (stream != 0) {
        return Refuse("only stream 0 is supported");
    }
    // A null buffer unbinds and skips these checks; otherwise the offset must start inside the
    // buffer.
    if (buffer != nullptr && (stride == 0 || offset >= buffer->Size())) {
        return Refuse("stream with no stride or an offset past the buffer");
    }
    state_.stream = StreamSource{buffer, offset, stride};
    return S_OK;
}

HRESULT Device::GetStreamSource(UINT stream, VertexBuffer** buffer, UINT* offset, UINT* stride) {
    if (stream != 0 || buffer == nullptr || offset == nullptr || stride == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = state_.stream.buffer;
    *offset = state_.stream.offset;
    *stride = state_.stream.stride;
    // The caller gets a reference of its own to release.
    if (*buffer != nullptr) {
        (*buffer)->AddRef();
    }
    return S_OK;
}

HRESULT Device::GetIndices(IndexBuffer** buffer) {
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = state_.indices;
    if (*buffer != nullptr) {
        (*buffer)->AddRef();
    }
    return S_OK;
}

HRESULT Device::SetIndices(IndexBuffer* buffer) {
    // Not checked: a null buffer unbinds, and indexed draws check the indices when they run.
    state_.indices = buffer;
    return S_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
    // A format is stored only if VertexLayout can describe it; CheckDrawable checks it again at
    // each draw.
    if (!VertexLayout::FromFvf(fvf).valid) {
        return Refuse("unsupported vertex format");
    }
    state_.fvf = fvf;
    return S_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) const {
    if (fvf == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = state_.fvf;
    return S_OK;
}

// Checks shared by every draw, in this order: loss, a nonzero vertex count, then a usable vertex
// format.
HRESULT Device::CheckDrawable(D3DPRIMITIVETYPE type, UINT primitiveCount) const {
    if (lost_) {
        return D3DERR_DEVICELOST;
    }
    // VertexCountOf gives 0 for no primitives or an unknown type, and its count drives the bounds
    // checks that follow.
    if (VertexCountOf(type, primitiveCount) == 0) {
        return Refuse("draw of no primitives or of an unknown type");
    }
    if (!VertexLayout::FromFvf(state_.fvf).valid) {
        return Refuse("draw without a vertex format");
    }
    return S_OK;
}

// Vertices firstVertex to firstVertex + vertexCount must lie in the bound buffer, counted in 64
// bits so nothing wraps: offset 0, first vertex 10 and 6 vertices of stride 32 need 512 bytes,
// which a 500-byte buffer refuses.
HRESULT Device::CheckStream(UINT firstVertex, UINT vertexCount) const {
    const StreamSource& stream = state_.stream;
    if (stream.buffer == nullptr) {
        return Refuse("draw without a stream source");
    }
    if (stream.buffer->IsLost()) {
        return D3DERR_DEVICELOST;
    }
    // A stride may be larger than the vertex size, padding each vertex, but never smaller.
    if (stream.stride < VertexLayout::FromFvf(state_.fvf).size) {
        return Refuse("stream stride smaller than the vertex format");
    }
    const uint64_t end = stream.offset + (static_cast<uint64_t>(firstVertex) + vertexCount) * stream.stride;
    if (end > stream.buffer->Size()) {
        return Refuse("draw reads past the vertex buffer");
    }
    return S_OK;
}

// indexCount is the draw's vertex count from VertexCountOf, one index per vertex.
HRESULT Device::CheckIndexed(int32_t baseVertex, UINT startIndex, UINT indexCount) const {
    const IndexBuffer* indices = state_.indices;
    if (indices == nullptr) {
        return Refuse("indexed draw without indices");
    }
    if (indices->IsLost()) {
        return D3DERR_DEVICELOST;
    }
    // The index range is summed in 64 bits; a negative base vertex is refused outright.
    if (baseVertex < 0 || static_cast<uint64_t>(startIndex) + indexCount > indices->IndexCount()) {
        return Refuse("indexed draw outside the index buffer");
    }
    // Every index must name a vertex in the buffer; the whole buffer's
    // largest index answers most draws without a walk over the range.
    const UINT base = static_cast<UINT>(baseVertex);
    // A largest index of 99 with base 10 needs vertices through 109, so this calls CheckStream(10,
    // 100); the draw's own index range is walked only when that fails.
    if (Succeeded(CheckStream(base, indices->MaxIndex() + 1u))) {
        return S_OK;
    }
    // The walk's result stands, whether success or refusal.
    return CheckStream(base, indices->MaxIndex(startIndex, indexCount) + 1u);
}

// Reached only after a draw's checks pass; the backend gets the whole state along with the call.
HRESULT Device::Submit(const DrawCall& call) {
    // The backend's stores of buffers never written are made from their
    // cleared copies.
    if (state_.stream.buffer != nullptr && call.userVertices == nullptr) {
        state_.stream.buffer->KeepCopy();
    }
    // Index copies are made only for indexed draws; a bound index buffer that the draw does not
    // use is left alone.
    if (state_.indices != nullptr && call.indexed) {
        state_.indices->KeepCopy();
    }
    backend_->Draw(state_, call);
    return S_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    HRESULT status = CheckDrawable(type, primitiveCount);
    // The stream is checked only if the draw itself passed, so the first failure is the one
    // returned.
    status = Succeeded(status) ? CheckStream(startVertex, VertexCountOf(type, primitiveCount)) : status;
    if (Failed(status)) {
        return status;
    }
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.startVertex = startVertex;
    return Submit(call);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, UINT minIndex, UINT numVertices,
                                     UINT startIndex, UINT primitiveCount) {
    HRESULT status = CheckDrawable(type, primitiveCount);
    // The indices are bounded by the draw's vertex count; minIndex and numVertices are passed on
    // as given.
    status = Succeeded(status) ? CheckIndexed(baseVertex, startIndex, VertexCountOf(type, primitiveCount)) : status;
    if (Failed(status)) {
        return status;
    }
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.indexed = true;
    call.baseVertex = baseVertex;
    call.minIndex = minIndex;
    call.numVertices = numVertices;
    call.startIndex = startIndex;
    return Submit(call);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
    const HRESULT status = CheckDrawable(type, primitiveCount);
    if (Failed(status)) {
        return status;
    }
    // Vertices in memory can't be bounded; only the pointer and a stride no shorter than the
    // format are checked.
    if (vertices == nullptr || stride < VertexLayout::FromFvf(state_.fvf).size) {
        return Refuse("draw from memory without vertices or with a short stride");
    }
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.userVertices = vertices;
    call.userStride = stride;
    // As on the original interface, stream 0 is unbound afterwards.
    state_.stream = StreamSource{};
    return Submit(call);
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
    if (matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Only world, view and projection are kept; each change marks the transforms dirty.
    switch (type) {
        case D3DTS_WORLD:
            state_.world = *matrix;
            break;
        case D3DTS_VIEW:
            state_.view = *matrix;
            break;
        case D3DTS_PROJECTION:
            state_.projection = *matrix;
            break;
        default:
            return Refuse("unsupported transform");
    }
    state_.dirty |= kDirtyTransforms;
    return S_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) const {
    if (matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    switch (type) {
        case D3DTS_WORLD:
            *matrix = state_.world;
            return S_OK;
        case D3DTS_VIEW:
            *matrix = state_.view;
            return S_OK;
        case D3DTS_PROJECTION:
            *matrix = state_.projection;
            return S_OK;
    }
    // Other types get INVALIDCALL with no log line, unlike SetTransform.
    return D3DERR_INVALIDCALL;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    // The state value indexes renderStates directly, so it must be below kRenderStateCount.
    if (state >= kRenderStateCount) {
        return Refuse("unknown render state");
    }
    state_.renderStates[state] = value;
    state_.dirty |= kDirtyRenderStates;
    return S_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) const {
    if (state >= kRenderStateCount || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.renderStates[state];
    return S_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= kMaxTextureStages || type >= kStageStateCount) {
        return Refuse("unknown texture stage state");
    }
    state_.stageStates[stage][type] = value;
    // Stage and sampler states share the textures dirty bit with SetTexture.
    state_.dirty |= kDirtyTextures;
    return S_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const {
    if (stage >= kMaxTextureStages || type >= kStageStateCount || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.stageStates[stage][type];
    return S_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= kMaxTextureStages || type >= kSamplerStateCount) {
        return Refuse("unknown sampler state");
    }
    state_.samplerStates[sampler][type] = value;
    state_.dirty |= kDirtyTextures;
    return S_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const {
    if (sampler >= kMaxTextureStages || type >= kSamplerStateCount || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.samplerStates[sampler][type];
    return S_OK;
}

HRESULT Device::SetTexture(DWORD stage, BaseTexture* texture) {
    if (stage >= kMaxTextureStages) {
        return Refuse("texture stage out of range");
    }
    // Null unbinds the stage; both 2-D and cube textures fit any stage.
    state_.textures[stage] = texture;
    state_.dirty |= kDirtyTextures;
    return S_OK;
}

HRESULT Device::GetTexture(DWORD stage, BaseTexture** texture) {
    if (stage >= kMaxTextureStages || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = state_.textures[stage];
    if (*texture != nullptr) {
        (*texture)->AddRef();
    }
    return S_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enabled) const {
    if (index >= kMaxLights || enabled == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *enabled = state_.lightEnabled[index] ? TRUE : FALSE;
    return S_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (index >= kMaxLights || light == nullptr) {
        return Refuse("light slot out of range or no light");
    }
    // Only these three light types are accepted; a zero range passes, a negative one is refused,
    // and other fields are stored as given.
    const bool known =
        light->Type == D3DLIGHT_POINT || light->Type == D3DLIGHT_SPOT || light->Type == D3DLIGHT_DIRECTIONAL;
    if (!known || light->Range < 0.0f) {
        return Refuse("light of unknown type or negative range");
    }
    state_.lights[index] = *light;
    state_.dirty |= kDirtyLights;
    return S_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) const {
    if (index >= kMaxLights || light == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *light = state_.lights[index];
    return S_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
    if (index >= kMaxLights) {
        return Refuse("light slot out of range");
    }
    state_.lightEnabled[index] = enable != FALSE;
    state_.dirty |= kDirtyLights;
    return S_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    state_.material = *material;
    // Material changes share the lights dirty bit.
    state_.dirty |= kDirtyLights;
    return S_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) const {
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *material = state_.material;
    return S_OK;
}

void Device::SetProgramHook(ProgramHook* hook) {
    state_.program = hook;
    // Marks every dirty bit, so all of the state goes to the backend again with the new hook; a
    // null hook is stored as given.
    state_.dirty |= kDirtyAll;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const D3DSURFACE_DESC& target = state_.renderTarget->Desc();
    // Written so nothing wraps: in a 640-wide target, X 600 with Width 50 fails because 50 > 640 -
    // 600. A MinZ equal to MaxZ passes.
    const bool inside = viewport->Width > 0 && viewport->Height > 0 && viewport->X < target.Width &&
                        viewport->Y < target.Height && viewport->Width <= target.Width - viewport->X &&
                        viewport->Height <= target.Height - viewport->Y;
    const bool depthRange = viewport->MinZ >= 0.0f && viewport->MinZ <= viewport->MaxZ && viewport->MaxZ <= 1.0f;
    if (!inside || !depthRange) {
        return Refuse("viewport outside the render target");
    }
    state_.viewport = *viewport;
    state_.dirty |= kDirtyViewport;
    return S_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) const {
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = state_.viewport;
    return S_OK;
}

// Only index 0; the target comes from the state with a reference added for the caller.
HRESULT Device::GetRenderTarget(DWORD index, Surface** surface) {
    if (index != 0 || surface == nullptr) {
        return Refuse("only render target 0 exists");
    }
    *surface = state_.renderTarget;
    (*surface)->AddRef();
    return S_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, Surface* surface) {
    // Depth buffers and plain memory surfaces can't be targets; the viewport is reset to the new
    // target's size.
    if (index != 0 || surface == nullptr || !IsRenderTarget(*surface)) {
        return Refuse("render target 0 must be a render-target surface");
    }
    state_.renderTarget = surface;
    ResetViewport();
    return S_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** surface) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // No depth surface is bound when automatic depth was off, or after
    // SetDepthStencilSurface(nullptr).
    if (state_.depthStencil == nullptr) {
        return D3DERR_NOTFOUND;
    }
    *surface = state_.depthStencil;
    (*surface)->AddRef();
    return S_OK;
}

HRESULT Device::SetDepthStencilSurface(Surface* surface) {
    // Null unbinds; the depth surface's size is not compared with the target's.
    if (surface != nullptr && surface->Kind() != SurfaceKind::DepthBuffer) {
        return Refuse("not a depth surface");
    }
    state_.depthStencil = surface;
    state_.dirty |= kDirtyTargets;
    return S_OK;
}

HRESULT Device::StretchRect(Surface* source, const RECT* sourceRect, Surface* dest, const RECT* destRect,
                            D3DTEXTUREFILTERTYPE filter) {
    if (lost_) {
        return D3DERR_DEVICELOST;
    }
    // Source and destination must be distinct render targets, and only the destination must be
    // without multisampling, so a multisampled source is allowed.
    if (source == nullptr || dest == nullptr || source == dest || !IsRenderTarget(*source) || !IsRenderTarget(*dest) ||
        dest->Desc().MultiSampleType != D3DMULTISAMPLE_NONE) {
        return Refuse("stretch between two different render targets, into one without multisampling");
    }
    const RECT from = sourceRect != nullptr ? *sourceRect : WholeRect(source->Desc());
    const RECT to = destRect != nullptr ? *destRect : WholeRect(dest->Desc());
    // Null rectangles mean the whole surface; filters above D3DTEXF_LINEAR are refused.
    if (!RectInside(from, source->Desc()) || !RectInside(to, dest->Desc()) || filter > D3DTEXF_LINEAR) {
        return Refuse("stretch rectangle outside its surface, or an unsupported filter");
    }
    backend_->StretchRect(*source, from, *dest, to, filter);
    return S_OK;
}

HRESULT Device::GetRenderTargetData(Surface* renderTarget, Surface* dest) {
    if (lost_) {
        return D3DERR_DEVICELOST;
    }
    // Only sizes are compared, not formats; the pixels land at the destination's pitch through
    // BitsToOverwrite.
    if (renderTarget == nullptr || dest == nullptr || !IsRenderTarget(*renderTarget) ||
        dest->Kind() != SurfaceKind::SystemMemory || renderTarget->Desc().Width != dest->Desc().Width ||
        renderTarget->Desc().Height != dest->Desc().Height) {
        return Refuse("render-target data goes to a memory surface of the same size");
    }
    backend_->ReadPixels(*renderTarget, dest->BitsToOverwrite(), dest->Pitch());
    return S_OK;
}

}  // namespace plat::gfx
