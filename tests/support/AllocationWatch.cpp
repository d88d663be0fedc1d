/*
 * Counts memory requests reported to Watch while an AllocationWatch lives, keeping the running sum
 * and the largest single size in two process-wide atomics. The constructor zeroes them before
 * registering, and the destructor unregisters.
 */
#include "support/AllocationWatch.h"

#include <atomic>

#include "core/LiveMemory.h"

namespace {

std::atomic<size_t> g_Largest{0};
std::atomic<size_t> g_Total{0};

void Watch(size_t size) {
    g_Total.fetch_add(size, std::memory_order_relaxed);
    size_t seen = g_Largest.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads seen, so the loop retries only while size still
    // exceeds what another thread stored. For example, seen 8 and size 64 leaves 64.
    while (size > seen && !g_Largest.compare_exchange_weak(seen, size)) {
    }
}

}  // namespace

AllocationWatch::AllocationWatch() {
    g_Largest = 0;
    g_Total = 0;
    LiveMemory::WatchRequests(Watch);
}

AllocationWatch::~AllocationWatch() { LiveMemory::WatchRequests(nullptr); }

size_t AllocationWatch::Largest() const { return g_Largest; }

size_t AllocationWatch::Total() const { return g_Total; }
