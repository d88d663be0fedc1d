/*
 * Holds the keyboard, mouse and focus state that subclasses feed through the protected setters and
 * that devices drain through TakeKeyboard and TakeMouse. Each key and button has a latch beside
 * its current state.
 */
#include "platform/input/InputBackend.h"

#include <cstddef>

namespace plat::input {

void InputBackend::TakeKeyboard(BYTE (&keys)[256]) {
    for (size_t code = 0; code < keys_.size(); ++code) {
        // Example: a key pressed and released between two takes has keys_ at 0 but its latch set,
        // so it reads 0x80 once and 0 on the next take.
        keys[code] = keysPressed_[code] ? 0x80 : keys_[code];
    }
    keysPressed_.fill(false);
}

MouseSample InputBackend::TakeMouse() {
    MouseSample sample = mouse_;
    for (size_t button = 0; button < sample.buttons.size(); ++button) {
        sample.buttons[button] = sample.buttons[button] || buttonsPressed_[button];
    }
    buttonsPressed_.fill(false);
    // Motion and wheel are deltas and restart from zero, while buttons keep their current state.
    mouse_.x = 0;
    mouse_.y = 0;
    mouse_.wheel = 0;
    return sample;
}

void InputBackend::SetKey(BYTE code, bool down) {
    keys_[code] = down ? 0x80 : 0x00;
    // A release never clears the latch; only a take or a focus loss does.
    keysPressed_[code] = keysPressed_[code] || down;
}

// Keys let go while another window has the focus send their releases
// there: the keyboard comes back with every key up.
void InputBackend::SetFocus(bool focused) {
    // Only the change from focused to unfocused counts, so repeated losses without regaining the
    // focus count once.
    if (focused_ && !focused) {
        ++focusLosses_;
        keys_.fill(0x00);
        keysPressed_.fill(false);
    }
    focused_ = focused;
}

void InputBackend::MoveMouse(LONG dx, LONG dy) {
    mouse_.x += dx;
    mouse_.y += dy;
}

void InputBackend::SetMouseButton(int button, bool down) {
    // Button numbers outside the four tracked are ignored.
    if (button >= 0 && button < static_cast<int>(mouse_.buttons.size())) {
        mouse_.buttons[static_cast<size_t>(button)] = down;
        buttonsPressed_[static_cast<size_t>(button)] = buttonsPressed_[static_cast<size_t>(button)] || down;
    }
}

}  // namespace plat::input
