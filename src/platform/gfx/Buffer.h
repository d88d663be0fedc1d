#pragma once

#include <vector>

#include "platform/gfx/Resource.h"

namespace plat::gfx {

// Vertex or index memory: a copy kept here, handed to the backend on every
// unlock, so a lock never waits and a discard never loses data drawn before.
class Buffer : public Resource {
public:
    // Size 0 locks from the offset to the end.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

    UINT Size() const { return static_cast<UINT>(data_.size()); }
    DWORD Usage() const { return usage_; }
    bool IsLocked() const { return locked_; }
    BackendHandle Handle() const { return handle_; }
    const uint8_t* Data() const { return data_.data(); }
    // Counts every unlock, so readers can tell their view of the data is stale.
    uint32_t Version() const { return version_; }

protected:
    Buffer(Device& device, UINT length, DWORD usage, D3DPOOL pool, bool index);
    ~Buffer() override;

private:
    std::vector<uint8_t> data_;
    DWORD usage_;
    BackendHandle handle_;
    UINT lockOffset_ = 0;
    UINT lockSize_ = 0;
    bool lockDiscard_ = false;
    bool locked_ = false;
    uint32_t version_ = 0;
};

}  // namespace plat::gfx
