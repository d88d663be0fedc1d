#pragma once

#include <cstdint>

#include "platform/physics/Body.h"
#include "platform/physics/RigidBodyController.h"
#include "platform/physics/Sensor.h"
#include "platform/physics/StepBudget.h"

namespace plat::physics {

class RigidBodyControllerCallback;

// The kinds of change a body refuses with a log line.
enum class Refusal { NotFinite, FarPush };

// A body moved by the simulator. A rigid particle never rotates. A mass of
// 0 or less makes the body immovable.
class RigidBody final : public Body {
public:
    RigidBody(Simulator& simulator, bool particle);

    bool IsParticle() const { return GetKind() == BodyKind::Particle; }

    // Every change of motion below goes through the step's budget
    // (StepBudget): together, what one step's pushes and forces change of
    // the speed stays within kMostPushPerStepUnitsPerSecond, and what its
    // pushes and turns change of the spin within
    // kMostTurnPerStepRadiansPerSecond; the spin itself never passes
    // kMostSpinRadiansPerSecond. A value that is not finite, or would leave
    // the motion so, is refused and spends nothing, with a log line once an
    // episode of like refusals (Simulator::OpensRefusalEpisode).

    // A new velocity or angular momentum gains at most what the budget has
    // left of speed or spin, and is cut along its own direction to that;
    // one that slows the body is taken whole.
    void SetVelocity(const Vec3& velocity);
    const Vec3& GetVelocity() const { return velocity_; }
    const Vec3& GetAngularVelocity() const { return angularVelocity_; }
    void SetAngularMomentum(const Vec3& momentum);
    Vec3 GetAngularMomentum() const;
    // Velocity of the point at offset (world axes) from the body's position.
    Vec3 GetVelocityAtPoint(const Vec3& offset) const;

    // Changes the motion at once, about the body's position. An impulse
    // that would pass what the budget has left of speed or of spin is cut
    // to fit, and later ones in the step do nothing. One at a point farther
    // than kMostPushArmUnits from the body's position is refused.
    void ApplyImpulse(const Vec3& impulse, const Vec3& worldPoint);
    // Force and torque that act in every step until they are set again.
    void SetForce(const Vec3& force, const Vec3& worldPoint);
    void SetTorque(const Vec3& torque);
    const Vec3& GetForce() const { return force_; }
    const Vec3& GetTorque() const { return torque_; }

    void SetMass(float mass);
    float GetMass() const { return mass_; }
    float GetInverseMass() const { return mass_ > 0.0f ? 1.0f / mass_ : 0.0f; }
    // The diagonal of the tensor in the body's frame.
    void SetInertiaTensor(const Vec3& diagonal);
    const Vec3& GetInertiaTensor() const { return inertia_; }
    // The share of the velocity (angular velocity) each step takes away,
    // 0 to 1.
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    float GetLinearDamping() const { return linearDamping_; }
    float GetAngularDamping() const { return angularDamping_; }

    // Sensors and controllers live until removed or until the body is freed.
    Sensor* AddSensor();
    void RemoveSensor(Sensor* sensor);
    const std::vector<std::unique_ptr<Sensor>>& GetSensors() const { return sensors_; }
    // Period 0 and 1: every step. The body no longer sleeps.
    RigidBodyController* AddController(RigidBodyControllerCallback& callback, int32_t period);
    void RemoveController(RigidBodyController* controller);

    // The simulator's step: controllers, then the force and torque they
    // leave, which the backend takes cut to what the budget has left.
    void RunControllers(uint64_t stepIndex, float step);
    Vec3 GetStepForce() const;
    Vec3 GetStepTorque() const;
    void ApplyStepForces(float step);
    void DropRemovedControllers();

    // The backend's new state after a step.
    void StoreMotion(const Transform& transform, const Vec3& velocity, const Vec3& angularVelocity);

private:
    // Angular velocity for a world angular momentum, through the world inverse inertia.
    Vec3 AngularVelocityFor(const Vec3& momentum) const;
    // How fast the world angular momentum would spin the body, in double
    // so one near the float range still has a size.
    double SpinOf(const Vec3& momentum) const;
    // The motion wanted, cut along itself so its length gains no more than
    // the budget has left; a unit gain changes the speed or the spin by unit.
    Vec3 Gained(const Vec3& wanted, const Vec3& before, const MotionChange& unit);
    uint64_t StepIndex() const;
    bool Opens(Refusal kind) const;

    Vec3 velocity_;
    Vec3 angularVelocity_;
    Vec3 force_;
    Vec3 forceTorque_;  // of a force set off the body's position
    Vec3 torque_;
    float mass_ = 1.0f;
    Vec3 inertia_{1.0f, 1.0f, 1.0f};
    float linearDamping_ = 0.0f;
    float angularDamping_ = 0.0f;
    StepBudget budget_;
    std::vector<std::unique_ptr<Sensor>> sensors_;
    std::vector<std::unique_ptr<RigidBodyController>> controllers_;
};

}  // namespace plat::physics
