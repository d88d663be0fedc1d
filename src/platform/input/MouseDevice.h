#pragma once

#include "platform/input/Device.h"

namespace plat::input {

// The system mouse: x, y and wheel counts since the last read (or, in the
// absolute axis mode, since it was acquired) and four buttons. Acquired
// exclusively it takes the pointer: relative motion, cursor hidden.
class MouseDevice : public Device {
public:
    explicit MouseDevice(std::shared_ptr<InputBackend> backend);
    ~MouseDevice() override;

protected:
    std::vector<DIDEVICEOBJECTINSTANCE> Objects() const override;
    void ReadState(void* data) override;
    void OnAcquired() override;
    void OnReleased() override;

private:
    bool captured_ = false;
    LONG position_[3] = {};
};

}  // namespace plat::input
