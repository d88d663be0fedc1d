#pragma once

#include "platform/gfx/Backend.h"
#include "platform/gfx/Unknown.h"

namespace plat::gfx {

class Device;

// A buffer or texture of a device. It keeps its device alive; one in the
// default pool is lost with the device and must be created again.
class Resource : public Unknown {
public:
    D3DPOOL GetPool() const { return pool_; }
    bool IsLost() const;

protected:
    Resource(Device& device, D3DPOOL pool);
    ~Resource() override;

    Device& device_;

private:
    D3DPOOL pool_;
    uint32_t lossCount_;
};

}  // namespace plat::gfx
