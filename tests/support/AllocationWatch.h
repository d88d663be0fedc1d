#pragma once

#include <cstddef>

// The largest single request to operator new while a watch lives, so a test
// can show that a reader refused its input before reserving memory for it,
// and the sum of all requests, so it can show that a load reserves about
// what it keeps, not that many times over. The engine's operator new
// reports every request here.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    size_t Largest() const;
    size_t Total() const;
};
