/*
 * Maps a backend controller onto DIJOYSTATE2. The constructor reads the controller's shape and
 * clamps its counts to the state's arrays. Objects lists axes, then hats, then buttons, with their
 * offsets in the state. ReadState scales each axis into the range stored for it. Range properties
 * find their axis through AxisOf, which walks Objects, so only axes the controller has can be
 * named by id or offset.
 */
#include "platform/input/JoystickDevice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

namespace plat::input {
namespace {

constexpr int kMaxButtons = 128;
constexpr int kMaxPovs = 4;

DIDEVICEOBJECTINSTANCE MakeObject(DWORD offset, DWORD type, const char* kind, int number) {
    DIDEVICEOBJECTINSTANCE object;
    object.dwOfs = offset;
    object.dwType = type;
    std::snprintf(object.tszName, sizeof(object.tszName), "%s %d", kind, number);
    return object;
}

// Maps -32768..32767 linearly onto min..max and rounds, in double so the span cannot overflow a
// LONG. With the default 0..65535, -32768 gives 0, 32767 gives 65535 and 0 gives 32768. With
// -1000..1000, 0 gives -1000 + 1000.015, which rounds to 0.
LONG Scale(int16_t value, LONG min, LONG max) {
    const double span = static_cast<double>(max) - static_cast<double>(min);
    return static_cast<LONG>(std::lround(min + (value + 32768.0) * span / 65535.0));
}

// Axes 0 to 5 are the six named fields, and 6 and 7 are the two sliders. Callers keep axis below
// kMaxAxes.
LONG& AxisField(DIJOYSTATE2& state, size_t axis) {
    switch (axis) {
        case 0: return state.lX;
        case 1: return state.lY;
        case 2: return state.lZ;
        case 3: return state.lRx;
        case 4: return state.lRy;
        case 5: return state.lRz;
        default: return state.rglSlider[axis - 6];
    }
}

}  // namespace

JoystickDevice::JoystickDevice(std::shared_ptr<InputBackend> backend, int index)
    : Device(std::move(backend), DeviceKind::Joystick, c_dfDIJoystick2),
      index_(index),
      shape_(Backend().GetJoystickShape(index)) {
    // Clamping keeps every listed object inside the state's arrays.
    shape_.axes = std::min(shape_.axes, kMaxAxes);
    shape_.buttons = std::min(shape_.buttons, kMaxButtons);
    shape_.hats = std::min(shape_.hats, kMaxPovs);
}

JoystickDevice::~JoystickDevice() { Backend().CloseJoystick(index_); }

std::vector<DIDEVICEOBJECTINSTANCE> JoystickDevice::Objects() const {
    std::vector<DIDEVICEOBJECTINSTANCE> objects;
    for (int i = 0; i < shape_.axes; ++i) {
        const auto n = static_cast<DWORD>(i);
        // The offset n times sizeof(LONG) holds because the six axis fields and the two sliders
        // are consecutive LONGs at the start of DIJOYSTATE2.
        objects.push_back(MakeObject(n * sizeof(LONG), DIDFT_ABSAXIS | DIDFT_MakeInstance(n), "Axis", i));
    }
    for (int i = 0; i < shape_.hats; ++i) {
        const auto n = static_cast<DWORD>(i);
        objects.push_back(MakeObject(static_cast<DWORD>(offsetof(DIJOYSTATE2, rgdwPOV)) + n * sizeof(DWORD),
                                     DIDFT_POV | DIDFT_MakeInstance(n), "Hat", i));
    }
    for (int i = 0; i < shape_.buttons; ++i) {
        const auto n = static_cast<DWORD>(i);
        objects.push_back(MakeObject(static_cast<DWORD>(offsetof(DIJOYSTATE2, rgbButtons)) + n,
                                     DIDFT_PSHBUTTON | DIDFT_MakeInstance(n), "Button", i));
    }
    return objects;
}

void JoystickDevice::ReadState(void* data) {
    auto& state = *static_cast<DIJOYSTATE2*>(data);
    // Cleared, with hats centred, before reading. A failed read then leaves a zeroed state instead
    // of stale data, and inputs the controller lacks stay at rest.
    std::memset(&state, 0, sizeof(state));
    std::fill(std::begin(state.rgdwPOV), std::end(state.rgdwPOV), kPovCentred);
    JoystickSample sample;
    if (!Backend().ReadJoystick(index_, sample)) {
        return;
    }
    // The sample's own sizes are clamped, independently of shape_.
    for (size_t i = 0; i < std::min(sample.axes.size(), static_cast<size_t>(kMaxAxes)); ++i) {
        AxisField(state, i) = Scale(sample.axes[i], ranges_[i].min, ranges_[i].max);
    }
    for (size_t i = 0; i < std::min(sample.povs.size(), static_cast<size_t>(kMaxPovs)); ++i) {
        state.rgdwPOV[i] = sample.povs[i];
    }
    for (size_t i = 0; i < std::min(sample.buttons.size(), static_cast<size_t>(kMaxButtons)); ++i) {
        state.rgbButtons[i] = sample.buttons[i] ? 0x80 : 0x00;
    }
}

bool JoystickDevice::Attached() const {
    JoystickSample sample;
    // A throwaway read; Acquire and every readability check call this, so a failed read counts as
    // the controller being gone.
    return Backend().ReadJoystick(index_, sample);
}

HRESULT JoystickDevice::SetRange(const DIPROPRANGE& range) {
    // A range where min equals or exceeds max is refused.
    if (range.lMin >= range.lMax) return DIERR_INVALIDPARAM;
    const int axis = AxisOf(range.diph);
    if (axis == kMaxAxes) return DIERR_NOTFOUND;
    const Range value{range.lMin, range.lMax};
    if (axis < 0) {
        // A device-wide range sets all eight axes, including ones the controller lacks. GetRange
        // refuses device-wide requests.
        ranges_.fill(value);
    } else {
        ranges_[static_cast<size_t>(axis)] = value;
    }
    return DI_OK;
}

HRESULT JoystickDevice::GetRange(DIPROPRANGE& range) const {
    const int axis = AxisOf(range.diph);
    if (axis < 0 || axis == kMaxAxes) return DIERR_NOTFOUND;
    range.lMin = ranges_[static_cast<size_t>(axis)].min;
    range.lMax = ranges_[static_cast<size_t>(axis)].max;
    return DI_OK;
}

int JoystickDevice::AxisOf(const DIPROPHEADER& header) const {
    for (const DIDEVICEOBJECTINSTANCE& object : Objects()) {
        const bool isAxis = (object.dwType & DIDFT_AXIS) != 0;
        // By id, the whole dwType must match, type bits included, exactly as Objects lists it.
        const bool byId = header.dwHow == DIPH_BYID && object.dwType == header.dwObj;
        const bool byOffset = header.dwHow == DIPH_BYOFFSET && object.dwOfs == header.dwObj;
        if (isAxis && (byId || byOffset)) {
            return static_cast<int>(DIDFT_GetInstance(object.dwType));
        }
    }
    // A DIPH_DEVICE header never matches an object, so it reaches here and gives -1.
    return header.dwHow == DIPH_DEVICE ? -1 : kMaxAxes;
}

}  // namespace plat::input
