#pragma once

#include <vector>

#include "platform/gfx/Resource.h"

namespace plat::gfx {

// Vertex or index memory: a copy kept here, and the range each lock covered
// handed to the backend on its unlock, so a lock never waits and a discard
// never loses data drawn before.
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

protected:
    Buffer(Device& device, UINT length, DWORD usage, D3DPOOL pool, bool index);
    ~Buffer() override;

    // The bytes an unlock handed on, for what a kind of buffer keeps about
    // its contents.
    virtual void Written(UINT offset, UINT size) {}

private:
    std::vector<uint8_t> data_;
    DWORD usage_;
    BackendHandle handle_;
    UINT lockOffset_ = 0;
    UINT lockSize_ = 0;
    bool lockDiscard_ = false;
    bool locked_ = false;
};

}  // namespace plat::gfx
