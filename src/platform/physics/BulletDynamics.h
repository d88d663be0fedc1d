#pragma once

#include <memory>

#include "platform/physics/Dynamics.h"

namespace plat::physics {

// The simulator's backend over Bullet: rigid bodies are Bullet bodies over
// their one shape or a compound of their geometries, animated bodies are
// kinematic ones, rigid particles do not turn, sensors are ray tests and
// controllers run in Bullet's pre-tick; every rigid body sweeps its motion
// (SweptWorld), so none passes through another in a step. Bullet's types
// stay inside this file pair and SweptWorld's.
class BulletDynamics final : public Dynamics {
public:
    BulletDynamics();
    ~BulletDynamics() override;

    void SetGravity(const Vec3& gravity) override;
    void BodyCreated(Body& body) override;
    void BodyFreed(Body& body) override;
    void ShapeChanged(Body& body) override;
    void PoseChanged(Body& body) override;
    void MaterialChanged(Body& body) override;
    void ActiveChanged(Body& body) override;
    void MotionChanged(RigidBody& body) override;
    void MassChanged(RigidBody& body) override;
    void DampingChanged(RigidBody& body) override;
    void ControllerAdded(RigidBody& body) override;
    void SensorRemoved(Sensor&) override {}
    void ImpulseApplied(RigidBody& body, const Vec3& impulse, const Vec3& point) override;
    void Sense(const RigidBody& body, Sensor& sensor) override;
    void ApplyForces(RigidBody& body, const Vec3& force, const Vec3& torque) override;
    void Step(float step, StepHooks& hooks) override;

private:
    struct World;
    std::unique_ptr<World> world_;
};

}  // namespace plat::physics
