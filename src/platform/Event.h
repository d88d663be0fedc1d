#pragma once

#include <memory>

namespace plat::win {

// An event object. Devices are given one to signal, but nothing in the
// program waits on it, so it holds only its reset mode and its state.
class Event {
public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    bool IsManualReset() const { return manualReset_; }
    bool IsSignalled() const { return signalled_; }

private:
    bool manualReset_;
    bool signalled_;
};

// A new unnamed event; the security attributes are ignored. Events are
// private to the process here, so a named one, which would be shared, is
// refused (null) with a log line.
std::unique_ptr<Event> CreateEvent(const void* attributes, bool manualReset, bool initialState, const char* name);

}  // namespace plat::win
