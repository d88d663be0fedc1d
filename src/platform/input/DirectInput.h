#pragma once

#include <memory>

#include "platform/WinTypes.h"
#include "platform/input/Device.h"
#include "platform/input/InputBackend.h"

namespace plat::input {

// The input system: creates the keyboard, the mouse and game controllers,
// and lists the devices attached.
class DirectInput {
public:
    explicit DirectInput(std::shared_ptr<InputBackend> backend);

    HRESULT CreateDevice(REFGUID guid, std::unique_ptr<Device>& device) const;
    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACK callback, void* ref, DWORD flags) const;

private:
    void OfferJoysticks(LPDIENUMDEVICESCALLBACK callback, void* ref) const;

    std::shared_ptr<InputBackend> backend_;
};

// Creates the input system over SDL, or over the backend a test installed.
HRESULT DirectInput8Create(win::HINSTANCE instance, DWORD version, REFGUID interfaceId,
                           std::unique_ptr<DirectInput>& out);

// Tests install the backend every later DirectInput8Create uses; null
// restores SDL.
void SetInputBackend(std::shared_ptr<InputBackend> backend);

}  // namespace plat::input
