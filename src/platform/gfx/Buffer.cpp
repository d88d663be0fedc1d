#include "platform/gfx/Buffer.h"

#include "core/PLog.h"
#include "platform/gfx/Device.h"

namespace plat::gfx {

Buffer::Buffer(Device& device, UINT length, DWORD usage, D3DPOOL pool, bool index)
    : Resource(device, pool), data_(length), usage_(usage), handle_(device.GetBackend().CreateBuffer(length, index)) {
    if (handle_ != 0) {
        device_.GetBackend().UploadBuffer(handle_, data_.data(), length, 0, length, true);
    }
}

Buffer::~Buffer() {
    device_.ForgetResource(this);
    device_.GetBackend().DestroyBuffer(handle_);
}

HRESULT Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (data == nullptr || locked_ || offset > Size() || size > Size() - offset) {
        LogMessage(GetLogStream(), 0, "Buffer lock refused: %s",
                   locked_ ? "already locked" : "range outside the buffer or no pointer");
        return D3DERR_INVALIDCALL;
    }
    if (IsLost()) {
        return D3DERR_DEVICELOST;
    }
    lockOffset_ = offset;
    lockSize_ = size == 0 ? Size() - offset : size;
    lockDiscard_ = (flags & D3DLOCK_DISCARD) != 0;
    locked_ = true;
    *data = data_.data() + offset;
    return S_OK;
}

HRESULT Buffer::Unlock() {
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    Written(lockOffset_, lockSize_);
    if (!IsLost()) {
        device_.GetBackend().UploadBuffer(handle_, data_.data(), Size(), lockOffset_, lockSize_, lockDiscard_);
    }
    return S_OK;
}

}  // namespace plat::gfx
