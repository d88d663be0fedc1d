/*
 * Keeps one process-wide count of live texels and its peak. Take refuses what would pass the
 * ceiling, Count adds whatever it is given, and Give subtracts.
 */
#include "core/LiveTexels.h"

#include <atomic>

#include "core/AtomicPeak.h"
#include "core/Budgets.h"

namespace {

std::atomic<uint64_t> gLiveTexels{0};
std::atomic<uint64_t> gPeakTexels{0};

// Written as a subtraction so live + texels cannot overflow; texels is tested first so
// kMostLiveTexels - texels cannot wrap.
bool Within(uint64_t live, uint64_t texels) { return texels <= kMostLiveTexels && live <= kMostLiveTexels - texels; }


}  // namespace

bool LiveTexels::Fits(uint64_t texels) { return Within(Texels(), texels); }

bool LiveTexels::Take(uint64_t texels) {
    uint64_t live = Texels();
    // On failure compare_exchange_weak reloads live, so the ceiling is checked again against the
    // latest count and two threads taking at once cannot pass it together.
    do {
        if (!Within(live, texels)) {
            return false;
        }
    } while (!gLiveTexels.compare_exchange_weak(live, live + texels, std::memory_order_relaxed));
    RaiseAtomicPeak(gPeakTexels, live + texels);
    return true;
}

void LiveTexels::Count(uint64_t texels) {
    RaiseAtomicPeak(gPeakTexels, gLiveTexels.fetch_add(texels, std::memory_order_relaxed) + texels);
}

void LiveTexels::Give(uint64_t texels) { gLiveTexels.fetch_sub(texels, std::memory_order_relaxed); }

uint64_t LiveTexels::Texels() { return gLiveTexels.load(std::memory_order_relaxed); }

uint64_t LiveTexels::Peak() { return gPeakTexels.load(std::memory_order_relaxed); }

uint64_t LiveTexels::Ceiling() { return kMostLiveTexels; }
