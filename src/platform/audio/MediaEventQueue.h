#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/audio/MusicTypes.h"

namespace plat::audio {

// Events of a music graph, filled by the stream's thread and taken by the
// caller's. Shared with the stream's callback, so that a late callback never
// touches a graph being destroyed.
class MediaEventQueue {
public:
    void Push(LONG code);
    // The oldest event, waiting up to timeoutMs (INFINITE: for ever); false
    // when none came.
    bool Take(LONG timeoutMs, LONG& code);
    void Clear();

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<LONG> events_;
};

}  // namespace plat::audio
