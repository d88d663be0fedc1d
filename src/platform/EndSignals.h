#pragma once

#include <signal.h>

namespace plat::win {

// The signals that ask the game to end: SIGINT (Ctrl+C), SIGTERM (the
// system or a user stopping it) and SIGHUP (its terminal closed), each
// unless the game was started with it ignored. While an
// EndSignals lives they end the game as a close of its window does, the
// settings written, once the main loop next takes a message. Once a box
// says why the game cannot go on (KeepNothing), there is nothing left to
// write and nobody reads the loop's messages: they end the process at once
// with status 1, and the box's own process goes with it.
//
// Made before SDL starts its events, so SDL, which would only queue a quit
// that nothing reads while a box waits, leaves these signals alone. One at
// a time; the handlers found are put back when it goes.
class EndSignals {
public:
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // True once after an end was asked for; false until the next.
    static bool TakeEndRequest();
    // From now on an end signal ends the process with status 1, and a
    // process forked meanwhile (the box's) ends with this one.
    static void KeepNothing();

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[sizeof(kSignals) / sizeof(kSignals[0])];
};

}  // namespace plat::win
