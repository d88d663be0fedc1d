/*
 * Implements the life cycle that every device shares. Most setters are refused with DIERR_ACQUIRED
 * while the device is acquired: the data format, cooperative level, event and the DWORD
 * properties. Acquire records the backend's focus and loss counters. Poll and GetDeviceState both
 * pass through CheckReadable, which pumps the backend and compares those counters with the
 * recorded ones. A lost device is released inside that check, so the first read after a loss
 * returns DIERR_INPUTLOST and later reads return DIERR_NOTACQUIRED. Subclasses supply the object
 * list, the state layout, attachment and axis ranges, and hear of acquire and release through
 * OnAcquired and OnReleased.
 */
#include "platform/input/Device.h"

#include <utility>

namespace plat::input {
namespace {

// True when exactly one of the two flags is set. A level naming both halves of a pair, or neither,
// gives false and is refused.
bool IsOneOf(DWORD flags, DWORD first, DWORD second) {
    return ((flags & first) != 0) != ((flags & second) != 0);
}

// The caller's header is cast to the larger property structure only after its dwSize matches that
// structure's size.
bool HeaderFits(const DIPROPHEADER& header, DWORD size) {
    return header.dwHeaderSize == sizeof(DIPROPHEADER) && header.dwSize == size;
}

}  // namespace

Device::Device(std::shared_ptr<InputBackend> backend, DeviceKind kind, const DIDATAFORMAT& format)
    : backend_(std::move(backend)), kind_(kind), format_(format) {}

HRESULT Device::SetDataFormat(const DIDATAFORMAT* format) {
    if (format == nullptr) return E_POINTER;
    if (acquired_) return DIERR_ACQUIRED;
    // Only the kind of format is compared. The one given is not stored, and GetDeviceState checks
    // sizes against the format from construction.
    if (format->kind != format_.kind) return DIERR_INVALIDPARAM;
    formatSet_ = true;
    return DI_OK;
}

// The window is not used; only the flags are validated and kept.
HRESULT Device::SetCooperativeLevel(win::HWND, DWORD flags) {
    if (!IsOneOf(flags, DISCL_EXCLUSIVE, DISCL_NONEXCLUSIVE) || !IsOneOf(flags, DISCL_FOREGROUND, DISCL_BACKGROUND)) {
        return DIERR_INVALIDPARAM;
    }
    if (acquired_) return DIERR_ACQUIRED;
    cooperativeLevel_ = flags;
    return DI_OK;
}

HRESULT Device::SetEventNotification(HANDLE event) {
    if (acquired_) return DIERR_ACQUIRED;
    event_ = event;
    return DI_OK;
}

HRESULT Device::SetProperty(DIPROP property, const DIPROPHEADER* header) {
    if (header == nullptr) return E_POINTER;
    // Range goes to the subclass without the acquired check or the DIPH_DEVICE requirement,
    // because a range may address one axis by id or by offset.
    if (property == DIPROP_RANGE) {
        if (!HeaderFits(*header, sizeof(DIPROPRANGE))) return DIERR_INVALIDPARAM;
        return SetRange(*reinterpret_cast<const DIPROPRANGE*>(header));
    }
    if (!HeaderFits(*header, sizeof(DIPROPDWORD)) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_ACQUIRED;
    const DWORD value = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    switch (property) {
        // The buffer size is only stored and reported back by GetProperty.
        case DIPROP_BUFFERSIZE: bufferSize_ = value; return DI_OK;
        case DIPROP_AXISMODE:
            if (value != DIPROPAXISMODE_ABS && value != DIPROPAXISMODE_REL) return DIERR_INVALIDPARAM;
            axisMode_ = value;
            return DI_OK;
        default: return DIERR_UNSUPPORTED;
    }
}

HRESULT Device::GetProperty(DIPROP property, DIPROPHEADER* header) const {
    if (header == nullptr) return E_POINTER;
    if (property == DIPROP_RANGE) {
        if (!HeaderFits(*header, sizeof(DIPROPRANGE))) return DIERR_INVALIDPARAM;
        return GetRange(*reinterpret_cast<DIPROPRANGE*>(header));
    }
    if (!HeaderFits(*header, sizeof(DIPROPDWORD)) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
    DWORD& value = reinterpret_cast<DIPROPDWORD*>(header)->dwData;
    switch (property) {
        case DIPROP_BUFFERSIZE: value = bufferSize_; return DI_OK;
        case DIPROP_AXISMODE: value = axisMode_; return DI_OK;
        default: return DIERR_UNSUPPORTED;
    }
}

HRESULT Device::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACK callback, void* ref, DWORD flags) const {
    if (callback == nullptr) return DIERR_INVALIDPARAM;
    for (const DIDEVICEOBJECTINSTANCE& object : Objects()) {
        // The low byte of dwType holds the object's type bits, and an object is offered when it
        // shares any of them with flags. A stop from the callback ends the walk, but the call
        // still returns DI_OK.
        const bool wanted = flags == DIDFT_ALL || (object.dwType & flags & 0xFF) != 0;
        if (wanted && callback(&object, ref) == DIENUM_STOP) {
            break;
        }
    }
    return DI_OK;
}

HRESULT Device::Acquire() {
    if (!formatSet_) return DIERR_INVALIDPARAM;
    // Acquiring again while held does nothing, unless the device was lost meanwhile. In that case
    // it is released, so OnReleased runs, and then acquired afresh with new snapshots.
    if (acquired_ && !LostSinceAcquired()) return DI_NOEFFECT;
    if (acquired_) {
        Release();
    }
    if (!Attached()) return DIERR_UNPLUGGED;
    // A foreground device cannot be acquired while the window lacks the focus.
    if ((cooperativeLevel_ & DISCL_FOREGROUND) != 0 && !backend_->HasFocus()) return DIERR_OTHERAPPHASPRIO;
    acquired_ = true;
    // LostSinceAcquired compares the later values of these counters with these snapshots.
    focusLossesAtAcquire_ = backend_->FocusLosses();
    lossesAtAcquire_ = backend_->Losses(kind_);
    OnAcquired();
    return DI_OK;
}

HRESULT Device::Unacquire() {
    if (!acquired_) return DI_NOEFFECT;
    Release();
    return DI_OK;
}

HRESULT Device::Poll() {
    const HRESULT status = CheckReadable();
    if (Failed(status)) return status;
    // After the same readability check as a read, devices that need polling answer DI_OK and the
    // rest DI_NOEFFECT.
    return NeedsPolling() ? DI_OK : DI_NOEFFECT;
}

HRESULT Device::GetDeviceState(DWORD size, void* data) {
    if (data == nullptr) return E_POINTER;
    // With no format set, DIERR_NOTACQUIRED is answered before the size is checked.
    if (!formatSet_) return DIERR_NOTACQUIRED;
    if (size != format_.dwDataSize) return DIERR_INVALIDPARAM;
    const HRESULT status = CheckReadable();
    if (Failed(status)) return status;
    ReadState(data);
    return DI_OK;
}

HRESULT Device::CheckReadable() {
    // The pump runs even when the device is not acquired, so backend state keeps up with the
    // system.
    backend_->Pump();
    if (!acquired_) return DIERR_NOTACQUIRED;
    if (LostSinceAcquired()) {
        Release();
        return DIERR_INPUTLOST;
    }
    return DI_OK;
}

bool Device::LostSinceAcquired() const {
    const bool foreground = (cooperativeLevel_ & DISCL_FOREGROUND) != 0;
    // A changed counter means the focus went away and came back since acquiring, even if the
    // window has it now.
    const bool focusLost = backend_->FocusLosses() != focusLossesAtAcquire_ || !backend_->HasFocus();
    // A background device ignores the focus. Any device counts as lost on a change in its own loss
    // counter or when it is detached.
    return (foreground && focusLost) || backend_->Losses(kind_) != lossesAtAcquire_ || !Attached();
}

void Device::Release() {
    acquired_ = false;
    OnReleased();
}

}  // namespace plat::input
