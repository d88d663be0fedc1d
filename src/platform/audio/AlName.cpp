/*
 * Owns one OpenAL buffer or source name and keeps a process-wide count of names made and not yet
 * deleted.
 */
#include "platform/audio/AlName.h"

#include <atomic>
#include <utility>

namespace plat::audio {
namespace {

std::atomic<uint64_t> gAlive{0};

}  // namespace

AlName::AlName(Kind kind) : kind_(kind) {
    // Clears any earlier pending error, so the check below reflects only this generate call.
    alGetError();
    if (kind_ == Kind::Buffer) {
        alGenBuffers(1, &name_);
    } else {
        alGenSources(1, &name_);
    }
    made_ = alGetError() == AL_NO_ERROR;
    gAlive.fetch_add(made_ ? 1 : 0, std::memory_order_relaxed);
}

AlName::~AlName() {
    if (!made_) {
        return;
    }
    if (kind_ == Kind::Buffer) {
        alDeleteBuffers(1, &name_);
    } else {
        alDeleteSources(1, &name_);
    }
    gAlive.fetch_sub(1, std::memory_order_relaxed);
}

AlName::AlName(AlName&& other) noexcept
    : kind_(other.kind_), name_(other.name_), made_(std::exchange(other.made_, false)) {}

uint64_t AlName::Alive() { return gAlive.load(std::memory_order_relaxed); }

}  // namespace plat::audio
