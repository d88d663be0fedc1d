/*
 * Reference counting, plus a process-wide count of live objects that the constructor raises and
 * the destructor lowers.
 */
#include "platform/gfx/Unknown.h"

#include <atomic>

namespace plat::gfx {
namespace {

std::atomic<uint64_t> gAlive{0};

}  // namespace

Unknown::Unknown() { ++gAlive; }

Unknown::~Unknown() { --gAlive; }

uint64_t Unknown::Alive() { return gAlive.load(); }

uint32_t Unknown::AddRef() { return ++refs_; }

uint32_t Unknown::Release() {
    const uint32_t left = --refs_;
    if (left == 0) {
        // No member may be touched after this; the return uses the local copy.
        delete this;
    }
    return left;
}

}  // namespace plat::gfx
