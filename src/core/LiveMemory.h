#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// The memory the engine holds alive in the process (its heap and its large
// buffers), counted as it is taken and given back, against one ceiling.
// Every block of the global operator new is counted (LiveMemory.cpp
// replaces it), so no structure needs a constant of its own; what C
// libraries take through their own allocators is not.
// Only what is built from data while a Building lives on the thread is
// refused: past the ceiling, taking more throws MemoryCeilingReached, which
// the building's door catches to refuse the file. Everything else is only
// counted: the game itself never fails for what a file made before. No
// refusal is thrown through a library's frames (a driver's compiler, the
// sound or script library, a decoder calling back): what a library asks
// for there is counted, and the program's next request refused.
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

    // Marks the calling thread as not building while it lives, inside a
    // Building: for what must not throw (a refusal's own log line) and for
    // code a C library or a script calls back, which an exception must not
    // cross.
    // Inline, as every script function a script calls makes one.
    class Aside {
    public:
        Aside() : depth_(buildingDepth_), frame_(buildingFrame_) { buildingDepth_ = 0; }
        ~Aside() {
            buildingDepth_ = depth_;
            buildingFrame_ = frame_;
        }
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        int depth_;
        uintptr_t frame_;
    };

    // Bytes the engine keeps alive outside the heap (a driver's store of a
    // buffer, the sound library's copy of samples), charged while it lives.
    class Held {
    public:
        Held() = default;
        explicit Held(uint64_t bytes) { Resize(bytes); }
        ~Held() { Give(bytes_); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

        // Takes the new size, as Take does, before giving back the old.
        void Resize(uint64_t bytes);
        uint64_t Bytes() const { return bytes_; }

    private:
        uint64_t bytes_ = 0;
    };

    // Refuses, while it lives, every request the calling thread makes while
    // building from its point-th such request on (0: the next), as the
    // ceiling refuses, wherever the live bytes stand: the one way to meet
    // the ceiling at each allocation of a load, so that what a refusal there
    // leaves behind can be seen.
    class Refusal {
    public:
        explicit Refusal(uint64_t point);
        ~Refusal();
        Refusal(const Refusal&) = delete;
        Refusal& operator=(const Refusal&) = delete;

    private:
        uint64_t previous_;
    };

    // Requests the calling thread has made while building: the points where
    // a load may be refused.
    static uint64_t Requests();

    // Counts bytes taken; throws MemoryCeilingReached instead, counting
    // nothing, when the thread is building and they would take what lives
    // past the ceiling.
    static void Take(uint64_t bytes);
    static void Give(uint64_t bytes);
    static uint64_t Bytes();
    // The most Bytes has been since the process started.
    static uint64_t Peak();
    // Blocks of operator new alive: exact where Bytes, counting what each
    // block holds, moves a little with how the heap happens to split.
    static uint64_t Blocks();
    static uint64_t Ceiling();
    static bool IsBuilding() { return buildingDepth_ != 0; }

    // Told the size of every request to operator new while set (null: none),
    // so a test can see what a reader reserves.
    using RequestWatch = void (*)(size_t bytes);
    static void WatchRequests(RequestWatch watch);

private:
    static inline thread_local int buildingDepth_ = 0;
    // Where the outermost Building of the thread lies on its stack: the
    // frames below it are what a refusal would unwind.
    static inline thread_local uintptr_t buildingFrame_ = 0;
};

// Thrown only inside a Building: what a file builds would pass the ceiling.
class MemoryCeilingReached : public std::bad_alloc {
public:
    const char* what() const noexcept override;
};
