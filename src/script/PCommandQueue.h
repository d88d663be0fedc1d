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

    // A held command keeps its texts until it is let go, even when it is
    // dropped meanwhile and the ring comes round to its place: it is then
    // set aside and a new command takes the place. Holds nest, and end in
    // the reverse order they began.
    void Hold(const CPScriptCommand& command) { held_.push_back(&command); }
    void LetGo(const CPScriptCommand& command) {
        held_.pop_back();
        if (!setAside_.empty()) {
            FreeIfSetAside(command);
        }
    }

private:
    // Commands kept once the queue empties; a burst beyond this many is freed.
    static constexpr size_t kKeptSlots = 16;

    void Grow();
    bool IsHeld(const CPScriptCommand* command) const;
    void SetAside(std::unique_ptr<CPScriptCommand>& slot);
    // Frees a command set aside once no hold is left on it.
    void FreeIfSetAside(const CPScriptCommand& command);

    std::vector<std::unique_ptr<CPScriptCommand>> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
    std::vector<const CPScriptCommand*> held_;
    std::vector<std::unique_ptr<CPScriptCommand>> setAside_;
};
