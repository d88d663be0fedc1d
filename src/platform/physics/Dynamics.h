#pragma once

#include "platform/physics/Vec3.h"

namespace plat::physics {

class Body;
class RigidBody;
class Sensor;
class StepHooks;

// The backend behind a simulator. The simulator keeps the kit's state (poses,
// motion, mass, shapes) and tells the backend of every change; the backend
// moves the bodies in Step and writes their new state back.
class Dynamics {
public:
    virtual ~Dynamics() = default;

    virtual void SetGravity(const Vec3& gravity) = 0;
    virtual void BodyCreated(Body& body) = 0;
    virtual void BodyFreed(Body& body) = 0;
    virtual void ShapeChanged(Body& body) = 0;
    virtual void PoseChanged(Body& body) = 0;
    virtual void MaterialChanged(Body& body) = 0;
    virtual void ActiveChanged(Body& body) = 0;
    virtual void MotionChanged(RigidBody& body) = 0;
    virtual void MassChanged(RigidBody& body) = 0;
    virtual void DampingChanged(RigidBody& body) = 0;
    virtual void ControllerAdded(RigidBody& body) = 0;
    virtual void SensorRemoved(Sensor& sensor) = 0;
    // The body's motion already carries the impulse.
    virtual void ImpulseApplied(RigidBody& body, const Vec3& impulse, const Vec3& point) = 0;

    // Called from hooks.BeforeIntegration of a step.
    virtual void Sense(const RigidBody& body, Sensor& sensor) = 0;
    virtual void ApplyForces(RigidBody& body, const Vec3& force, const Vec3& torque) = 0;

    // One step of the given length.
    virtual void Step(float step, StepHooks& hooks) = 0;
};

}  // namespace plat::physics
