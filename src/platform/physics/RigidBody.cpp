/*
 * Keeps a rigid body's motion, mass, forces, sensors and controllers, and tells the simulator's
 * Dynamics backend of each change. Every change of speed or spin goes through budget_, indexed by
 * the simulator's step count: Share says how much of a wanted MotionChange still fits in that step
 * and Spend takes it, so setters, impulses and step forces draw on one allowance per step. Input
 * that is not finite is refused before anything is spent, and a refusal logs only when the
 * simulator opens a new episode of that kind.
 */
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
    // Matches a raw pointer to its owner; a pointer the vector does not own gives end(), which the
    // Remove methods log and ignore.
    return std::find_if(items.begin(), items.end(), [item](const std::unique_ptr<T>& p) { return p.get() == item; });
}

// In double, so a vector near the float range still has a length.
double LengthOf(const Vec3& v) {
    const double x = v.x;
    const double y = v.y;
    const double z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The unit vector along v, of the length given.
Vec3 Along(const Vec3& v, double length) {
    // A zero or NaN length gives the zero vector instead of a division by it.
    if (!(length > 0.0)) {
        return {};
    }
    return {static_cast<float>(v.x / length), static_cast<float>(v.y / length), static_cast<float>(v.z / length)};
}

// How far the point lies from the position, in double so no difference
// of two floats overflows.
double DistanceOf(const Vec3& point, const Vec3& position) {
    const double x = static_cast<double>(point.x) - position.x;
    const double y = static_cast<double>(point.y) - position.y;
    const double z = static_cast<double>(point.z) - position.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Units for Gained: a growth of 1 in length costs 1 of speed, or 1 of spin, from the budget.
constexpr MotionChange kUnitSpeed{1.0, 0.0};
// A refusal's line says its kind is logged once an episode.
constexpr const char* kLikeOnesUnlogged = " (like refusals within a second of it are not logged)";
constexpr MotionChange kUnitSpin{0.0, 1.0};

// The angular velocity cut along itself to the most spin a body has.
Vec3 BoundedSpin(const Vec3& angularVelocity) {
    // With a bound of 10, the spin (30, 40, 0) of length 50 becomes (6, 8, 0).
    const double spin = LengthOf(angularVelocity);
    const auto most = static_cast<float>(kMostSpinRadiansPerSecond);
    return spin > kMostSpinRadiansPerSecond ? Along(angularVelocity, spin) * most : angularVelocity;
}

}  // namespace

RigidBody::RigidBody(Simulator& simulator, bool particle)
    : Body(simulator, particle ? BodyKind::Particle : BodyKind::Rigid) {}

void RigidBody::SetVelocity(const Vec3& velocity) {
    // Refused before Gained, so a velocity that is not finite spends nothing.
    if (!IsFinite(velocity)) {
        if (Opens(Refusal::NotFinite)) {
            LogMessage(GetLogStream(), 0, "Physics: SetVelocity of (%g, %g, %g) ignored: not finite%s\n", velocity.x,
                       velocity.y, velocity.z, kLikeOnesUnlogged);
        }
        return;
    }
    velocity_ = Gained(velocity, velocity_, kUnitSpeed);
    GetDynamics().MotionChanged(*this);
}

void RigidBody::SetAngularMomentum(const Vec3& momentum) {
    // The momentum is turned into spin first so that an overflow in the division by inertia is
    // refused too; a particle or a body of mass 0 or less gets zero spin.
    const Vec3 angularVelocity = AngularVelocityFor(momentum);
    if (!IsFinite(momentum) || !IsFinite(angularVelocity)) {
        if (Opens(Refusal::NotFinite)) {
            LogMessage(GetLogStream(), 0, "Physics: SetAngularMomentum of (%g, %g, %g) ignored: not finite%s\n",
                       momentum.x, momentum.y, momentum.z, kLikeOnesUnlogged);
        }
        return;
    }
    // The budget cut comes first, then the spin cap; both scale along the vector's own direction.
    angularVelocity_ = BoundedSpin(Gained(angularVelocity, angularVelocity_, kUnitSpin));
    GetDynamics().MotionChanged(*this);
}

Vec3 RigidBody::Gained(const Vec3& wanted, const Vec3& before, const MotionChange& unit) {
    const double from = LengthOf(before);
    const double to = LengthOf(wanted);
    // Only growth costs: slowing from 5 to 3 gives a gain of 0, so it is taken whole.
    const MotionChange gain = unit * std::max(0.0, to - from);
    const double share = budget_.Share(StepIndex(), gain);
    budget_.Spend(StepIndex(), gain * share);
    // When only part fits, the new length is from + (to - from) * share: going from 2 to 6 with a
    // share of 0.5 gives length 4, so wanted is scaled by 4/6.
    return share < 1.0 ? wanted * static_cast<float>((from + (to - from) * share) / to) : wanted;
}

Vec3 RigidBody::GetAngularMomentum() const {
    // Takes the spin into the body frame, multiplies it there by the diagonal inertia, and turns
    // the result back into world axes.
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
        // An axis with zero or negative inertia gets no spin rather than a division by zero.
        omega[i] = inertia_[i] > 0.0f ? local[i] / inertia_[i] : 0.0f;
    }
    return omega * GetRotationM();
}

Vec3 RigidBody::GetVelocityAtPoint(const Vec3& offset) const { return velocity_ + Cross(angularVelocity_, offset); }

double RigidBody::SpinOf(const Vec3& momentum) const {
    if (IsParticle() || mass_ <= 0.0f) {
        return 0.0;
    }
    double square = 0.0;
    for (int i = 0; i < 3; ++i) {
        const Vec3 axis = GetRotationM().Row(i);
        // The momentum along body axis i, divided by that axis's inertia, is the spin about it;
        // the three spins combine as a vector length.
        const double along = static_cast<double>(axis.x) * momentum.x + static_cast<double>(axis.y) * momentum.y +
                             static_cast<double>(axis.z) * momentum.z;
        const double turn = inertia_[i] > 0.0f ? along / inertia_[i] : 0.0;
        square += turn * turn;
    }
    return std::sqrt(square);
}

void RigidBody::ApplyImpulse(const Vec3& impulse, const Vec3& worldPoint) {
    if (!IsFinite(impulse) || !IsFinite(worldPoint)) {
        if (Opens(Refusal::NotFinite)) {
            LogMessage(GetLogStream(), 0,
                       "Physics: ApplyImpulse of (%g, %g, %g) at (%g, %g, %g) ignored: not finite%s\n", impulse.x,
                       impulse.y, impulse.z, worldPoint.x, worldPoint.y, worldPoint.z, kLikeOnesUnlogged);
        }
        return;
    }
    const double reach = DistanceOf(worldPoint, GetPos());
    // A point farther than kMostPushArmUnits from the position is refused before anything is
    // spent.
    if (!(reach <= kMostPushArmUnits)) {
        if (Opens(Refusal::FarPush)) {
            LogMessage(GetLogStream(), 0,
                       "Physics: ApplyImpulse at (%g, %g, %g) ignored: %g from the body's position, farther than "
                       "%g%s\n",
                       worldPoint.x, worldPoint.y, worldPoint.z, reach, kMostPushArmUnits, kLikeOnesUnlogged);
        }
        return;
    }
    const Vec3 arm = worldPoint - GetPos();
    const double size = LengthOf(impulse);
    // Cost of the whole impulse: a speed change of |J|/m, and the spin that the torque of a unit
    // push at this arm gives, times |J|; for |J| = 4 and mass 2 the speed change is 2.
    const MotionChange change{size * GetInverseMass(), size * SpinOf(Cross(arm, Along(impulse, size)))};
    const double share = budget_.Share(StepIndex(), change);
    // One share cuts the whole impulse, so its direction and point stay as given.
    const Vec3 taken = impulse * static_cast<float>(share);
    const Vec3 velocity = velocity_ + taken * GetInverseMass();
    // Adds the cut impulse's torque, arm x taken, to the current world angular momentum, converts
    // that back to spin and caps it.
    const Vec3 angularVelocity = BoundedSpin(AngularVelocityFor(GetAngularMomentum() + Cross(arm, taken)));
    // A finite impulse on a tiny mass or inertia can still overflow the motion; then nothing is
    // stored or spent.
    if (!IsFinite(velocity) || !IsFinite(angularVelocity)) {
        if (Opens(Refusal::NotFinite)) {
            LogMessage(GetLogStream(), 0,
                       "Physics: ApplyImpulse at (%g, %g, %g) ignored: the motion would not be finite%s\n",
                       worldPoint.x, worldPoint.y, worldPoint.z, kLikeOnesUnlogged);
        }
        return;
    }
    velocity_ = velocity;
    angularVelocity_ = angularVelocity;
    // Spent only after the motion is stored, so a refused impulse leaves the budget as it was.
    budget_.Spend(StepIndex(), change * share);
    // The backend gets the cut impulse, not the one asked for.
    GetDynamics().ImpulseApplied(*this, taken, worldPoint);
}

uint64_t RigidBody::StepIndex() const { return GetSimulator().GetStepCount(); }

bool RigidBody::Opens(Refusal kind) const { return GetSimulator().OpensRefusalEpisode(kind); }

void RigidBody::SetForce(const Vec3& force, const Vec3& worldPoint) {
    // Nothing goes to the backend here; ApplyStepForces passes the force on each step.
    force_ = force;
    // Uses the position at the time of the call: a force (0, 0, 1) at 2 along x gives the torque
    // (0, -2, 0).
    forceTorque_ = Cross(worldPoint - GetPos(), force);
}

void RigidBody::SetTorque(const Vec3& torque) { torque_ = torque; }

void RigidBody::SetMass(float mass) {
    // Stored as given; 0 or less makes GetInverseMass 0.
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
    // The body owns the sensor; the returned pointer lasts until RemoveSensor or until the body is
    // freed.
    sensors_.push_back(std::make_unique<Sensor>(*this));
    return sensors_.back().get();
}

void RigidBody::RemoveSensor(Sensor* sensor) {
    const auto it = FindOwned(sensors_, sensor);
    if (it == sensors_.end()) {
        LogMessage(GetLogStream(), 0, "Physics: RemoveSensor of a sensor this body does not have\n");
        return;
    }
    // The backend hears of the removal while the sensor still exists, before the erase frees it.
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
    // Erasing during a step would shift or free entries that the step's loops over controllers_
    // still walk; marking leaves removal to DropRemovedControllers.
    if (GetSimulator().IsStepping()) {
        (*it)->MarkRemoved();
    } else {
        controllers_.erase(it);
    }
}

// By index: a callback may add controllers to this body.
void RigidBody::RunControllers(uint64_t stepIndex, float step) {
    // size() is read on each pass, so a controller that a callback adds also runs in this step.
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
    // Includes the torque of an off-centre force from SetForce.
    Vec3 total = torque_ + forceTorque_;
    for (const auto& controller : controllers_) {
        total += controller->GetControllerTorque();
    }
    return total;
}

void RigidBody::ApplyStepForces(float step) {
    const Vec3 force = GetStepForce();
    const Vec3 torque = GetStepTorque();
    if (!IsFinite(force) || !IsFinite(torque)) {
        if (Opens(Refusal::NotFinite)) {
            LogMessage(GetLogStream(), 0,
                       "Physics: a step's force (%g, %g, %g) and torque (%g, %g, %g) ignored: not finite%s\n", force.x,
                       force.y, force.z, torque.x, torque.y, torque.z, kLikeOnesUnlogged);
        }
        return;
    }
    // The force and the torque are cut each by its own bound.
    const double push = LengthOf(force) * GetInverseMass() * step;
    const double turn = SpinOf(torque) * step;
    const double pushShare = budget_.Share(StepIndex(), {push, 0.0});
    const double turnShare = budget_.Share(StepIndex(), {0.0, turn});
    // Both parts are spent in one call, each already cut by its share.
    budget_.Spend(StepIndex(), {push * pushShare, turn * turnShare});
    // When nothing fits, the backend gets zero force and torque for this step.
    GetDynamics().ApplyForces(*this, force * static_cast<float>(pushShare), torque * static_cast<float>(turnShare));
}

void RigidBody::DropRemovedControllers() {
    std::erase_if(controllers_, [](const std::unique_ptr<RigidBodyController>& c) { return c->IsRemoved(); });
}

// Contacts and forces may spin a body past the bound too; the backend
// takes the cut spin back.
void RigidBody::StoreMotion(const Transform& transform, const Vec3& velocity, const Vec3& angularVelocity) {
    StorePose(transform);
    velocity_ = velocity;
    // A particle keeps no spin, whatever the backend reports.
    angularVelocity_ = IsParticle() ? Vec3{} : BoundedSpin(angularVelocity);
    if (!(angularVelocity_ == angularVelocity) && !IsParticle()) {
        GetDynamics().MotionChanged(*this);
    }
}

}  // namespace plat::physics
