#pragma once

#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Unknown.h"

namespace plat::gfx {

class Device;
struct Recording;

// The adapter: format and multisampling checks, display modes, and device
// creation. Made for OpenGL by Direct3DCreate9, or over a test recording.
class Direct3D : public Unknown {
public:
    UINT GetAdapterCount() const { return 1; }
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) const;
    // Non-maskable multisampling has two quality levels: 2 and 4 samples.
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) const;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) const;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) const;
    // The focus window stands in for a parameter block without a window.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, Device** device);
    // Why the last CreateDevice failed, in words for the player; empty after
    // one that succeeded, or when the device cannot tell.
    const std::string& GetCreateFailure() const { return createFailure_; }

private:
    friend Direct3D* Direct3DCreate9(UINT sdkVersion);
    friend Direct3D* CreateRecordingDirect3D(Recording* recording);

    Direct3D(Recording* recording, std::vector<D3DDISPLAYMODE> modes);
    ~Direct3D() override;

    std::vector<D3DDISPLAYMODE> ModesOf(D3DFORMAT format) const;

    Recording* recording_;
    std::vector<D3DDISPLAYMODE> modes_;
    std::string createFailure_;
};

// The OpenGL adapter; null for an unknown version or without video.
Direct3D* Direct3DCreate9(UINT sdkVersion);
// An adapter whose devices write into the recording; it lists the
// recording's display modes.
Direct3D* CreateRecordingDirect3D(Recording* recording);

}  // namespace plat::gfx
