#pragma once

// One log line for a run of like events that could otherwise come every
// pass: the first event opens an episode, and events that follow within
// kLogEpisodeQuietSeconds of the last keep it open without a line of their
// own. Times are seconds of any clock that only moves forward.
class LogEpisode {
public:
    // Whether the event at the time opens an episode, so is logged.
    bool Opens(double now);

private:
    bool open_ = false;
    double last_ = 0.0;
};
