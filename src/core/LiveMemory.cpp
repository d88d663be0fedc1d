#include "core/LiveMemory.h"

#include <dlfcn.h>
#include <malloc.h>
#include <unwind.h>

#include <atomic>
#include <cstdlib>
#include <exception>

#include "core/AtomicPeak.h"
#include "core/Budgets.h"

namespace {

std::atomic<uint64_t> gLiveBytes{0};
std::atomic<uint64_t> gPeakBytes{0};
std::atomic<uint64_t> gLiveBlocks{0};
std::atomic<LiveMemory::RequestWatch> gRequestWatch{nullptr};
thread_local uint64_t tRequests = 0;
// The request from which a Refusal refuses; none while none lives.
constexpr uint64_t kNoRefusal = UINT64_MAX;
thread_local uint64_t tRefusedFrom = kNoRefusal;

// The object a code address lies in.
const void* ObjectOf(uintptr_t address) {
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(address), &info) != 0 ? info.dli_fbase : nullptr;
}

// The program's own code and the C++ library's, whose frames unwind
// cleanly; a library's own C or C++ code does not (Mesa's compiler, the
// sound library, the script library, a decoder's callbacks).
bool UnwindsCleanly(uintptr_t address) {
    static const void* const program = ObjectOf(reinterpret_cast<uintptr_t>(&LiveMemory::Take));
    static const void* const cpp = ObjectOf(reinterpret_cast<uintptr_t>(&std::terminate));
    const void* const object = ObjectOf(address);
    return object == program || object == cpp;
}

struct StackWalk {
    uintptr_t building;
    bool reached = false;
};

_Unwind_Reason_Code VisitFrame(_Unwind_Context* context, void* data) {
    StackWalk& walk = *static_cast<StackWalk*>(data);
    if (_Unwind_GetCFA(context) > walk.building) {
        walk.reached = true;
        return _URC_END_OF_STACK;
    }
    return UnwindsCleanly(_Unwind_GetIP(context)) ? _URC_NO_REASON : _URC_END_OF_STACK;
}

// Whether a refusal thrown here reaches the Building through no frame of a
// library (nor through frames the walk cannot read): one that would is
// counted instead, and the next request of the program's own is refused.
bool MayRefuseHere(uintptr_t buildingFrame) {
    // A destructor run while a refusal unwinds would end the program instead.
    if (std::uncaught_exceptions() != 0) {
        return false;
    }
    StackWalk walk{buildingFrame};
    _Unwind_Backtrace(VisitFrame, &walk);
    return walk.reached;
}

// Counts bytes with no refusal.
void Count(uint64_t bytes) {
    RaiseAtomicPeak(gPeakBytes, gLiveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes);
}

void* MallocBlock(size_t size, size_t alignment) {
    return alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__
               ? std::malloc(size)
               : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

// A block of at least size bytes from the C library, its whole usable size
// counted; null when the C library has none. While building, the request
// is taken first, so a block past the ceiling is never reserved.
void* Allocate(size_t size, size_t alignment) {
    if (const LiveMemory::RequestWatch watch = gRequestWatch.load(std::memory_order_relaxed)) {
        watch(size);
    }
    const size_t asked = size == 0 ? 1 : size;
    const uint64_t taken = LiveMemory::IsBuilding() ? asked : 0;
    if (taken != 0) {
        LiveMemory::Take(taken);
    }
    void* const block = MallocBlock(asked, alignment);
    if (block == nullptr) {
        LiveMemory::Give(taken);
        return nullptr;
    }
    Count(malloc_usable_size(block) - taken);
    gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* AllocateOrThrow(size_t size, size_t alignment) {
    void* const block = Allocate(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

// A refusal inside a Building is a null block to nothrow forms.
void* AllocateOrNull(size_t size, size_t alignment) noexcept {
    try {
        return Allocate(size, alignment);
    } catch (const MemoryCeilingReached&) {
        return nullptr;
    }
}

void Release(void* block) noexcept {
    if (block != nullptr) {
        LiveMemory::Give(malloc_usable_size(block));
        gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
        std::free(block);
    }
}

size_t AlignmentOf(std::align_val_t alignment) { return static_cast<size_t>(alignment); }

}  // namespace

LiveMemory::Building::Building() {
    if (buildingDepth_++ == 0) {
        buildingFrame_ = reinterpret_cast<uintptr_t>(this);
    }
}

LiveMemory::Building::~Building() { --buildingDepth_; }

void LiveMemory::Take(uint64_t bytes) {
    if (buildingDepth_ == 0) {
        Count(bytes);
        return;
    }
    const bool refused = tRequests++ >= tRefusedFrom;
    uint64_t live = gLiveBytes.load(std::memory_order_relaxed);
    do {
        if ((refused || bytes > kMostLiveBytes || live > kMostLiveBytes - bytes) && MayRefuseHere(buildingFrame_)) {
            throw MemoryCeilingReached();
        }
    } while (!gLiveBytes.compare_exchange_weak(live, live + bytes, std::memory_order_relaxed));
    RaiseAtomicPeak(gPeakBytes, live + bytes);
}

LiveMemory::Refusal::Refusal(uint64_t point) : previous_(tRefusedFrom) { tRefusedFrom = tRequests + point; }

LiveMemory::Refusal::~Refusal() { tRefusedFrom = previous_; }

uint64_t LiveMemory::Requests() { return tRequests; }

void LiveMemory::Held::Resize(uint64_t bytes) {
    Take(bytes);
    Give(bytes_);
    bytes_ = bytes;
}

void LiveMemory::Give(uint64_t bytes) { gLiveBytes.fetch_sub(bytes, std::memory_order_relaxed); }

uint64_t LiveMemory::Bytes() { return gLiveBytes.load(std::memory_order_relaxed); }

uint64_t LiveMemory::Peak() { return gPeakBytes.load(std::memory_order_relaxed); }

uint64_t LiveMemory::Blocks() { return gLiveBlocks.load(std::memory_order_relaxed); }

uint64_t LiveMemory::Ceiling() { return kMostLiveBytes; }


void LiveMemory::WatchRequests(RequestWatch watch) { gRequestWatch.store(watch, std::memory_order_relaxed); }

const char* MemoryCeilingReached::what() const noexcept { return "the memory the game may hold is full"; }

// Every form of the global new and delete is the engine's, so every C++
// structure in the process is counted. Every block comes from the C
// library's malloc family, so a block of one form may be given back through
// any other.
void* operator new(size_t size) { return AllocateOrThrow(size, 0); }
void* operator new[](size_t size) { return AllocateOrThrow(size, 0); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size, 0); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size, 0); }
void* operator new(size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, AlignmentOf(alignment)); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, AlignmentOf(alignment)); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size, AlignmentOf(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size, AlignmentOf(alignment));
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Release(block); }
