#include "script/PCommandQueue.h"

void CPCommandQueue::Push(std::string_view command, std::string_view params) {
    if (count_ == slots_.size()) {
        Grow();
    }
    const size_t free = head_ + count_;
    slots_[free < slots_.size() ? free : free - slots_.size()]->Assign(command, params);
    ++count_;
}

void CPCommandQueue::DropOldest() {
    head_ = head_ + 1 < slots_.size() ? head_ + 1 : 0;
    --count_;
    if (count_ == 0 && slots_.size() > kKeptSlots) {
        slots_.resize(kKeptSlots);
        head_ = 0;
    }
}

// The new command goes just before the oldest, where the ring's next free
// place then is.
void CPCommandQueue::Grow() {
    auto slot = std::make_unique<CPScriptCommand>();
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(head_), std::move(slot));
    if (count_ > 0) {
        ++head_;
    }
}
