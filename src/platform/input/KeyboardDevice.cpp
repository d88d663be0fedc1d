/*
 * Presents the keyboard to the device layer. Objects lists one push button per key-table entry,
 * using the scan code as both its offset and its instance. ReadState fills the caller's buffer
 * from the backend's key array.
 */
#include "platform/input/KeyboardDevice.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

#include "platform/input/KeyMap.h"

namespace plat::input {

KeyboardDevice::KeyboardDevice(std::shared_ptr<InputBackend> backend)
    : Device(std::move(backend), DeviceKind::Keyboard, c_dfDIKeyboard) {}

std::vector<DIDEVICEOBJECTINSTANCE> KeyboardDevice::Objects() const {
    std::vector<DIDEVICEOBJECTINSTANCE> keys;
    for (const KeyPair& key : KeyTable()) {
        DIDEVICEOBJECTINSTANCE object;
        // The offset is the scan code, so each object names the byte that a read fills for that
        // key.
        object.dwOfs = key.dik;
        object.dwType = DIDFT_PSHBUTTON | DIDFT_MakeInstance(key.dik);
        std::snprintf(object.tszName, sizeof(object.tszName), "%s",
                      SDL_GetScancodeName(static_cast<SDL_Scancode>(key.sdlScancode)));
        keys.push_back(object);
    }
    return keys;
}

// The caller's buffer must hold 256 bytes; the cast lets TakeKeyboard write into it as a
// fixed-size array.
void KeyboardDevice::ReadState(void* data) { Backend().TakeKeyboard(*static_cast<BYTE(*)[256]>(data)); }

}  // namespace plat::input
