#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// The one allocator of the engine's large buffers: texture memory and
// decoded pictures, the copies device buffers keep, sound samples. A buffer
// of a huge page or more is mapped from the kernel on a huge-page boundary
// and marked for huge pages, so it is faulted in a huge page at a time
// rather than a small page at a time, and given back whole when freed; a
// smaller one, and every one in a build with a sanitizer, comes from the
// heap. The process itself stays as it started:
// no tunable of the C library, no start of its own. What a buffer holds is
// counted as live memory, unless it holds texels, which the texel ceiling
// counts; taking it may throw MemoryCeilingReached inside a building.
class LargeBuffer {
public:
    enum class Holds { Bytes, Texels };

    LargeBuffer() = default;
    // The contents are zeros when cleared (fresh mappings are, untouched),
    // else left as they come, for a writer of every byte.
    LargeBuffer(size_t bytes, Holds holds, bool cleared);
    ~LargeBuffer();
    LargeBuffer(LargeBuffer&& other) noexcept;
    LargeBuffer& operator=(LargeBuffer&& other) noexcept;
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    // The heap's top, where the next heap blocks are carved from, grown by
    // at least this much and marked for huge pages before more than block
    // headers is written there: a process that fills tens of megabytes of
    // fresh heap then faults it in a huge page at a time. Grown by blocks of
    // the size given, which must come from the heap (below the C library's
    // mapping threshold) and, given back together, stay there (below its
    // trim threshold). Nothing in a build with a sanitizer.
    static void GrowHeapInHugePages(size_t bytes, size_t blockBytes);

    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

private:
    void Free();

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    Holds holds_ = Holds::Bytes;
    bool mapped_ = false;
};

}  // namespace plat
