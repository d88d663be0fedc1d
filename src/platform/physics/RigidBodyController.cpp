/*
 * Runs a controller's part of a step: force and torque reset every step, so a step that is not
 * due, or a removed controller, pushes nothing.
 */
#include "platform/physics/RigidBodyController.h"

#include "platform/physics/RigidBodyControllerCallback.h"

namespace plat::physics {

void RigidBodyController::RunStep(uint64_t stepIndex, float step) {
    force_ = {};
    torque_ = {};
    if (callback_ != nullptr && IsDue(stepIndex)) {
        callback_->ControllerCallback(*this, step);
    }
}

}  // namespace plat::physics
