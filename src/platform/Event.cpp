/*
 * Makes the process-private Event objects that devices receive; a request for a named event is
 * logged and refused.
 */
#include "platform/Event.h"

#include "core/PLog.h"

namespace plat::win {

std::unique_ptr<Event> CreateEvent(const void*, bool manualReset, bool initialState, const char* name) {
    if (name != nullptr) {
        LogMessage(GetLogStream(), 0, "Named event \"%s\" refused: events are not shared", name);
        return nullptr;
    }
    return std::make_unique<Event>(manualReset, initialState);
}

}  // namespace plat::win
