#pragma once

#include <cstdint>

#include "core/PRefPtr.h"
#include "scene/PGameObject.h"

// An effect object that a script drives one step a pass instead of the
// weapons system (the lightning is one). The script queues it for drawing
// after each step that moved it on.
class SteppedEffect {
public:
    static constexpr int32_t kMovedOn = 1;
    static constexpr int32_t kStruck = 0;
    static constexpr int32_t kSpent = -1;

    virtual ~SteppedEffect() = default;

    // One step: kMovedOn, kStruck with the struck object's scripted ancestor
    // in struck when it has one, or kSpent once the effect has run its course.
    virtual int32_t Advance(CPRefPtr<CPGameObject>& struck) = 0;
};
