#pragma once

#include <cstdint>

namespace plat::physics {

// A change of a body's speed (units a second) and of its spin (radians a
// second).
struct MotionChange {
    double speed = 0.0;
    double spin = 0.0;

    MotionChange operator*(double share) const { return {speed * share, spin * share}; }
};

// What the pushes and turns of one physics step have changed of a body's
// speed and of its spin, against the step's bounds
// (kMostPushPerStepUnitsPerSecond and kMostTurnPerStepRadiansPerSecond);
// the next step starts with both whole.
class StepBudget {
public:
    // The share (0 to 1) of a push that would change the speed and the spin
    // by these amounts that the step still takes: all of it, or as much as
    // fits the tighter of the two. A change that is not a number fits none.
    double Share(uint64_t step, const MotionChange& change) const;
    void Spend(uint64_t step, const MotionChange& change);

private:
    double SpeedLeft(uint64_t step) const;
    double SpinLeft(uint64_t step) const;

    uint64_t step_ = 0;
    double speed_ = 0.0;
    double spin_ = 0.0;
};

}  // namespace plat::physics
