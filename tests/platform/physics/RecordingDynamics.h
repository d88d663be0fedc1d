/*
 * Wraps a physics backend so that each body it is told about is counted into a caller-owned
 * BodyLog, while every call still reaches the wrapped backend unchanged. Only BodyCreated and
 * BodyFreed touch the log: creation adds to the living list and the per-kind count, and freeing
 * appends to the freed order, drops the body from living and lowers its kind's count. The log is
 * read afterwards to check what a scene made and freed.
 */
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/Body.h"
#include "platform/physics/Dynamics.h"

namespace kit_test {

// The bodies freed, in order, the bodies that live, and how many of each
// kind live.
struct BodyLog {
    // Appended on every free, so a body freed twice would appear twice and its kind count would
    // drop twice.
    std::vector<const plat::physics::Body*> freed;
    std::vector<const plat::physics::Body*> living;
    // Indexed by the BodyKind's integer value, so every kind must cast to 0, 1 or 2.
    // Zero-initialized, and a count can go negative if frees outnumber creations.
    std::array<int, 3> live{};

    // Compares pointers only; a freed body's address may reappear here if a later body reuses that
    // memory.
    bool WasFreed(const plat::physics::Body* body) const {
        return std::count(freed.begin(), freed.end(), body) != 0;
    }
    int Live(plat::physics::BodyKind kind) const { return live[static_cast<size_t>(kind)]; }
};

// A backend (Bullet, or the fake) that notes every body made and freed in a
// log and passes every call on.
class RecordingDynamics final : public plat::physics::Dynamics {
public:
    // The log is not owned and must outlive this object; the inner backend is owned and destroyed
    // with it.
    RecordingDynamics(BodyLog* log, std::unique_ptr<plat::physics::Dynamics> inner)
        : log_(log), inner_(std::move(inner)) {}

    void SetGravity(const plat::physics::Vec3& gravity) override { inner_->SetGravity(gravity); }
    void BodyCreated(plat::physics::Body& body) override {
        ++log_->live[static_cast<size_t>(body.GetKind())];
        log_->living.push_back(&body);
        inner_->BodyCreated(body);
    }
    void BodyFreed(plat::physics::Body& body) override {
        log_->freed.push_back(&body);
        // Removes every entry equal to this pointer, not just the first.
        std::erase(log_->living, &body);
        // Uses the body's kind at free time, which must match its kind at creation or two counts
        // drift apart.
        --log_->live[static_cast<size_t>(body.GetKind())];
        inner_->BodyFreed(body);
    }
    void ShapeChanged(plat::physics::Body& body) override { inner_->ShapeChanged(body); }
    void PoseChanged(plat::physics::Body& body) override { inner_->PoseChanged(body); }
    void MaterialChanged(plat::physics::Body& body) override { inner_->MaterialChanged(body); }
    void ActiveChanged(plat::physics::Body& body) override { inner_->ActiveChanged(body); }
    void MotionChanged(plat::physics::RigidBody& body) override { inner_->MotionChanged(body); }
    void MassChanged(plat::physics::RigidBody& body) override { inner_->MassChanged(body); }
    void DampingChanged(plat::physics::RigidBody& body) override { inner_->DampingChanged(body); }
    void ControllerAdded(plat::physics::RigidBody& body) override { inner_->ControllerAdded(body); }
    void SensorRemoved(plat::physics::Sensor& sensor) override { inner_->SensorRemoved(sensor); }
    void ImpulseApplied(plat::physics::RigidBody& body, const plat::physics::Vec3& impulse,
                        const plat::physics::Vec3& point) override {
        inner_->ImpulseApplied(body, impulse, point);
    }
    void Sense(const plat::physics::RigidBody& body, plat::physics::Sensor& sensor) override {
        inner_->Sense(body, sensor);
    }
    void ApplyForces(plat::physics::RigidBody& body, const plat::physics::Vec3& force,
                     const plat::physics::Vec3& torque) override {
        inner_->ApplyForces(body, force, torque);
    }
    void Step(float step, plat::physics::StepHooks& hooks) override { inner_->Step(step, hooks); }

private:
    BodyLog* log_;
    std::unique_ptr<plat::physics::Dynamics> inner_;
};

}  // namespace kit_test
