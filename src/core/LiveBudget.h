#pragma once

#include <cstdint>

// Things of one kind alive at once (particles, the objects the live shots
// carry) against their budget. What would take the count past the budget is
// refused. Refusals come in episodes logged with one line each: an episode
// opens with the first refusal and lasts until a recount finds a quarter of
// the budget free, so a budget held full while things now and then ask for
// room leaves one line however long it lasts, and a budget filled again
// after it had emptied out leaves another.
class LiveBudget {
public:
    explicit LiveBudget(int32_t most) : most_(most) {}

    // Counts the amount in and answers true when it fits; otherwise refuses
    // it, calling logLine when the refusal opens an episode.
    template <class LogLine>
    bool Take(int32_t amount, LogLine&& logLine) {
        if (amount <= most_ - live_) {
            live_ += amount;
            return true;
        }
        if (!inEpisode_) {
            inEpisode_ = true;
            logLine();
        }
        return false;
    }

    // Once a pass, what still lives, as its owner counts it: what ended
    // since gives its room back.
    void Recount(int32_t live);
    // Everything dropped at once.
    void Clear();

private:
    const int32_t most_;
    int32_t live_ = 0;
    bool inEpisode_ = false;
};
