/*
 * Tracks whether a refusal episode is open: Refuse reports only the episode's first refusal, and
 * EndPass closes an episode after a pass with no refusal.
 */
#include "core/RefusalEpisode.h"

bool RefusalEpisode::Refuse() {
    refusedThisPass_ = true;
    if (open_) {
        return false;
    }
    open_ = true;
    return true;
}

void RefusalEpisode::EndPass() {
    open_ = open_ && refusedThisPass_;
    refusedThisPass_ = false;
}

void RefusalEpisode::Reset() {
    refusedThisPass_ = false;
    open_ = false;
}
