#pragma once

#include <cstdint>
#include <new>

// The memory the engine holds alive in the process (its heap and its large
// buffers), counted as it is taken and given back, against one ceiling.
// Only what is built from data while a Building lives on the thread is
// refused: past the ceiling, taking more throws MemoryCeilingReached, which
// the building's door catches to refuse the file. Everything else is only
// counted: the game itself never fails for what a file made before.
class LiveMemory {
public:
    // Marks the calling thread as building from data while it lives.
    class Building {
    public:
        Building();
        ~Building();
        Building(const Building&) = delete;
        Building& operator=(const Building&) = delete;
    };

    // Counts bytes taken; throws MemoryCeilingReached instead, counting
    // nothing, when the thread is building and they would take what lives
    // past the ceiling.
    static void Take(uint64_t bytes);
    static void Give(uint64_t bytes);
    static uint64_t Bytes();
    static uint64_t Ceiling();
    static bool IsBuilding();
};

// Thrown only inside a Building: what a file builds would pass the ceiling.
class MemoryCeilingReached : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};
