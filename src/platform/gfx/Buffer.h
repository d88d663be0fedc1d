#pragma once

#include <vector>

#include "core/LiveMemory.h"
#include "platform/gfx/Resource.h"

namespace plat::gfx {

// Vertex or index memory: a copy kept here, and the range each lock covered
// handed to the backend on its unlock, so a discard never loses data drawn
// before. A write-only vertex buffer, which nothing here reads back, is
// written in place in the backend's own store where the backend hands it
// out: what a frame writes is then copied nowhere else. The copy is made,
// cleared, when the buffer is first locked or drawn from, so a buffer made
// and never used costs no memory.
class Buffer : public Resource {
public:
    // Size 0 locks from the offset to the end.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT Unlock();

    UINT Size() const { return size_; }
    DWORD Usage() const { return usage_; }
    bool IsLocked() const { return locked_; }
    BackendHandle Handle() const { return handle_; }
    // The copy kept here; null for a buffer written in place, and for one
    // not yet locked or drawn from, which holds zeros.
    const uint8_t* Data() const { return data_.empty() ? nullptr : data_.data(); }
    // Makes the copy, unless the buffer has one or is written in place.
    void KeepCopy();
    bool WrittenInPlace() const { return inPlace_; }

protected:
    Buffer(Device& device, UINT length, DWORD usage, D3DPOOL pool, bool index);
    ~Buffer() override;

    // The bytes an unlock handed on, for what a kind of buffer keeps about
    // its contents.
    virtual void Written(UINT offset, UINT size) {}

private:
    // The backend's store, which the driver keeps outside the counted heap.
    LiveMemory::Held store_;
    std::vector<uint8_t> data_;
    UINT size_;
    DWORD usage_;
    BackendHandle handle_;
    bool inPlace_;
    UINT lockOffset_ = 0;
    UINT lockSize_ = 0;
    bool lockDiscard_ = false;
    bool locked_ = false;
};

}  // namespace plat::gfx
