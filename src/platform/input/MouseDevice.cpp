/*
 * Presents the mouse as three relative axes and four buttons laid out as a DIMOUSESTATE. Each read
 * takes the backend's counts since the last take and adds them to running totals. It then reports
 * either the totals (absolute axis mode) or the fresh counts. Acquiring drops any pending counts
 * and, when exclusive, captures the pointer; the capture flag makes sure release and destruction
 * undo only a capture that this device made.
 */
#include "platform/input/MouseDevice.h"

#include <cstddef>
#include <cstdio>
#include <utility>

namespace plat::input {

MouseDevice::MouseDevice(std::shared_ptr<InputBackend> backend)
    : Device(std::move(backend), DeviceKind::Mouse, c_dfDIMouse) {}

// Giving the pointer back here means a captured mouse is released even when the device is
// destroyed while still acquired.
MouseDevice::~MouseDevice() { OnReleased(); }

std::vector<DIDEVICEOBJECTINSTANCE> MouseDevice::Objects() const {
    constexpr const char* kAxes[] = {"X", "Y", "Wheel"};
    std::vector<DIDEVICEOBJECTINSTANCE> objects;
    for (DWORD i = 0; i < 3; ++i) {
        DIDEVICEOBJECTINSTANCE axis;
        // The axes are consecutive LONGs from offset 0: X at 0, Y at sizeof(LONG) and Wheel at
        // twice that, matching lX, lY and lZ.
        axis.dwOfs = i * sizeof(LONG);
        axis.dwType = DIDFT_RELAXIS | DIDFT_MakeInstance(i);
        std::snprintf(axis.tszName, sizeof(axis.tszName), "%s", kAxes[i]);
        objects.push_back(axis);
    }
    for (DWORD i = 0; i < 4; ++i) {
        DIDEVICEOBJECTINSTANCE button;
        button.dwOfs = static_cast<DWORD>(offsetof(DIMOUSESTATE, rgbButtons)) + i;
        button.dwType = DIDFT_PSHBUTTON | DIDFT_MakeInstance(i);
        std::snprintf(button.tszName, sizeof(button.tszName), "Button %u", i);
        objects.push_back(button);
    }
    return objects;
}

void MouseDevice::ReadState(void* data) {
    const MouseSample sample = Backend().TakeMouse();
    const LONG moved[3] = {sample.x, sample.y, sample.wheel};
    const bool absolute = AxisMode() == DIPROPAXISMODE_ABS;
    for (int i = 0; i < 3; ++i) {
        // The totals grow on every read in either mode, so switching to absolute mode reports
        // everything summed so far.
        position_[i] += moved[i];
    }
    auto& state = *static_cast<DIMOUSESTATE*>(data);
    state.lX = absolute ? position_[0] : moved[0];
    state.lY = absolute ? position_[1] : moved[1];
    state.lZ = absolute ? position_[2] : moved[2];
    for (size_t i = 0; i < 4; ++i) {
        // A button reads 0x80 when it is down and 0 when it is up, as keys do.
        state.rgbButtons[i] = sample.buttons[i] ? 0x80 : 0x00;
    }
}

void MouseDevice::OnAcquired() {
    // The sample is thrown away so that motion from before acquisition does not appear in the
    // first read.
    Backend().TakeMouse();
    if (IsExclusive()) {
        Backend().SetMouseCaptured(true);
        captured_ = true;
    }
}

void MouseDevice::OnReleased() {
    if (captured_) {
        Backend().SetMouseCaptured(false);
        captured_ = false;
    }
}

}  // namespace plat::input
