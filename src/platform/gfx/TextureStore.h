#pragma once

#include <cstdint>

#include "platform/gfx/Backend.h"

namespace plat::gfx {

// What a texture takes before it exists, owned from the moment each is
// taken: its texels, counted against the live ceiling, and the driver's
// texture. Everything goes back when this goes, so a texture whose making
// is cut short by an exception leaves nothing behind; a texture keeps its
// store for its life.
class TextureStore {
public:
    TextureStore() = default;
    ~TextureStore();
    TextureStore(TextureStore&& other) noexcept;
    TextureStore& operator=(TextureStore&& other) = delete;
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // Takes the spec's texels: a target the engine draws into is counted
    // whatever the ceiling, a picture only when it fits (false otherwise,
    // taking nothing).
    bool TakeTexels(const TextureSpec& spec);
    // Makes the driver's texture; false when the driver has none to give.
    bool Create(Backend& backend, const TextureSpec& spec);
    BackendHandle Handle() const { return handle_; }

private:
    Backend* backend_ = nullptr;
    BackendHandle handle_ = 0;
    uint64_t texels_ = 0;
};

}  // namespace plat::gfx
