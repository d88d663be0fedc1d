#include "platform/LargeBuffer.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <vector>
#include <utility>

#include "core/LiveMemory.h"

namespace plat {
namespace {

// The processor's page sizes: huge pages are what the kernel backs a
// marked, aligned mapping with.
constexpr size_t kPageBytes = size_t{4} << 10;
constexpr size_t kHugePageBytes = size_t{2} << 20;

constexpr uintptr_t RoundUp(uintptr_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

// A sanitizer watches the ends of heap blocks alone: in a sanitized build
// every buffer comes from the heap, so a write past one's end is reported.
constexpr bool AddressSanitized() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The kernel hands out whole small pages; an aligned start is carved from
// a mapping a huge page longer, its ends given back.
uint8_t* MapHugePages(size_t bytes) {
    const size_t length = RoundUp(bytes, kPageBytes);
    void* const mapped =
        mmap(nullptr, length + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = RoundUp(start, kHugePageBytes);
    if (aligned > start) {
        munmap(mapped, aligned - start);
    }
    munmap(reinterpret_cast<void*>(aligned + length), kHugePageBytes - (aligned - start));
    // Without transparent huge pages the mapping keeps small pages.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<uint8_t*>(aligned);
}

// Taken from the C library rather than operator new, which would count the
// block again (or count texels, which have a ceiling of their own). A
// cleared block comes from calloc, which clears only memory the heap had
// used: fresh pages come zeroed, and are first touched by what is written.
uint8_t* TakeFromHeap(size_t bytes, bool cleared) {
    void* const block = cleared ? std::calloc(bytes, 1) : std::malloc(bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return static_cast<uint8_t*>(block);
}

}  // namespace

LargeBuffer::LargeBuffer(size_t bytes, Holds holds, bool cleared) : holds_(holds) {
    if (bytes == 0) {
        return;
    }
    if (holds_ == Holds::Bytes) {
        LiveMemory::Take(bytes);
    }
    try {
        mapped_ = !AddressSanitized() && bytes >= kHugePageBytes;
        data_ = mapped_ ? MapHugePages(bytes) : TakeFromHeap(bytes, cleared);
    } catch (...) {
        if (holds_ == Holds::Bytes) {
            LiveMemory::Give(bytes);
        }
        throw;
    }
    size_ = bytes;
}

LargeBuffer::~LargeBuffer() { Free(); }

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      holds_(other.holds_),
      mapped_(std::exchange(other.mapped_, false)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        Free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        holds_ = other.holds_;
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void LargeBuffer::Free() {
    if (data_ == nullptr) {
        return;
    }
    if (mapped_) {
        munmap(data_, RoundUp(size_, kPageBytes));
    } else {
        std::free(data_);
    }
    if (holds_ == Holds::Bytes) {
        LiveMemory::Give(size_);
    }
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

void LargeBuffer::GrowHeapInHugePages(size_t bytes, size_t blockBytes) {
    if (AddressSanitized() || blockBytes == 0) {
        return;
    }
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    const size_t topFree = mallinfo2().keepcost;
    std::vector<void*> blocks;
    blocks.reserve(bytes / blockBytes + 1);
    for (size_t grown = 0; grown < bytes; grown += blockBytes) {
        blocks.push_back(std::malloc(blockBytes));
        // Seen as used, so the compiler keeps the call it could drop with
        // its free.
        asm volatile("" : : "r"(blocks.back()) : "memory");
    }
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    // The top: the free space the blocks were carved from first, and what
    // they grew. Without transparent huge pages it keeps small pages.
    const uintptr_t start = RoundUp(before - topFree, kHugePageBytes);
    if (after > start) {
        madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
    }
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        std::free(*block);
    }
}

}  // namespace plat
