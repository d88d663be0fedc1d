/*
 * Records what the simulator hands a test backend and moves nothing: scripted detections keyed by
 * sensor address, and impulses and non-zero forces in call order. Step only runs the hooks'
 * BeforeIntegration, where Sense and ApplyForces are called, and then counts the step, so a force
 * recorded in the first step carries step 0.
 */
#include "platform/physics/FakeDynamics.h"

#include "platform/physics/RigidBody.h"
#include "platform/physics/StepHooks.h"

namespace plat::physics {

void FakeDynamics::ScriptSensor(const Sensor* sensor, const SensorDetection& detection) {
    // Each script is tied to the sensor's body so BodyFreed can drop every script of a freed body;
    // scripting the same sensor again replaces its detection.
    scripted_[sensor] = {&sensor->GetRigidBody(), detection};
}

// Scripts go with their sensors, so a new sensor at the same address starts unscripted.
void FakeDynamics::BodyFreed(Body& body) {
    std::erase_if(scripted_, [&body](const auto& entry) { return entry.second.body == &body; });
}

void FakeDynamics::ImpulseApplied(RigidBody& body, const Vec3& impulse, const Vec3& point) {
    impulses_.push_back({&body, impulse, point});
}

void FakeDynamics::Sense(const RigidBody&, Sensor& sensor) {
    const auto it = scripted_.find(&sensor);
    // An unscripted sensor gets a default detection on each step.
    sensor.SetDetection(it != scripted_.end() ? it->second.detection : SensorDetection{});
}

void FakeDynamics::ApplyForces(RigidBody& body, const Vec3& force, const Vec3& torque) {
    // All-zero pairs are skipped, so Forces holds only the bodies that had some push in a step.
    if (force != Vec3{} || torque != Vec3{}) {
        forces_.push_back({&body, force, torque, steps_});
    }
}

void FakeDynamics::Step(float step, StepHooks& hooks) {
    hooks.BeforeIntegration(step);
    ++steps_;
}

}  // namespace plat::physics
