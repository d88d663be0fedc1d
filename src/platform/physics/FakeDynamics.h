#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/physics/Dynamics.h"
#include "platform/physics/Sensor.h"

namespace plat::physics {

// A deterministic backend for tests: nothing moves unless a test moves it.
// A step senses, calls the controllers and records the forces; sensors
// report what the test scripted; impulses are recorded (the body's own
// motion still takes them).
class FakeDynamics final : public Dynamics {
public:
    struct ForceRecord {
        const RigidBody* body;
        Vec3 force;
        Vec3 torque;
        uint64_t step;
    };
    struct ImpulseRecord {
        const RigidBody* body;
        Vec3 impulse;
        Vec3 point;
    };

    // From the next step on the sensor reports this detection.
    void ScriptSensor(const Sensor* sensor, const SensorDetection& detection);

    // Force and torque of every active rigid body that had any, per step.
    const std::vector<ForceRecord>& Forces() const { return forces_; }
    const std::vector<ImpulseRecord>& Impulses() const { return impulses_; }
    uint64_t StepCount() const { return steps_; }

    void SetGravity(const Vec3&) override {}
    void BodyCreated(Body&) override {}
    void BodyFreed(Body& body) override;
    void ShapeChanged(Body&) override {}
    void PoseChanged(Body&) override {}
    void MaterialChanged(Body&) override {}
    void ActiveChanged(Body&) override {}
    void MotionChanged(RigidBody&) override {}
    void MassChanged(RigidBody&) override {}
    void DampingChanged(RigidBody&) override {}
    void ControllerAdded(RigidBody&) override {}
    void SensorRemoved(Sensor& sensor) override { scripted_.erase(&sensor); }
    void ImpulseApplied(RigidBody& body, const Vec3& impulse, const Vec3& point) override;
    void Sense(const RigidBody& body, Sensor& sensor) override;
    void ApplyForces(RigidBody& body, const Vec3& force, const Vec3& torque) override;
    void Step(float step, StepHooks& hooks) override;

private:
    struct Script {
        const Body* body;
        SensorDetection detection;
    };

    std::map<const Sensor*, Script> scripted_;
    std::vector<ForceRecord> forces_;
    std::vector<ImpulseRecord> impulses_;
    uint64_t steps_ = 0;
};

}  // namespace plat::physics
