/*
 * Keeps one process-wide atomic count of live driver programs. Take reserves room against the
 * ceiling in a compare-and-swap loop, and Give subtracts.
 */
#include "platform/gfxx/DriverPrograms.h"

#include <atomic>

#include "core/Budgets.h"

namespace plat::gfxx {
namespace {

std::atomic<uint32_t> gAlive{0};

}  // namespace

bool DriverPrograms::Take(uint32_t count) {
    uint32_t alive = gAlive.load();
    do {
        // Comparing with the room left, not with alive + count, keeps a huge count from wrapping
        // past the ceiling. A failed exchange reloads alive, and the check runs again.
        if (count > kMostLiveDriverPrograms - alive) {
            return false;
        }
    } while (!gAlive.compare_exchange_weak(alive, alive + count));
    return true;
}

void DriverPrograms::Give(uint32_t count) { gAlive -= count; }

uint32_t DriverPrograms::Alive() { return gAlive.load(); }

}  // namespace plat::gfxx
