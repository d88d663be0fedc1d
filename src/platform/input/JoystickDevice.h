#pragma once

#include <array>

#include "platform/input/Device.h"

namespace plat::input {

// A game controller: up to six axes and two sliders scaled into each
// axis's range (0..65535 until set), buttons and hats. Needs a poll before
// each read.
class JoystickDevice : public Device {
public:
    static constexpr int kMaxAxes = 8;

    // The backend has already opened the controller at index.
    JoystickDevice(std::shared_ptr<InputBackend> backend, int index);
    ~JoystickDevice() override;

protected:
    std::vector<DIDEVICEOBJECTINSTANCE> Objects() const override;
    void ReadState(void* data) override;
    bool NeedsPolling() const override { return true; }
    bool Attached() const override;
    HRESULT SetRange(const DIPROPRANGE& range) override;
    HRESULT GetRange(DIPROPRANGE& range) const override;

private:
    struct Range {
        LONG min = 0;
        LONG max = 65535;
    };

    // The axis a property header addresses, -1 for the whole device, or
    // kMaxAxes when it names no axis.
    int AxisOf(const DIPROPHEADER& header) const;

    int index_;
    JoystickShape shape_;
    std::array<Range, kMaxAxes> ranges_{};
};

}  // namespace plat::input
