#pragma once

#include <atomic>
#include <cstdint>

// Raises peak to value when value is the greater. Most values stay under
// the peak, so most calls cost one read.
inline void RaiseAtomicPeak(std::atomic<uint64_t>& peak, uint64_t value) {
    uint64_t seen = peak.load(std::memory_order_relaxed);
    while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}
