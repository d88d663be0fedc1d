#include "platform/gfx/Unknown.h"

namespace plat::gfx {

uint32_t Unknown::AddRef() { return ++refs_; }

uint32_t Unknown::Release() {
    const uint32_t left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

}  // namespace plat::gfx
