#include "platform/input/InputBackend.h"

#include <algorithm>

namespace plat::input {

void InputBackend::ReadKeyboard(BYTE (&keys)[256]) const { std::copy(keys_.begin(), keys_.end(), keys); }

MouseSample InputBackend::TakeMouse() {
    const MouseSample sample = mouse_;
    mouse_.x = 0;
    mouse_.y = 0;
    mouse_.wheel = 0;
    return sample;
}

void InputBackend::SetFocus(bool focused) {
    if (focused_ && !focused) {
        ++focusLosses_;
    }
    focused_ = focused;
}

void InputBackend::MoveMouse(LONG dx, LONG dy) {
    mouse_.x += dx;
    mouse_.y += dy;
}

void InputBackend::SetMouseButton(int button, bool down) {
    if (button >= 0 && button < static_cast<int>(mouse_.buttons.size())) {
        mouse_.buttons[static_cast<size_t>(button)] = down;
    }
}

}  // namespace plat::input
