#pragma once

namespace plat::physics {

class RigidBodyController;

// Called by the simulator once per due step of the controller's body, after
// the sensors have sensed and before the bodies move, with the step's length.
class RigidBodyControllerCallback {
public:
    virtual void ControllerCallback(RigidBodyController& controller, float step) = 0;

protected:
    ~RigidBodyControllerCallback() = default;
};

}  // namespace plat::physics
