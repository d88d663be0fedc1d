#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"

class CPGameObject;

// What a caller asks of CPGameObject::SetAnimation: which frame animation to
// play, how fast, how many loops, and whom to tell when it stops or reaches
// the report frame.
struct AnimationRequest {
    std::string name;
    float speed = 1.0f;
    // Completed loops after which the animation stops; 0 or less: never.
    int32_t loopCount = 0;
    // The object whose script hears "animation_stopped" and
    // "animation_report" with this object's handle; none: nobody is told.
    CPRefPtr<CPGameObject> notify;
    // Frame index whose reaching is reported once per loop; -1: never.
    int32_t reportFrame = -1;
    // Seconds added to the start time.
    float startOffset = 0.0f;
};
