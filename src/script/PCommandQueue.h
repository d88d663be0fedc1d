#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "script/PScriptCommand.h"

// The commands waiting for a script, first in, first out, in a ring whose
// commands keep their memory for the next ones. A command stays where it
// is until it is dropped, so the one being read is never moved by a send.
class CPCommandQueue {
public:
    // Copies the texts into the next free command; on a failed allocation
    // the queue is as it was.
    void Push(std::string_view command, std::string_view params);
    bool Empty() const { return count_ == 0; }
    const CPScriptCommand& Oldest() const { return *slots_[head_]; }
    void DropOldest();

private:
    // Commands kept once the queue empties; a burst beyond this many is freed.
    static constexpr size_t kKeptSlots = 16;

    void Grow();

    std::vector<std::unique_ptr<CPScriptCommand>> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};
