/*
 * Provides the Direct3D object that the engine queries and creates its device from. The object is
 * built in one of two ways: from SDL, which reads display 0's modes once at creation, or from a
 * recording, which supplies its own modes. All mode queries filter that fixed list. Only the
 * default adapter and HAL devices are accepted. CreateDevice chooses the recording backend when a
 * recording was given and the OpenGL backend otherwise, then starts the device. If starting fails,
 * it keeps the backend's reason in createFailure_.
 */
#include "platform/gfx/Direct3D.h"

#include <SDL.h>

#include "platform/Window.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GlBackend.h"
#include "platform/gfx/Recording.h"
#include "platform/gfx/RecordingBackend.h"

namespace plat::gfx {
namespace {

bool IsDisplayFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

// The back-buffer formats a display format can present: itself and the
// same layout with alpha.
bool Presents(D3DFORMAT display, D3DFORMAT backBuffer) {
    // For example, an X8R8G8B8 display can present X8R8G8B8 or A8R8G8B8 back buffers but not
    // R5G6B5.
    return backBuffer == display || (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
           (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

bool IsSurfaceFormat(D3DFORMAT format) {
    return IsColorFormat(format) || format == D3DFMT_D16 || format == D3DFMT_D24S8 || format == D3DFMT_D24X8 ||
           format == D3DFMT_D32;
}

// Only bits per pixel decide the format, so 24-bit and 32-bit modes both map to X8R8G8B8. A mode
// of any other depth is listed under D3DFMT_UNKNOWN.
D3DFORMAT DisplayFormatOf(uint32_t sdlFormat) {
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
        case 24:
        case 32:
            return D3DFMT_X8R8G8B8;
        case 16:
            return D3DFMT_R5G6B5;
        case 15:
            return D3DFMT_X1R5G5B5;
        default:
            return D3DFMT_UNKNOWN;
    }
}

std::vector<D3DDISPLAYMODE> SdlDisplayModes() {
    std::vector<D3DDISPLAYMODE> modes;
    // A negative count from SDL means the loop never runs, so the list is empty. Modes whose query
    // fails or that report a zero size are dropped.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            modes.push_back(D3DDISPLAYMODE{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                                           static_cast<UINT>(mode.refresh_rate), DisplayFormatOf(mode.format)});
        }
    }
    return modes;
}

}  // namespace

Direct3D* Direct3DCreate9(UINT sdkVersion) {
    // Returns null when the SDK version does not match or video fails to start.
    if (sdkVersion != D3D_SDK_VERSION) {
        return nullptr;
    }
    if (!win::StartVideo()) {
        return nullptr;
    }
    return new Direct3D(nullptr, SdlDisplayModes());
}

Direct3D* CreateRecordingDirect3D(Recording* recording) {
    return recording != nullptr ? new Direct3D(recording, recording->modes) : nullptr;
}

Direct3D::Direct3D(Recording* recording, std::vector<D3DDISPLAYMODE> modes)
    : recording_(recording), modes_(std::move(modes)) {}

Direct3D::~Direct3D() = default;

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                                  BOOL windowed) const {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    // A windowed caller may leave the back-buffer format unknown to mean the display format. The
    // same request in full screen fails, because D3DFMT_UNKNOWN is never presentable.
    const D3DFORMAT backBuffer = windowed && backBufferFormat == D3DFMT_UNKNOWN ? displayFormat : backBufferFormat;
    if (type != D3DDEVTYPE_HAL || !IsDisplayFormat(displayFormat) || !Presents(displayFormat, backBuffer)) {
        return D3DERR_NOTAVAILABLE;
    }
    return S_OK;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                             D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) const {
    if (adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    DWORD levels = 0;
    // Quality levels are 1 for none, 2 or 4 samples and 2 for non-maskable. Any other sample
    // count, a non-HAL device or an unsupported surface format leaves 0, which gives
    // D3DERR_NOTAVAILABLE. The count is written even then.
    switch (multiSample) {
        case D3DMULTISAMPLE_NONE:
        case D3DMULTISAMPLE_2_SAMPLES:
        case D3DMULTISAMPLE_4_SAMPLES:
            levels = 1;
            break;
        case D3DMULTISAMPLE_NONMASKABLE:
            levels = 2;
            break;
    }
    if (type != D3DDEVTYPE_HAL || !IsSurfaceFormat(surfaceFormat)) {
        levels = 0;
    }
    if (qualityLevels != nullptr) {
        *qualityLevels = levels;
    }
    return levels > 0 ? S_OK : D3DERR_NOTAVAILABLE;
}

// Keeps the original order, so the mode index passed to EnumAdapterModes counts only modes of the
// requested format.
std::vector<D3DDISPLAYMODE> Direct3D::ModesOf(D3DFORMAT format) const {
    std::vector<D3DDISPLAYMODE> modes;
    for (const D3DDISPLAYMODE& mode : modes_) {
        if (mode.Format == format) {
            modes.push_back(mode);
        }
    }
    return modes;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) const {
    return adapter == D3DADAPTER_DEFAULT ? static_cast<UINT>(ModesOf(format).size()) : 0;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) const {
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(format);
    if (adapter != D3DADAPTER_DEFAULT || displayMode == nullptr || mode >= modes.size()) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = modes[mode];
    return S_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* params, Device** device) {
    // Cleared first so the text describes only this call; it stays empty after argument errors.
    createFailure_.clear();
    if (adapter != D3DADAPTER_DEFAULT || params == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (type != D3DDEVTYPE_HAL) {
        return D3DERR_NOTAVAILABLE;
    }
    if (params->hDeviceWindow == nullptr) {
        // The fallback is written back into the caller's parameters, as Start's resolved values
        // are.
        params->hDeviceWindow = focusWindow;
    }
    std::unique_ptr<Backend> backend;
    if (recording_ != nullptr) {
        backend = std::make_unique<RecordingBackend>(*recording_);
    } else {
        backend = std::make_unique<GlBackend>();
    }
    Owned<Device> created(new Device(std::move(backend)));
    const HRESULT status = created->Start(params);
    if (Failed(status)) {
        // The reason is copied out before the failed device is dropped, so GetCreateFailure-style
        // callers can still read it.
        createFailure_ = created->GetStartFailure();
        return status;
    }
    *device = created.release();
    return S_OK;
}

}  // namespace plat::gfx
