#include "core/LiveTexels.h"

#include <atomic>

#include "core/Budgets.h"

namespace {

std::atomic<uint64_t> gLiveTexels{0};

bool Within(uint64_t live, uint64_t texels) { return texels <= kMostLiveTexels && live <= kMostLiveTexels - texels; }

}  // namespace

bool LiveTexels::Fits(uint64_t texels) { return Within(Texels(), texels); }

bool LiveTexels::Take(uint64_t texels) {
    uint64_t live = Texels();
    do {
        if (!Within(live, texels)) {
            return false;
        }
    } while (!gLiveTexels.compare_exchange_weak(live, live + texels, std::memory_order_relaxed));
    return true;
}

void LiveTexels::Count(uint64_t texels) { gLiveTexels.fetch_add(texels, std::memory_order_relaxed); }

void LiveTexels::Give(uint64_t texels) { gLiveTexels.fetch_sub(texels, std::memory_order_relaxed); }

uint64_t LiveTexels::Texels() { return gLiveTexels.load(std::memory_order_relaxed); }

uint64_t LiveTexels::Ceiling() { return kMostLiveTexels; }
