#pragma once

#include <cstdint>

#include "platform/physics/Vec3.h"

namespace plat::physics {

class RigidBody;
class RigidBodyControllerCallback;

// A callback registered on a rigid body. The force and torque it sets act on
// the body in the current step only.
class RigidBodyController {
public:
    RigidBodyController(RigidBody& body, RigidBodyControllerCallback& callback, int32_t period)
        : body_(body), callback_(&callback), period_(period) {}

    RigidBody& GetRigidBody() const { return body_; }
    int32_t GetPeriod() const { return period_; }

    void SetControllerForce(const Vec3& force) { force_ = force; }
    void SetControllerTorque(const Vec3& torque) { torque_ = torque; }
    const Vec3& GetControllerForce() const { return force_; }
    const Vec3& GetControllerTorque() const { return torque_; }

    // Period 0 and 1 mean every step; n means every n-th step.
    bool IsDue(uint64_t stepIndex) const { return period_ <= 1 || stepIndex % static_cast<uint64_t>(period_) == 0; }
    // Clears last step's force and torque, then calls the callback when due.
    void RunStep(uint64_t stepIndex, float step);

    bool IsRemoved() const { return callback_ == nullptr; }
    void MarkRemoved() { callback_ = nullptr; }

private:
    RigidBody& body_;
    RigidBodyControllerCallback* callback_;
    int32_t period_;
    Vec3 force_;
    Vec3 torque_;
};

}  // namespace plat::physics
