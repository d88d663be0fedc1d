/*
 * Tracks how much of one step's bound on speed and spin change a body's pushes have used, and
 * scales a push to the share that still fits; spending in a different step starts both from zero.
 */
#include "platform/physics/StepBudget.h"

#include <algorithm>

#include "core/Budgets.h"

namespace plat::physics {
namespace {

// The share of a change that fits what is left; no change always fits.
double Fit(double change, double left) {
    if (change == 0.0 || change <= left) {
        return 1.0;
    }
    // Change 6 with 4 left gives about 0.67; nothing left, or a NaN change, which fails every test
    // above, gives 0.
    return change > 0.0 && left > 0.0 ? left / change : 0.0;
}

}  // namespace

double StepBudget::Share(uint64_t step, const MotionChange& change) const {
    return std::min(Fit(change.speed, SpeedLeft(step)), Fit(change.spin, SpinLeft(step)));
}

void StepBudget::Spend(uint64_t step, const MotionChange& change) {
    const bool sameStep = step == step_;
    speed_ = (sameStep ? speed_ : 0.0) + change.speed;
    spin_ = (sameStep ? spin_ : 0.0) + change.spin;
    step_ = step;
}

double StepBudget::SpeedLeft(uint64_t step) const {
    return kMostPushPerStepUnitsPerSecond - (step == step_ ? speed_ : 0.0);
}

double StepBudget::SpinLeft(uint64_t step) const {
    return kMostTurnPerStepRadiansPerSecond - (step == step_ ? spin_ : 0.0);
}

}  // namespace plat::physics
