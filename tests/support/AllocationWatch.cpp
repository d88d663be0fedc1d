#include "support/AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_Watching{false};
std::atomic<size_t> g_Largest{0};
std::atomic<size_t> g_Total{0};

void* Allocate(size_t size) {
    if (g_Watching.load(std::memory_order_relaxed)) {
        g_Total.fetch_add(size, std::memory_order_relaxed);
        size_t seen = g_Largest.load(std::memory_order_relaxed);
        while (size > seen && !g_Largest.compare_exchange_weak(seen, size)) {
        }
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(size_t size) {
    void* const memory = Allocate(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

AllocationWatch::AllocationWatch() {
    g_Largest = 0;
    g_Total = 0;
    g_Watching = true;
}

AllocationWatch::~AllocationWatch() { g_Watching = false; }

size_t AllocationWatch::Largest() const { return g_Largest; }

size_t AllocationWatch::Total() const { return g_Total; }

// Every plain form of new and delete goes through malloc and free, so
// memory from one form may be given back through any other.
void* operator new(size_t size) { return AllocateOrThrow(size); }
void* operator new[](size_t size) { return AllocateOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
