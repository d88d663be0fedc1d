#include "platform/gfx/BaseTexture.h"

#include "platform/gfx/Device.h"

namespace plat::gfx {

BaseTexture::BaseTexture(Device& device, D3DPOOL pool, BackendHandle handle, UINT levels, D3DFORMAT format)
    : Resource(device, pool), handle_(handle), levels_(levels), format_(format) {}

BaseTexture::~BaseTexture() {
    device_.ForgetResource(this);
    device_.GetBackend().DestroyTexture(handle_);
}

}  // namespace plat::gfx
