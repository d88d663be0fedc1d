#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cmath>

#include "core/Budgets.h"
#include "core/PLog.h"
#include "platform/physics/Dynamics.h"
#include "platform/physics/Simulator.h"

namespace plat::physics {
namespace {

template <typename T>
auto FindOwned(std::vector<std::unique_ptr<T>>& items, const T* item) {
    return std::find_if(items.begin(), items.end(), [item](const std::unique_ptr<T>& p) { return p.get() == item; });
}

// In double, so an impulse near the float range still has a length.
double SpeedChange(const Vec3& impulse, float inverseMass) {
    const double x = impulse.x;
    const double y = impulse.y;
    const double z = impulse.z;
    return std::sqrt(x * x + y * y + z * z) * inverseMass;
}

}  // namespace

RigidBody::RigidBody(Simulator& simulator, bool particle)
    : Body(simulator, particle ? BodyKind::Particle : BodyKind::Rigid) {}

void RigidBody::SetVelocity(const Vec3& velocity) {
    velocity_ = velocity;
    GetDynamics().MotionChanged(*this);
}

void RigidBody::SetAngularMomentum(const Vec3& momentum) {
    angularVelocity_ = AngularVelocityFor(momentum);
    GetDynamics().MotionChanged(*this);
}

Vec3 RigidBody::GetAngularMomentum() const {
    const Vec3 local = ToBodyFrame(angularVelocity_, GetRotationM());
    const Vec3 momentum{local.x * inertia_.x, local.y * inertia_.y, local.z * inertia_.z};
    return momentum * GetRotationM();
}

Vec3 RigidBody::AngularVelocityFor(const Vec3& momentum) const {
    if (IsParticle() || mass_ <= 0.0f) {
        return {};
    }
    const Vec3 local = ToBodyFrame(momentum, GetRotationM());
    Vec3 omega;
    for (int i = 0; i < 3; ++i) {
        omega[i] = inertia_[i] > 0.0f ? local[i] / inertia_[i] : 0.0f;
    }
    return omega * GetRotationM();
}

Vec3 RigidBody::GetVelocityAtPoint(const Vec3& offset) const { return velocity_ + Cross(angularVelocity_, offset); }

void RigidBody::ApplyImpulse(const Vec3& impulse, const Vec3& worldPoint) {
    if (!IsFinite(impulse) || !IsFinite(worldPoint)) {
        LogMessage(GetLogStream(), 0, "Physics: ApplyImpulse of (%g, %g, %g) at (%g, %g, %g) ignored: not finite\n",
                   impulse.x, impulse.y, impulse.z, worldPoint.x, worldPoint.y, worldPoint.z);
        return;
    }
    const double change = SpeedChange(impulse, GetInverseMass());
    const double left = PushLeft();
    const double share = change > left ? left / change : 1.0;
    const Vec3 taken = impulse * static_cast<float>(share);
    const Vec3 velocity = velocity_ + taken * GetInverseMass();
    const Vec3 angularVelocity = AngularVelocityFor(GetAngularMomentum() + Cross(worldPoint - GetPos(), taken));
    if (!IsFinite(velocity) || !IsFinite(angularVelocity)) {
        LogMessage(GetLogStream(), 0, "Physics: ApplyImpulse at (%g, %g, %g) ignored: the motion would not be finite\n",
                   worldPoint.x, worldPoint.y, worldPoint.z);
        return;
    }
    velocity_ = velocity;
    angularVelocity_ = angularVelocity;
    CountPush(change * share);
    GetDynamics().ImpulseApplied(*this, taken, worldPoint);
}

double RigidBody::PushLeft() const {
    return pushesStep_ == GetSimulator().GetStepCount() ? kMostPushPerStepUnitsPerSecond - pushedSpeed_
                                                        : kMostPushPerStepUnitsPerSecond;
}

void RigidBody::CountPush(double change) {
    const uint64_t step = GetSimulator().GetStepCount();
    pushedSpeed_ = (pushesStep_ == step ? pushedSpeed_ : 0.0) + change;
    pushesStep_ = step;
}

void RigidBody::SetForce(const Vec3& force, const Vec3& worldPoint) {
    force_ = force;
    forceTorque_ = Cross(worldPoint - GetPos(), force);
}

void RigidBody::SetTorque(const Vec3& torque) { torque_ = torque; }

void RigidBody::SetMass(float mass) {
    mass_ = mass;
    GetDynamics().MassChanged(*this);
}

void RigidBody::SetInertiaTensor(const Vec3& diagonal) {
    inertia_ = diagonal;
    GetDynamics().MassChanged(*this);
}

void RigidBody::SetLinearDamping(float damping) {
    linearDamping_ = damping;
    GetDynamics().DampingChanged(*this);
}

void RigidBody::SetAngularDamping(float damping) {
    angularDamping_ = damping;
    GetDynamics().DampingChanged(*this);
}

Sensor* RigidBody::AddSensor() {
    sensors_.push_back(std::make_unique<Sensor>(*this));
    return sensors_.back().get();
}

void RigidBody::RemoveSensor(Sensor* sensor) {
    const auto it = FindOwned(sensors_, sensor);
    if (it == sensors_.end()) {
        LogMessage(GetLogStream(), 0, "Physics: RemoveSensor of a sensor this body does not have\n");
        return;
    }
    GetDynamics().SensorRemoved(**it);
    sensors_.erase(it);
}

RigidBodyController* RigidBody::AddController(RigidBodyControllerCallback& callback, int32_t period) {
    controllers_.push_back(std::make_unique<RigidBodyController>(*this, callback, period));
    GetDynamics().ControllerAdded(*this);
    return controllers_.back().get();
}

// Inside a step the controller only stops being called; it goes after the step.
void RigidBody::RemoveController(RigidBodyController* controller) {
    const auto it = FindOwned(controllers_, controller);
    if (it == controllers_.end()) {
        LogMessage(GetLogStream(), 0, "Physics: RemoveController of a controller this body does not have\n");
        return;
    }
    if (GetSimulator().IsStepping()) {
        (*it)->MarkRemoved();
    } else {
        controllers_.erase(it);
    }
}

// By index: a callback may add controllers to this body.
void RigidBody::RunControllers(uint64_t stepIndex, float step) {
    for (size_t i = 0; i < controllers_.size(); ++i) {
        controllers_[i]->RunStep(stepIndex, step);
    }
}

Vec3 RigidBody::GetStepForce() const {
    Vec3 total = force_;
    for (const auto& controller : controllers_) {
        total += controller->GetControllerForce();
    }
    return total;
}

Vec3 RigidBody::GetStepTorque() const {
    Vec3 total = torque_ + forceTorque_;
    for (const auto& controller : controllers_) {
        total += controller->GetControllerTorque();
    }
    return total;
}

void RigidBody::DropRemovedControllers() {
    std::erase_if(controllers_, [](const std::unique_ptr<RigidBodyController>& c) { return c->IsRemoved(); });
}

void RigidBody::StoreMotion(const Transform& transform, const Vec3& velocity, const Vec3& angularVelocity) {
    StorePose(transform);
    velocity_ = velocity;
    angularVelocity_ = IsParticle() ? Vec3{} : angularVelocity;
}

}  // namespace plat::physics
