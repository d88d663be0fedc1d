#pragma once

namespace plat::physics {

// The simulator's share of a step, run by the backend after it has placed
// the bodies and before it moves them: sensing, controllers, forces.
class StepHooks {
public:
    virtual void BeforeIntegration(float step) = 0;

protected:
    ~StepHooks() = default;
};

}  // namespace plat::physics
