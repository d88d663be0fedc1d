#pragma once

#include <memory>

#include "platform/audio/SoundTypes.h"

namespace plat::audio {

class Device;

// The 3D listener of a device, taken from its primary buffer; it keeps the
// device alive after the primary buffer is gone. Coordinates are
// left-handed: x right, y up, z ahead.
class Listener {
public:
    explicit Listener(std::shared_ptr<Device> device) : device_(std::move(device)) {}

    // The record's size field must hold sizeof(DS3DLISTENER). Deferred
    // values are applied at once.
    HRESULT GetAllParameters(DS3DLISTENER* params) const;
    HRESULT SetAllParameters(const DS3DLISTENER* params, DWORD apply);

private:
    std::shared_ptr<Device> device_;
};

}  // namespace plat::audio
