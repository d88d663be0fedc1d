/*
 * Gives render tests a device whose backend records buffer uploads and does nothing else with
 * them. UploadDevice builds the device over an UploadBackend, starts it windowed and makes it the
 * render device, keeping a raw pointer to the backend the device owns. A test sets watching, runs
 * the step it checks, reads discards, lengths or Bytes(), and calls Forget before the next watched
 * step.
 */
#pragma once

#include <memory>
#include <vector>

#include "Render/RenderDevice.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxFixture.h"
#include "platform/gfx/RecordingBackend.h"

namespace rendertest {

// Records whether each buffer upload made while watching discards, and how
// many bytes it carries.
class UploadBackend : public plat::gfx::RecordingBackend {
public:
    using RecordingBackend::RecordingBackend;
    void UploadBuffer(plat::gfx::BackendHandle, const uint8_t*, plat::gfx::UINT, plat::gfx::UINT, plat::gfx::UINT length, bool discard) override {
        // Uploads made while watching is false leave no record, so setup work does not count.
        if (watching) {
            discards.push_back(discard);
            lengths.push_back(length);
        }
    }
    plat::gfx::UINT Bytes() const {
        plat::gfx::UINT total = 0;
        for (const plat::gfx::UINT length : lengths) {
            total += length;
        }
        return total;
    }
    // Both vectors are cleared together, so entry i of each still describes the same upload.
    void Forget() {
        discards.clear();
        lengths.clear();
    }

    bool watching = false;
    std::vector<bool> discards;
    std::vector<plat::gfx::UINT> lengths;
};

// A device over an upload recorder, made the render device.
struct UploadDevice {
    explicit UploadDevice(plat::gfx::Recording& recording) {
        auto backend = std::make_unique<UploadBackend>(recording);
        // The pointer is taken before ownership moves into the device and stays valid only while
        // device lives.
        uploads = backend.get();
        device.reset(new plat::gfx::Device(std::move(backend)));
        plat::gfx::D3DPRESENT_PARAMETERS params = gfxtest::WindowedParameters(nullptr);
        // Start's result is kept rather than asserted, so each test decides how to treat a failed
        // start.
        started = device->Start(&params) == plat::S_OK;
        SetRenderDevice(device.get());
    }

    UploadBackend* uploads = nullptr;
    plat::gfx::Owned<plat::gfx::Device> device;
    bool started = false;
};

}  // namespace rendertest
