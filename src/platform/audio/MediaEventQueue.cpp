/*
 * A locked first-in first-out queue of event codes, with a condition variable that takers can wait
 * on.
 */
#include "platform/audio/MediaEventQueue.h"

#include <chrono>

namespace plat::audio {

void MediaEventQueue::Push(LONG code) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(code);
    }
    // The notification comes after the lock is released, so a woken taker need not wait for it.
    arrived_.notify_all();
}

bool MediaEventQueue::Take(LONG timeoutMs, LONG& code) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto ready = [this] { return !events_.empty(); };
    if (timeoutMs == INFINITE) {
        arrived_.wait(lock, ready);
    } else if (timeoutMs > 0) {
        // A zero or negative timeout other than INFINITE does not wait at all.
        arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (events_.empty()) {
        return false;
    }
    code = events_.front();
    events_.pop_front();
    return true;
}

void MediaEventQueue::Clear() {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

}  // namespace plat::audio
