#pragma once

#include "platform/input/Device.h"

namespace plat::input {

// The system keyboard: 256 bytes by scan code, 0x80 for a key that is down.
class KeyboardDevice : public Device {
public:
    explicit KeyboardDevice(std::shared_ptr<InputBackend> backend);

protected:
    std::vector<DIDEVICEOBJECTINSTANCE> Objects() const override;
    void ReadState(void* data) override;
};

}  // namespace plat::input
