#pragma once

namespace plat::gfx {
class Device;
}

// A post effect the frame runs between its layers: it begins before the
// first layer at 120 or above and ends at a later layer at 195 or above.
class CPPostEffect {
public:
    CPPostEffect() = default;
    virtual ~CPPostEffect() = default;
    CPPostEffect(const CPPostEffect&) = delete;
    CPPostEffect& operator=(const CPPostEffect&) = delete;

    virtual void Init(plat::gfx::Device* device) = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
    virtual void OnLostDevice() = 0;
    virtual void Release() = 0;
};
