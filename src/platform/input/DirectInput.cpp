/*
 * DirectInput8Create checks the version and interface, takes the installed backend or a new SDL
 * one, and builds a DirectInput over it. CreateDevice hands out keyboard, mouse and controller
 * devices that share that backend, and EnumDevices reports them through the caller's callback. A
 * controller's GUID is GUID_Joystick with its id advanced by the controller index, so enumeration
 * and creation use the same numbering.
 */
#include "platform/input/DirectInput.h"

#include <cstdio>
#include <utility>

#include "platform/input/JoystickDevice.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/input/MouseDevice.h"
#include "platform/input/SdlInputBackend.h"

namespace plat::input {
namespace {

std::shared_ptr<InputBackend>& InstalledBackend() {
    // One slot, read by every later DirectInput8Create. A backend already given to a DirectInput
    // stays with it when the slot changes.
    static std::shared_ptr<InputBackend> installed;
    return installed;
}

DIDEVICEINSTANCE MakeInstance(GUID guid, DWORD type, const std::string& name) {
    DIDEVICEINSTANCE instance;
    instance.guidInstance = guid;
    instance.dwDevType = type;
    // Names longer than the buffer are truncated, and the result is always terminated.
    std::snprintf(instance.tszInstanceName, sizeof(instance.tszInstanceName), "%s", name.c_str());
    return instance;
}

}  // namespace

DirectInput::DirectInput(std::shared_ptr<InputBackend> backend) : backend_(std::move(backend)) {}

HRESULT DirectInput::CreateDevice(REFGUID guid, std::unique_ptr<Device>& device) const {
    if (guid == GUID_SysKeyboard) {
        device = std::make_unique<KeyboardDevice>(backend_);
        return DI_OK;
    }
    if (guid == GUID_SysMouse) {
        device = std::make_unique<MouseDevice>(backend_);
        return DI_OK;
    }
    // Any GUID other than the keyboard or mouse is taken as a controller id; for example,
    // GUID_Joystick.id + 2 gives index 2. Ids below the base, indices past the count and
    // controllers that fail to open all answer DIERR_DEVICENOTREG.
    const int index = static_cast<int>(guid.id - GUID_Joystick.id);
    if (guid.id < GUID_Joystick.id || index >= backend_->JoystickCount() || !backend_->OpenJoystick(index)) {
        return DIERR_DEVICENOTREG;
    }
    // The controller is opened before the device exists, and the device closes it in its
    // destructor.
    device = std::make_unique<JoystickDevice>(backend_, index);
    return DI_OK;
}

HRESULT DirectInput::EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACK callback, void* ref, DWORD) const {
    if (callback == nullptr) return DIERR_INVALIDPARAM;
    // Keyboard and mouse are listed only for the whole class, and a stop on either of them ends
    // the listing before the controllers. The flags are ignored.
    if (deviceClass == DI8DEVCLASS_ALL) {
        const DIDEVICEINSTANCE keyboard = MakeInstance(GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard");
        const DIDEVICEINSTANCE mouse = MakeInstance(GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse");
        if (callback(&keyboard, ref) == DIENUM_STOP || callback(&mouse, ref) == DIENUM_STOP) {
            return DI_OK;
        }
    }
    if (deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_GAMECTRL) {
        OfferJoysticks(callback, ref);
    }
    return DI_OK;
}

void DirectInput::OfferJoysticks(LPDIENUMDEVICESCALLBACK callback, void* ref) const {
    for (int i = 0; i < backend_->JoystickCount(); ++i) {
        const GUID guid{GUID_Joystick.id + static_cast<uint32_t>(i)};
        const DIDEVICEINSTANCE instance = MakeInstance(guid, DI8DEVTYPE_JOYSTICK, backend_->JoystickName(i));
        if (callback(&instance, ref) == DIENUM_STOP) {
            return;
        }
    }
}

HRESULT DirectInput8Create(win::HINSTANCE, DWORD version, REFGUID interfaceId, std::unique_ptr<DirectInput>& out) {
    // Only the exact version is accepted; older and newer versions get different errors.
    if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    if (!(interfaceId == IID_IDirectInput8)) return DIERR_NOINTERFACE;
    // Works on a copy of the slot, so the SDL fallback is never stored in it. Each call made
    // without an installed backend creates a new SDL backend.
    std::shared_ptr<InputBackend> backend = InstalledBackend();
    if (backend == nullptr) {
        backend = SdlInputBackend::Create();
    }
    if (backend == nullptr) {
        return E_FAIL;
    }
    out = std::make_unique<DirectInput>(std::move(backend));
    return DI_OK;
}

void SetInputBackend(std::shared_ptr<InputBackend> backend) { InstalledBackend() = std::move(backend); }

}  // namespace plat::input
