#pragma once

#include "Render/RenderDevice.h"
#include "core/PRefPtr.h"
#include "platform/gfx/GfxFixture.h"

namespace rendertest {

// A 64 x 64 device published as the renderer's, on the recording backend or
// on OpenGL.
class RenderFixture : public gfxtest::DeviceFixture {
protected:
    void OpenDevice(bool recording) {
        Open(recording);
        SetRenderDevice(device_.get());
    }

    void TearDown() override {
        CollectGarbage();
        SetRenderDevice(nullptr);
    }
};

}  // namespace rendertest
