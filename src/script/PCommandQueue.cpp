/*
 * Keeps commands in a ring of owned slots, count_ of them from head_, adding one slot when full
 * and trimming back to kKeptSlots once it empties with no hold left. A held command whose slot
 * comes round again moves to setAside_ and a fresh one takes its place, so the holder's pointer
 * stays valid until LetGo.
 */
#include "script/PCommandQueue.h"

#include <algorithm>

void CPCommandQueue::Push(std::string_view command, std::string_view params) {
    if (count_ == slots_.size()) {
        Grow();
    }
    const size_t free = head_ + count_;
    // Wraps the free index once; with 4 slots, head 3 and count 2, the next free slot is 1.
    std::unique_ptr<CPScriptCommand>& slot = slots_[free < slots_.size() ? free : free - slots_.size()];
    if (!held_.empty() && IsHeld(slot.get())) {
        SetAside(slot);
    }
    slot->Assign(command, params);
    ++count_;
}

void CPCommandQueue::DropOldest() {
    head_ = head_ + 1 < slots_.size() ? head_ + 1 : 0;
    --count_;
    // A held command may lie in the part that would be freed.
    if (count_ == 0 && held_.empty() && slots_.size() > kKeptSlots) {
        slots_.resize(kKeptSlots);
        head_ = 0;
    }
}

// The new command goes just before the oldest, where the ring's next free
// place then is.
void CPCommandQueue::Grow() {
    auto slot = std::make_unique<CPScriptCommand>();
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(head_), std::move(slot));
    // head_ moves past the inserted slot so the oldest stays first; in an empty queue the new slot
    // at head_ is itself the free one.
    if (count_ > 0) {
        ++head_;
    }
}

bool CPCommandQueue::IsHeld(const CPScriptCommand* command) const {
    return std::find(held_.begin(), held_.end(), command) != held_.end();
}

void CPCommandQueue::SetAside(std::unique_ptr<CPScriptCommand>& slot) {
    auto fresh = std::make_unique<CPScriptCommand>();
    setAside_.push_back(std::move(slot));
    slot = std::move(fresh);
}

void CPCommandQueue::FreeIfSetAside(const CPScriptCommand& command) {
    if (IsHeld(&command)) {
        return;
    }
    const auto aside = std::find_if(setAside_.begin(), setAside_.end(),
                                    [&](const std::unique_ptr<CPScriptCommand>& kept) { return kept.get() == &command; });
    if (aside != setAside_.end()) {
        setAside_.erase(aside);
    }
}
