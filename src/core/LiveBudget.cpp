#include "core/LiveBudget.h"

void LiveBudget::Recount(int32_t live) {
    live_ = live;
    // A budget that only dipped below full is still held full: the room a
    // pass of deaths frees is taken again by the next fire.
    if (live_ <= most_ - most_ / 4) {
        inEpisode_ = false;
    }
}

void LiveBudget::Clear() {
    live_ = 0;
    inEpisode_ = false;
}
