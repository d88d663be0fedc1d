/*
 * Keeps a surface's description and, for memory surfaces only, its pixel bytes, which are
 * allocated uncleared and zeroed lazily. Readers and partial locks clear blank memory first, while
 * writers of the whole surface take it as it is. Reference counting is forwarded to the owner when
 * there is one.
 */
#include "platform/gfx/Surface.h"

#include <algorithm>

#include "core/PLog.h"

namespace plat::gfx {

Surface::Surface(Unknown* owner, SurfaceKind kind, const D3DSURFACE_DESC& desc, BackendHandle texture, UINT level)
    : owner_(owner), kind_(kind), desc_(desc), texture_(texture), level_(level) {
    if (kind_ == SurfaceKind::SystemMemory) {
        // Four bytes per pixel, width times height; with an owner the buffer is marked as holding
        // texels.
        bits_ = LargeBuffer(static_cast<size_t>(desc_.Width) * desc_.Height * 4,
                            owner_ != nullptr ? LargeBuffer::Holds::Texels : LargeBuffer::Holds::Bytes, false);
    }
}

void Surface::ClearIfBlank() {
    if (blank_) {
        std::fill_n(bits_.Data(), bits_.Size(), uint8_t{0});
        blank_ = false;
    }
}

const uint8_t* Surface::Bits() {
    ClearIfBlank();
    return bits_.Data();
}

uint8_t* Surface::BitsToOverwrite() {
    // Marks the memory as written without clearing it; the caller is expected to write every byte.
    blank_ = false;
    return bits_.Data();
}

// An owned surface has no count of its own, so it lives as long as its owner.
uint32_t Surface::AddRef() { return owner_ != nullptr ? owner_->AddRef() : Unknown::AddRef(); }

uint32_t Surface::Release() { return owner_ != nullptr ? owner_->Release() : Unknown::Release(); }

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) const {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = desc_;
    return S_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (locked == nullptr || kind_ != SurfaceKind::SystemMemory || locked_) {
        LogMessage(GetLogStream(), 0, "Surface lock refused: only an unlocked memory surface can be locked");
        return D3DERR_INVALIDCALL;
    }
    const RECT whole{0, 0, static_cast<int32_t>(desc_.Width), static_cast<int32_t>(desc_.Height)};
    const RECT area = rect != nullptr ? *rect : whole;
    if (area.left < 0 || area.top < 0 || area.left >= area.right || area.top >= area.bottom ||
        area.right > whole.right || area.bottom > whole.bottom) {
        LogMessage(GetLogStream(), 0, "Surface lock refused: rectangle outside the surface");
        return D3DERR_INVALIDCALL;
    }
    // Only a writable discard of the whole surface skips the clear; a read-only or partial lock
    // must see zeros where nothing was written.
    const bool overwritten = (flags & D3DLOCK_DISCARD) != 0 && (flags & D3DLOCK_READONLY) == 0 &&
                             area.left == 0 && area.top == 0 && area.right == whole.right &&
                             area.bottom == whole.bottom;
    if (!overwritten) {
        ClearIfBlank();
    }
    locked->Pitch = static_cast<int32_t>(Pitch());
    // Once handed out, the memory counts as written. A width of 64 gives a pitch of 256, so a
    // rectangle at left 2 and top 3 starts 3*256 + 2*4 = 776 bytes in.
    locked->pBits = BitsToOverwrite() + static_cast<size_t>(area.top) * Pitch() + static_cast<size_t>(area.left) * 4;
    locked_ = true;
    return S_OK;
}

HRESULT Surface::UnlockRect() {
    if (!locked_) {
        // A second unlock, or an unlock of a surface never locked, is refused.
        return D3DERR_INVALIDCALL;
    }
    locked_ = false;
    return S_OK;
}

void Surface::Resize(UINT width, UINT height, D3DMULTISAMPLE_TYPE multiSample) {
    // Only the description changes; Pitch follows the new width.
    desc_.Width = width;
    desc_.Height = height;
    desc_.MultiSampleType = multiSample;
}

}  // namespace plat::gfx
