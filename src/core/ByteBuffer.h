#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

// An allocator whose value-less construction leaves the element as it
// comes, so growing a buffer that a read fills at once costs no fill.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    using std::allocator<T>::allocator;

    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// The bytes of a file read whole.
using ByteBuffer = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;
