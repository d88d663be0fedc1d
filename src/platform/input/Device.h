#pragma once

#include <memory>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/input/InputBackend.h"
#include "platform/input/InputTypes.h"

namespace plat::input {

// One input device: data format, cooperative level, properties,
// acquisition and state reads. A foreground device is acquired only while
// the window has the focus and is lost when the focus goes; a read then
// answers DIERR_INPUTLOST once and DIERR_NOTACQUIRED until acquired again.
class Device {
public:
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    HRESULT SetDataFormat(const DIDATAFORMAT* format);
    HRESULT SetCooperativeLevel(win::HWND window, DWORD flags);
    // The event is a token: nothing waits on it.
    HRESULT SetEventNotification(HANDLE event);
    HRESULT SetProperty(DIPROP property, const DIPROPHEADER* header);
    HRESULT GetProperty(DIPROP property, DIPROPHEADER* header) const;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACK callback, void* ref, DWORD flags) const;
    HRESULT Acquire();
    HRESULT Unacquire();
    HRESULT Poll();
    HRESULT GetDeviceState(DWORD size, void* data);

    bool IsAcquired() const { return acquired_; }
    HANDLE EventNotification() const { return event_; }

protected:
    Device(std::shared_ptr<InputBackend> backend, DeviceKind kind, const DIDATAFORMAT& format);

    InputBackend& Backend() const { return *backend_; }
    bool IsExclusive() const { return (cooperativeLevel_ & DISCL_EXCLUSIVE) != 0; }
    DWORD AxisMode() const { return axisMode_; }

    virtual std::vector<DIDEVICEOBJECTINSTANCE> Objects() const = 0;
    virtual void ReadState(void* data) = 0;
    virtual void OnAcquired() {}
    virtual void OnReleased() {}
    virtual bool NeedsPolling() const { return false; }
    virtual bool Attached() const { return backend_->Plugged(kind_); }
    virtual HRESULT SetRange(const DIPROPRANGE&) { return DIERR_UNSUPPORTED; }
    virtual HRESULT GetRange(DIPROPRANGE&) const { return DIERR_UNSUPPORTED; }

private:
    HRESULT CheckReadable();
    bool LostSinceAcquired() const;
    void Release();

    std::shared_ptr<InputBackend> backend_;
    DeviceKind kind_;
    DIDATAFORMAT format_;
    bool formatSet_ = false;
    DWORD cooperativeLevel_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
    HANDLE event_ = nullptr;
    DWORD bufferSize_ = 0;
    DWORD axisMode_ = DIPROPAXISMODE_REL;
    bool acquired_ = false;
    uint32_t focusLossesAtAcquire_ = 0;
    uint32_t lossesAtAcquire_ = 0;
};

}  // namespace plat::input
