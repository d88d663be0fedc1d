/*
 * A lock hands out either the backend's mapped store, for an in-place buffer, or a pointer into
 * the zero-filled copy; the unlock then unmaps, or reports the range to Written and uploads the
 * whole copy with that range marked as changed.
 */
#include "platform/gfx/Buffer.h"

#include "core/PLog.h"
#include "platform/gfx/Device.h"

namespace plat::gfx {

// A handle of 0 means the backend made no buffer; the device gives up on such a buffer after
// construction.
Buffer::Buffer(Device& device, UINT length, DWORD usage, D3DPOOL pool, bool index)
    : Resource(device, pool),
      store_(length),
      size_(length),
      usage_(usage),
      handle_(device.GetBackend().CreateBuffer(length, index)),
      inPlace_(!index && (usage & D3DUSAGE_WRITEONLY) != 0 && device.GetBackend().MapsBuffers()) {
    // Index buffers keep their copy: draws are checked against the indices.
    // The backend's store, like the copy, is made when the buffer is first
    // written or drawn from.
}

void Buffer::KeepCopy() {
    if (!inPlace_ && data_.empty()) {
        data_.assign(size_, 0);
    }
}

Buffer::~Buffer() {
    device_.ForgetResource(this);
    device_.GetBackend().DestroyBuffer(handle_);
}

HRESULT Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    // Checked without adding, so nothing wraps: in a 100-byte buffer, offset 90 with size 20 fails
    // because 20 > 100 - 90.
    if (data == nullptr || locked_ || offset > Size() || size > Size() - offset) {
        LogMessage(GetLogStream(), 0, "Buffer lock refused: %s",
                   locked_ ? "already locked" : "range outside the buffer or no pointer");
        return D3DERR_INVALIDCALL;
    }
    if (IsLost()) {
        return D3DERR_DEVICELOST;
    }
    lockOffset_ = offset;
    // Size 0 at offset 40 of a 100-byte buffer locks 60 bytes.
    lockSize_ = size == 0 ? Size() - offset : size;
    lockDiscard_ = (flags & D3DLOCK_DISCARD) != 0;
    if (inPlace_) {
        uint8_t* store = device_.GetBackend().MapBuffer(handle_, lockOffset_, lockSize_, lockDiscard_);
        if (store == nullptr) {
            LogMessage(GetLogStream(), 0, "Buffer lock refused: the store could not be mapped");
            return D3DERR_DRIVERINTERNALERROR;
        }
        *data = store;
    } else {
        KeepCopy();
        *data = data_.data() + offset;
    }
    locked_ = true;
    return S_OK;
}

HRESULT Buffer::Unlock() {
    if (!locked_) {
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    if (inPlace_) {
        device_.GetBackend().UnmapBuffer(handle_);
        return S_OK;
    }
    // Written runs even while lost, so a kind's record of its contents stays current; the copy
    // keeps the bytes while the upload is skipped.
    Written(lockOffset_, lockSize_);
    if (!IsLost()) {
        device_.GetBackend().UploadBuffer(handle_, data_.data(), Size(), lockOffset_, lockSize_, lockDiscard_);
    }
    return S_OK;
}

}  // namespace plat::gfx
