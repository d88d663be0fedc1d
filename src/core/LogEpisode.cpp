/*
 * Keeps the last event's time to decide which events are logged.
 */
#include "core/LogEpisode.h"

#include "core/Budgets.h"

bool LogEpisode::Opens(double now) {
    const bool opens = !open_ || !(now - last_ <= kLogEpisodeQuietSeconds);
    open_ = true;
    last_ = now;
    return opens;
}
