#pragma once

// Refusals of one kind (a budget spent, a cap reached) logged once an
// episode rather than once each: an episode opens with the first refusal
// and closes with a pass that refused nothing, so a budget held full pass
// after pass leaves one line.
class RefusalEpisode {
public:
    // Notes a refusal; true when it opens an episode, so the caller logs it.
    bool Refuse();
    // Once a pass: a pass without a refusal closes the episode.
    void EndPass();
    // Starts afresh, as after the things refused were all dropped.
    void Reset();

private:
    bool refusedThisPass_ = false;
    bool open_ = false;
};
