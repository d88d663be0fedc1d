#include "core/LiveMemory.h"

#include <atomic>

#include "core/Budgets.h"

namespace {

std::atomic<uint64_t> gLiveBytes{0};
thread_local int tBuildingDepth = 0;

}  // namespace

LiveMemory::Building::Building() { ++tBuildingDepth; }

LiveMemory::Building::~Building() { --tBuildingDepth; }

void LiveMemory::Take(uint64_t bytes) {
    if (tBuildingDepth == 0) {
        gLiveBytes.fetch_add(bytes, std::memory_order_relaxed);
        return;
    }
    uint64_t live = gLiveBytes.load(std::memory_order_relaxed);
    do {
        if (bytes > kMostLiveBytes || live > kMostLiveBytes - bytes) {
            throw MemoryCeilingReached();
        }
    } while (!gLiveBytes.compare_exchange_weak(live, live + bytes, std::memory_order_relaxed));
}

void LiveMemory::Give(uint64_t bytes) { gLiveBytes.fetch_sub(bytes, std::memory_order_relaxed); }

uint64_t LiveMemory::Bytes() { return gLiveBytes.load(std::memory_order_relaxed); }

uint64_t LiveMemory::Ceiling() { return kMostLiveBytes; }

bool LiveMemory::IsBuilding() { return tBuildingDepth != 0; }

const char* MemoryCeilingReached::what() const noexcept { return "the memory the game may hold is full"; }
