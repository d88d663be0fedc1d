/*
 * Keeps one process-wide atomic count, shared by every thread: each make adds one, each delete
 * takes one away.
 */
#include "platform/gfx/DriverNames.h"

#include <atomic>

namespace plat::gfx {
namespace {

std::atomic<uint64_t> gAlive{0};

}  // namespace

void DriverNames::Made() { ++gAlive; }

void DriverNames::Deleted() { --gAlive; }

uint64_t DriverNames::Alive() { return gAlive.load(); }

}  // namespace plat::gfx
