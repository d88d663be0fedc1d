/*
 * Gives back the driver texture and the counted texels when a store is destroyed. A move leaves
 * the source with no handle and no texels, so only the new owner returns them.
 */
#include "platform/gfx/TextureStore.h"

#include <utility>

#include "core/LiveTexels.h"

namespace plat::gfx {

TextureStore::~TextureStore() {
    if (handle_ != 0) {
        backend_->DestroyTexture(handle_);
    }
    // Runs even when TakeTexels never succeeded; texels_ is then 0.
    LiveTexels::Give(texels_);
}

TextureStore::TextureStore(TextureStore&& other) noexcept
    : backend_(other.backend_),
      handle_(std::exchange(other.handle_, 0)),
      texels_(std::exchange(other.texels_, 0)) {}

bool TextureStore::TakeTexels(const TextureSpec& spec) {
    const uint64_t texels = spec.Texels();
    if (spec.renderTarget) {
        LiveTexels::Count(texels);
    } else if (!LiveTexels::Take(texels)) {
        return false;
    }
    // Adds rather than assigns, so repeated takes build up and all go back together.
    texels_ += texels;
    return true;
}

bool TextureStore::Create(Backend& backend, const TextureSpec& spec) {
    backend_ = &backend;
    handle_ = backend.CreateTexture(spec);
    return handle_ != 0;
}

}  // namespace plat::gfx
