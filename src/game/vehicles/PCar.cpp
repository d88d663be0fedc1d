/*
 * Drives a car body through the physics kit. Init reads the tuning values from the owner's
 * description, ties each wheel object "w0", "w1", … to a line sensor on the rigid body, shortens
 * the suspension where needed and registers the car as the body's controller. Each physics step,
 * ControllerCallback reads the body's pose and velocity, turns every wheel's contact into spring,
 * damper, side-grip and drive forces, caps tipping torque, adds steering and nitro, and poses the
 * wheel models. Nitro drain, flames and engine pitch run once per frame. SetDrive and
 * SetBrakeLights only store state that the next steps read.
 */
#include "game/vehicles/PCar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Render/PRender.h"
#include "Sound/NAudio.h"
#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/vehicles/CarSounds.h"
#include "game/weapons/ShotGeometry.h"
#include "platform/Random.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/RigidBodyController.h"
#include "platform/physics/Sensor.h"
#include "scene/PGameObject.h"
#include "scene/PParticleSystem.h"
#include "scene/PParticlesManager.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"
#include "scene/PhysicsConversions.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;
using plat::physics::Vec3;

namespace {

// A squared length under this (a vector about 0.001 long) counts as zero.
constexpr float kTinySquare = 0.000001f;
// While braking above 3 units a second, the slide grows at 3 per second up to slideLimit;
// otherwise it shrinks at the same rate. At 150 steps a second each step adds 0.02, so reaching
// 0.9 takes 45 steps.
constexpr float kSlideSpeed = 3.0f;
constexpr float kSlideRate = 3.0f;
constexpr float kSideGripScale = 0.1f;
// Drive is scaled by 1 + 5·slope in radians. A 10° slope (0.175 rad) gives 1.87 times the flat
// force.
constexpr float kSlopeDrive = 5.0f;
constexpr float kSteerTorqueBraking = 0.4f;
constexpr float kSteerTorque = 0.6f;
// Nitro pushes with 250 · frontAcceleration · request · step. With 100, 1 and 1/150, that is about
// 167 per step. The reserve drains by 10 per second of frame time.
constexpr float kNitroForce = 250.0f;
constexpr float kNitroDrain = 10.0f;
// The engine pitch aims at 0.5 + 0.3 · engineMoment_, capped at 10, plus 0.5 while no front-four
// wheel touches. It closes 5 · DeltaTime of the gap each frame.
constexpr float kEngineBase = 0.5f;
constexpr float kEngineMomentGain = 0.3f;
constexpr float kEngineMaxTarget = 10.0f;
constexpr float kEngineAirborne = 0.5f;
constexpr float kEngineFollow = 5.0f;
// Dust rises only above a speed of sqrt(40), about 6.3.
constexpr float kDustSpeedSquare = 40.0f;
constexpr float kDustRise = 0.25f;
constexpr float kDustSpacingWithSound = 1.5f;
constexpr float kDustSpacing = 5.0f;
// Flame strength is -(spread · nitro) - 0.09, with spread = 0.728 + 18.2 · UnitRand(). Without
// nitro the strength is -0.09.
constexpr float kFlameBase = 0.09f;
constexpr float kFlameMin = 0.728f;
constexpr float kFlameSpread = 18.2f;
// A spring k and damper c on a body part of mass m, stepped explicitly in
// steps of h, stay stable while (k h^2 + 2 c h) / m < 4; the suspension
// keeps to nine tenths of that.
constexpr float kStableLoad = 0.9f * 4.0f;
// The physics service's pull, which holds a car on its wheels.
constexpr float kGravity = 9.8f;
// A car resting on its body on one side is propped by its wheels to no
// more than this share of the slope at which it tips over.
constexpr float kPropShare = 0.5f;

// The zero vector for a vector too short to have a direction.
Vec3 Unit(const Vec3& v) { return plat::physics::Dot(v, v) < kTinySquare ? Vec3{} : plat::physics::Normalize(v); }

// The clamp turns a dot product that rounding pushed just past ±1 into 0 or pi instead of NaN.
float SafeAcos(float c) { return std::acos(std::clamp(c, -1.0f, 1.0f)); }

void Show(CPGameObject* object, bool visible) {
    if (object != nullptr) {
        object->SetVisible(visible);
    }
}

// Without a sound bank the result is an empty reference, which StartLooping and StopPlaying skip.
CPRefPtr<CNSound> LoadCarSound(const char* name, bool ownBuffer) {
    CNAudio* const bank = GetSoundBank();
    return bank != nullptr ? bank->LoadSound(name, false, ownBuffer) : CPRefPtr<CNSound>();
}

// With no game data, the level counts as not started.
bool LevelStarted() {
    const CPGameData* const data = GetGameData();
    return data != nullptr && data->LevelStarted;
}

}  // namespace

CPCar::CPCar(CPGameObject* owner) : owner_(owner) {}

// Sounds stop first. The controller and sensors are removed only while the physic data still holds
// the very rigid body they were added to.
CPCar::~CPCar() {
    StopPlaying(nitroSound_);
    StopPlaying(engineSound_);
    StopPlaying(squealSound_);
    if (rigidBody_ == nullptr || !physicData_ || physicData_->GetRigidBody() != rigidBody_) {
        return;
    }
    if (controller_ != nullptr) {
        rigidBody_->RemoveController(controller_);
    }
    for (const Wheel& wheel : wheels_) {
        if (wheel.sensor != nullptr) {
            rigidBody_->RemoveSensor(wheel.sensor);
        }
    }
}

// The order matters. LoadParams must fill wheelCount, lengths and offsets before BindWheels uses
// them. KeepStanding needs the bound sensors, and must finish before the body's bounds are updated
// and the car is registered. A body without a rigid body gets no controller, only the log line.
void CPCar::Init(bool sound) {
    sirenIndex_ = 0;
    engineMoment_ = 0.0f;
    driveLocked_ = false;
    LoadParams(sound);
    BindWheels();
    if (rigidBody_ != nullptr) {
        KeepStanding();
        rigidBody_->UpdateBoundingInfo();
        // From here on, ControllerCallback runs on each physics step.
        controller_ = rigidBody_->AddController(*this, 0);
        physicData_->CreateBody();
        ReportSuspensionShare();
    } else {
        ReportImmovableBody();
    }
    BindLamps();
    glass_ = owner_->FindChild("glass").Get();
    // A nitro of exactly 0 hides the nitro signals and sets every flame to the base strength.
    UpdateNitroEffects(glass_, 0.0f);
}

// Wheels are found by name, "w0" up to one below wheelCount. A missing object is skipped and gets
// no sensor. Every later loop skips a wheel without a sensor.
void CPCar::BindWheels() {
    physicData_ = owner_->GetPhysicData();
    rigidBody_ = physicData_ ? physicData_->GetRigidBody() : nullptr;
    const float length = params_.suspensionLength;
    for (int32_t i = 0; i < params_.wheelCount; ++i) {
        Wheel& wheel = wheels_[i];
        wheel.object = owner_->FindChild("w" + std::to_string(i));
        if (!wheel.object) {
            continue;
        }
        const D3DXVECTOR3& local = wheel.object->GetPosition();
        // The mount is shifted inward by sensorInset and set to sensorHeight. The drawn offset
        // starts fully extended: radius 0.5 and length 1.5 give -1.0.
        wheel.mount = {local.x - params_.sensorInset, local.y, params_.sensorHeight};
        wheel.lastDust = {wheel.mount.x, wheel.mount.y, 0.0f};
        wheel.offset = params_.wheelRadius - length;
        if (rigidBody_ != nullptr) {
            wheel.sensor = rigidBody_->AddSensor();
            // The sensor line runs straight down from the mount, one suspension length long.
            wheel.sensor->SetLineSensor(wheel.mount, {0.0f, 0.0f, -length});
        }
    }
}

// A body of negative mass is immovable: it carries no car, and says so.
void CPCar::ReportImmovableBody() const {
    // Only a body held as an animated body is reported; with no physic data nothing is logged.
    if (!physicData_ || physicData_->GetAnimatedBody() == nullptr) {
        return;
    }
    const std::string& file = owner_->GetDescription().ValueStr();
    LogMessage(GetLogStream(), 0,
               "%s: the car's body has mass %g in its mesh file, so it cannot move; the car does not drive",
               file.empty() ? "car description" : file.c_str(), static_cast<double>(physicData_->GetBodyShape().mass));
}

// A suspension stiffer than its body carries is logged once, with what is
// kept of it.
void CPCar::ReportSuspensionShare() const {
    const float share = SuspensionShare(*rigidBody_, CPPhysics::kStep);
    if (share < 1.0f) {
        const std::string& file = owner_->GetDescription().ValueStr();
        LogMessage(GetLogStream(), 0,
                   "%s: springs %g and %g with damping %g are more than a body of "
                   "mass %g on %d wheels carries "
                   "at %g steps a second; the car keeps %.3g of each",
                   file.empty() ? "car description" : file.c_str(), static_cast<double>(params_.frontSpring),
                   static_cast<double>(params_.rearSpring), static_cast<double>(params_.damping),
                   static_cast<double>(rigidBody_->GetMass()), params_.wheelCount,
                   static_cast<double>(1.0f / CPPhysics::kStep), static_cast<double>(share));
    }
}

void CPCar::KeepStanding() {
    const float length = StandingLength(rigidBody_->GetShapeBox());
    // The negated test also returns when the computed length is NaN. A shortened length also moves
    // each wheel's drawn offset to full extension at the new length.
    if (!(length < params_.suspensionLength)) {
        return;
    }
    const std::string& file = owner_->GetDescription().ValueStr();
    LogMessage(GetLogStream(), 0,
               "%s: wheels of length %g, all on one side of the car, would prop it over the far edge of its body; "
               "the car keeps length %g",
               file.empty() ? "car description" : file.c_str(), static_cast<double>(params_.suspensionLength),
               static_cast<double>(length));
    params_.suspensionLength = length;
    for (int32_t i = 0; i < params_.wheelCount; ++i) {
        wheels_[i].offset = params_.wheelRadius - length;
    }
}

// Whether wheels stand on either side of the centre along the body's axis.
bool CPCar::HasWheelsOnBothSides(int axis) const {
    // A mount exactly at 0 counts on neither side. Wheels without a sensor are ignored.
    bool below = false;
    bool above = false;
    for (int32_t i = 0; i < params_.wheelCount; ++i) {
        if (wheels_[i].sensor != nullptr) {
            below = below || wheels_[i].mount[axis] < 0.0f;
            above = above || wheels_[i].mount[axis] > 0.0f;
        }
    }
    return below && above;
}

// Wheels all on one side of the centre, across the car or along it, leave
// it resting on its body's far edge; a wheel's line reaching below the
// body props it up about that edge, and once its centre passes over the
// edge it tips over. Each such line is kept to prop the car to no more
// than kPropShare of the slope at which that happens.
float CPCar::StandingLength(const plat::physics::AxisBox& body) const {
    float length = params_.suspensionLength;
    // height is how far the body reaches below its centre. A body that does not reach below its
    // centre gets no limit.
    const float height = -body.low.z;
    if (!(height > 0.0f)) {
        return length;
    }
    for (int axis = 0; axis < 2; ++axis) {
        if (HasWheelsOnBothSides(axis)) {
            continue;
        }
        for (int32_t i = 0; i < params_.wheelCount; ++i) {
            if (wheels_[i].sensor == nullptr) {
                continue;
            }
            const Vec3& mount = wheels_[i].mount;
            // edge is the reach to the body's face opposite the wheel. With low (-1,-2,-0.5), a
            // mount at x 0.8, z 0 gives edge 1, spread 1.8, overUnderside 0.5 and a limit of 0.5 +
            // 0.5 · 1.8 · 1 / 0.5 = 2.3. A 1.5 suspension stays; a 3 is cut to 2.3.
            const float edge = mount[axis] >= 0.0f ? -body.low[axis] : body.high[axis];
            const float spread = std::fabs(mount[axis]) + edge;
            const float overUnderside = mount.z - body.low.z;
            length = std::min(length, overUnderside + kPropShare * spread * edge / height);
        }
    }
    return std::max(length, 0.0f);
}

// A damper pushes at its wheel's mount, where the body gives 1/m + r^2/I
// at most (r the mount's distance from the centre, I the least inertia);
// a spring pushes there too, but its depth moves with the contact point,
// which may lie a suspension line further out. Summed over the wheels,
// these bound how fast any motion of the body on its suspension grows or
// dies away in a step, so scaling every spring and damper by the share
// this returns keeps each step stable.
float CPCar::SuspensionShare(const plat::physics::RigidBody& body, float step) const {
    const float mass = body.GetMass();
    // A zero, negative or NaN mass leaves the suspension whole.
    if (!(mass > 0.0f)) {
        return 1.0f;
    }
    const Vec3& inertia = body.GetInertiaTensor();
    const float least = std::min({std::fabs(inertia.x), std::fabs(inertia.y), std::fabs(inertia.z)});
    // A particle body, or one with no positive inertia, adds no turning term, so only 1/m counts.
    const float turn = !body.IsParticle() && least > 0.0f ? 1.0f / least : 0.0f;
    float springs = 0.0f;
    float dampers = 0.0f;
    for (int32_t i = 0; i < params_.wheelCount; ++i) {
        if (wheels_[i].sensor == nullptr) {
            continue;
        }
        const float arm = plat::physics::Length(wheels_[i].mount);
        const float reach = arm + params_.suspensionLength;
        const float atMount = 1.0f / mass + arm * arm * turn;
        const float atContact = 1.0f / mass + reach * reach * turn;
        // Wheels 0 and 1 use the front spring, all others the rear one. With mass 1, no turn term
        // and four wheels at 140, 140, 150 and 150, springs sum to 580 and dampers to 600. The
        // load is 580/22500 + 2·600/150 ≈ 8.03, so the share is 3.6 / 8.03 ≈ 0.45. With mass 100
        // the load is about 0.08 and the share stays 1.
        springs += (i < 2 ? params_.frontSpring : params_.rearSpring) * std::sqrt(atMount * atContact);
        dampers += params_.damping * atMount;
    }
    const float load = step * step * springs + 2.0f * step * dampers;
    return load > kStableLoad ? kStableLoad / load : 1.0f;
}

// Grip and drive turn the car about its up axis as they will; about the
// axes across it they tip it by no more than its weight holds back at the
// narrower half-spread of its wheels' mounts, so no setting rolls a light
// car over on flat ground.
Vec3 CPCar::HeldTilt(const Vec3& tilt, float mass) const {
    if (!(mass > 0.0f)) {
        return tilt;
    }
    float sideReach = 0.0f;
    float forwardReach = 0.0f;
    for (int32_t i = 0; i < params_.wheelCount; ++i) {
        sideReach = std::max(sideReach, std::fabs(wheels_[i].mount.x));
        forwardReach = std::max(forwardReach, std::fabs(wheels_[i].mount.y));
    }
    // With mass 100 and mounts at x ±0.8 and y ±1.5, at most 100 · 9.8 · 0.8 = 784 of the tilt
    // across the up axis passes. A longer tilt keeps its direction at that length; the part about
    // the up axis is untouched.
    const float most = mass * kGravity * std::min(sideReach, forwardReach);
    const Vec3 up = BodyAxis(2);
    const Vec3 about = up * plat::physics::Dot(tilt, up);
    const Vec3 across = tilt - about;
    const float size = plat::physics::Length(across);
    return size > most ? about + across * (most / size) : tilt;
}

void CPCar::BindLamps() {
    // The plain lamps start shown and the lit ones hidden. SetDrive and SetBrakeLights swap each
    // pair.
    stopLamp_ = owner_->FindChild("stoplights").Get();
    litStopLamp_ = owner_->FindChild("stoplights2").Get();
    rearLamp_ = owner_->FindChild("backlights").Get();
    reverseLamp_ = owner_->FindChild("backlights2").Get();
    Show(stopLamp_, true);
    Show(rearLamp_, true);
    Show(litStopLamp_, false);
    Show(reverseLamp_, false);
}

void CPCar::LoadParams(bool report) {
    CarReport values;
    // Values are read over what params_ already holds, so a second call starts from the first
    // call's results.
    ReadCarParameters(owner_->GetDescription(), params_, values);
    CPScriptManager* const scripts = GetScriptManager();
    // The scripts hear about the values only when asked, when the document had the speed angle,
    // and when a script manager exists.
    if (!report || !values.present || scripts == nullptr) {
        return;
    }
    char text[256];
    std::snprintf(text, sizeof(text), "%.2f,%.2f,%.2f,%.2f", values.angle, values.fovDiv, values.accelFront,
                  values.accelBack);
    scripts->SendCommandByName("jeep", "set_car_params", text);
    std::snprintf(text, sizeof(text), "%.2f,%.2f", values.speedFront, values.speedBack);
    scripts->SendCommandByName("jeep", "set_car_params2", text);
}

void CPCar::LoadSounds(bool sound) {
    // soundFlag_ also gates the nitro signals, nitro drain, squeal and dust spacing, not just
    // these loads.
    soundFlag_ = sound;
    if (!sound) {
        return;
    }
    engineSound_ = LoadCarSound("main.wav", true);
    squealSound_ = LoadCarSound("vizg.wav", true);
    nitroSound_ = LoadCarSound("nitro.wav", false);
    sirens_[0] = LoadCarSound("police.wav", false);
    sirens_[1] = LoadCarSound("police2.wav", false);
}

void CPCar::SetDrive(float throttle, float steering) {
    // The car's forward is body -y, so a positive y here means moving backward. The value uses the
    // velocity and pose stored by the last physics step.
    const float backward = plat::physics::ToBodyFrame(velocity_, body_.rot).y;
    // The reverse lamp lights only for negative throttle while already rolling backward. Negative
    // throttle while still rolling forward leaves the lamps as they were.
    if (throttle < 0.0f) {
        driveForce_ = throttle * params_.rearAcceleration;
        if (backward > 0.0f) {
            Show(rearLamp_, false);
            Show(reverseLamp_, true);
        }
    } else {
        driveForce_ = throttle * params_.frontAcceleration;
        Show(rearLamp_, true);
        Show(reverseLamp_, false);
    }
    steeringAngle_ = std::clamp(steering, -kMaxSteering, kMaxSteering);
}

void CPCar::SetBrakeLights(bool on) {
    // The lamps swap only on a change. brake_ is stored either way, and the steps read it for
    // sliding, steering torque and locking the rear wheels.
    if (on != brake_) {
        Show(stopLamp_, !on);
        Show(litStopLamp_, on);
    }
    brake_ = on;
}

void CPCar::UpdateNitroEffects(CPGameObject* glass, float nitro) {
    if (glass == nullptr) {
        return;
    }
    float spread = 0.0f;
    // A negative nitro leaves the signals as they are and sets the flames to base strength. With
    // nitro 1 and UnitRand 0.5, the strength is -(9.828) - 0.09 = -9.918.
    if (nitro > 0.0f) {
        spread = kFlameMin + kFlameSpread * UnitRand();
        ShowSignals(true);
    } else if (nitro == 0.0f) {
        ShowSignals(false);
    }
    for (const CPRefPtr<CPGameObject>& child : glass->GetChildren()) {
        if (auto* const flame = dynamic_cast<CPParticleSystem*>(child->GetParticleSystem().Get())) {
            flame->SetDirection({0.0f, 0.0f, 0.0f});
            flame->SetStrength(-(spread * nitro) - kFlameBase);
        }
    }
}

void CPCar::ShowSignals(bool nitro) const {
    if (!soundFlag_) {
        return;
    }
    // Without a "signal_left2" child none of the four signals is touched.
    const CPRefPtr<CPGameObject> left2 = owner_->FindChild("signal_left2");
    if (!left2) {
        return;
    }
    left2->SetVisible(nitro);
    Show(owner_->FindChild("signal_right2").Get(), nitro);
    Show(owner_->FindChild("signal_left").Get(), !nitro);
    Show(owner_->FindChild("signal_right").Get(), !nitro);
}

plat::gfxx::D3DXVECTOR4 CPCar::GetVelocity() const { return {velocity_.x, velocity_.y, velocity_.z, 0.0f}; }

// UpdateSlide runs before the pose is stored. Contact flags are cleared so that a wheel whose
// sensor finds nothing this step reads as airborne.
void CPCar::ControllerCallback(plat::physics::RigidBodyController& controller, float step) {
    const plat::physics::RigidBody& body = controller.GetRigidBody();
    UpdateSlide(step, body.GetVelocity());
    for (int32_t i = 0; i < params_.wheelCount; ++i) {
        wheels_[i].inContact = false;
    }
    body_ = body.GetTransform();
    velocity_ = body.GetVelocity();
    speed_ = plat::physics::Dot(velocity_, velocity_) < kTinySquare ? 0.0f : plat::physics::Length(velocity_);
    const float a = steeringAngle_;
    // The front wheels' heading is rotated into the world and flattened, so its length may drop
    // below 1. AddDrive normalises it.
    steeringDirection_ = Vec3{std::sin(a), std::cos(a), 0.0f} * body_.rot;
    steeringDirection_.z = 0.0f;
    Forces forces;
    const float share = SuspensionShare(body, step);
    // Forces for all wheels are gathered before any wheel model is posed, so each pose uses this
    // step's contact and rolling speed.
    for (int32_t i = 0; i < params_.wheelCount; ++i) {
        UpdateWheels(i, body, share, forces);
    }
    for (int32_t i = 0; i < params_.wheelCount; ++i) {
        UpdateWheelObjects(i, step, velocity_);
    }
    forces.torque += HeldTilt(forces.tilt, body.GetMass());
    const float turn = brake_ ? kSteerTorqueBraking : kSteerTorque;
    // The steering torque turns about the body's up axis in proportion to angle times speed. It is
    // weaker while braking.
    forces.torque += -BodyAxis(2) * (a * speed_ * turn);
    const Vec3 nitro = Unit(-BodyAxis(1)) * (kNitroForce * params_.frontAcceleration * nitroRequest_ * step);
    controller.SetControllerForce(forces.force + nitro);
    controller.SetControllerTorque(forces.torque);
    // This runs at the end of every step, but does its work only on the first step of a frame.
    UpdateOncePerFrame();
}

void CPCar::UpdateSlide(float step, const Vec3& velocity) {
    const float speed = plat::physics::Dot(velocity, velocity) < kTinySquare ? 0.0f : plat::physics::Length(velocity);
    if (brake_ && speed > kSlideSpeed) {
        slideAmount_ = std::min(slideAmount_ + kSlideRate * step, params_.slideLimit);
    } else {
        slideAmount_ = std::max(slideAmount_ - kSlideRate * step, 0.0f);
    }
}

void CPCar::UpdateWheels(int32_t i, const plat::physics::RigidBody& body, float share, Forces& forces) {
    Wheel& wheel = wheels_[i];
    plat::physics::Sensor* const sensor = wheel.sensor;
    if (sensor == nullptr) {
        return;
    }
    const bool front = i < 2;
    const float length = params_.suspensionLength;
    // The line is reset to the current suspension length each step, since KeepStanding may shorten
    // it after the sensor was set.
    sensor->SetLineSensor(sensor->GetLineStart(), sensor->GetLineUnitDirection() * length);
    const float depth = sensor->GetDetectedDepth();
    // A depth outside (0, length] is no contact: the wheel gives no force and keeps its last drawn
    // offset.
    if (depth <= 0.0f || depth > length) {
        return;
    }
    const Vec3 contact = sensor->GetDetectedContactPoint();
    const Vec3 start = plat::physics::TransformPoint(body_, sensor->GetLineStart());
    if (params_.debug && GetRender() != nullptr) {
        const float from[3] = {start.x, start.y, start.z};
        const float to[3] = {contact.x, contact.y, contact.z};
        GetRender()->DrawLine(kDebugLineColor, from, to);
    }
    wheel.inContact = true;
    wheel.contact = contact;
    const float minOffset = front ? params_.frontMinOffset : params_.rearMinOffset;
    if (params_.fixedAtMaximum) {
        wheel.offset = params_.wheelRadius - length;
    } else if (params_.fixedAtMinimum) {
        wheel.offset = minOffset;
    } else {
        // With radius 0.5, length 1.5 and depth 0.6, the offset is -0.4, kept at or below
        // minOffset.
        wheel.offset = std::min(params_.wheelRadius - length + depth, minOffset);
    }
    const Vec3 normal = sensor->GetDetectedNormal();
    // Spring and damper act along the contact normal and push at the mount, both scaled by the
    // stability share. The damper opposes the mount's velocity along the normal.
    const Vec3 spring = normal * (share * depth * (front ? params_.frontSpring : params_.rearSpring));
    const Vec3 mountArm = start - body_.pos;
    const Vec3 damper =
        normal * (-share * params_.damping * plat::physics::Dot(body.GetVelocityAtPoint(mountArm), normal));
    forces.force += spring + damper;
    forces.torque += plat::physics::Cross(mountArm, spring) + plat::physics::Cross(mountArm, damper);

    const Vec3 arm = contact - body_.pos;
    const Vec3 contactVelocity = body.GetVelocityAtPoint(arm);
    wheel.rolling = -plat::physics::ToBodyFrame(contactVelocity, body_.rot).y;
    const Vec3 along = contactVelocity - normal * plat::physics::Dot(contactVelocity, normal);
    const Vec3 rolling = front ? steeringDirection_ : BodyAxis(1);
    // slip is the unit direction of the contact's sideways sliding. The grip therefore has a fixed
    // size whatever the slip speed, and it vanishes when there is no sliding.
    const Vec3 slip = Unit(along - rolling * plat::physics::Dot(along, rolling));
    const float grip = front ? params_.frontGrip : (1.0f - slideAmount_) * params_.rearGrip;
    const Vec3 side{-grip * slip.x, -grip * slip.y, 0.0f};
    // Rear grip falls as the slide grows, and the whole side force fades to 0 once slideAmount_
    // reaches slideLimit. With no slide, rear grip 240 and limit 0.9, the force is 240 · 0.1 · 0.9
    // = 21.6.
    forces.force += side * (kSideGripScale * (params_.slideLimit - slideAmount_));
    const Vec3 sideTorque = plat::physics::Cross(arm, side);
    // The side torque goes into tilt, not torque, so HeldTilt can cap it. Its x and y parts are
    // scaled by yawFactor.
    forces.tilt += {params_.yawFactor * sideTorque.x, params_.yawFactor * sideTorque.y, sideTorque.z};
    if (!driveLocked_) {
        AddDrive(i, normal, arm, forces);
    }
}

// Along the ground, stronger on slopes: (1 + 5 alpha) times the flat force.
void CPCar::AddDrive(int32_t i, const Vec3& normal, const Vec3& arm, Forces& forces) const {
    Vec3 direction;
    if (i < 2) {
        // The front direction is flat, so its slope is 0 and it gets the flat force.
        direction = Unit(-steeringDirection_);
    } else {
        // The normal turned a quarter turn about the side axis, up towards forward.
        const Vec3 side = BodyAxis(0);
        // This lies along the ground in the plane through the side axis.
        direction = plat::physics::Cross(side, normal) + side * plat::physics::Dot(side, normal);
    }
    const Vec3 level = Unit({direction.x, direction.y, 0.0f});
    const float slope = std::fabs(SafeAcos(plat::physics::Dot(Unit(direction), level)));
    const float drive = (1.0f + kSlopeDrive * slope) * driveForce_;
    forces.force += direction * drive;
    // Only pitchFactor of the drive's torque enters the tilt, and HeldTilt caps it.
    forces.tilt += plat::physics::Cross(arm, direction * (params_.pitchFactor * drive));
}

void CPCar::UpdateWheelObjects(int32_t i, float step, const Vec3& velocity) {
    Wheel& wheel = wheels_[i];
    const bool front = i < 2;
    // While braking, the rear wheels' spin is held. A wheel off the ground spins with the drive
    // force instead of its rolling speed.
    if (front || !brake_) {
        wheel.spin += wheel.inContact ? step * wheel.rolling / (0.5f * params_.wheelRadius) : -step * driveForce_;
    }
    // Dust needs contact, a speed above sqrt(40), dust enabled in settings and some slide.
    if (wheel.inContact && plat::physics::Dot(velocity, velocity) > kDustSpeedSquare && g_Settings.dust != 0 &&
        slideAmount_ > 0.0f) {
        RaiseDust(wheel);
    }
    if (wheel.object) {
        wheel.object->SetRotation(MakeWheelRotation(wheel.spin, front ? -steeringAngle_ : 0.0f));
        wheel.object->SetPosition({wheel.mount.x, wheel.mount.y, wheel.offset});
    }
}

void CPCar::RaiseDust(Wheel& wheel) {
    const float size = 0.2f + 0.1f * UnitRand();
    const Vec3 at = wheel.contact + Vec3{0.0f, 0.0f, kDustRise};
    // kMostDustPuffsPerPass caps the puffs across the pass. The squeal below still plays when the
    // cap blocks a puff.
    if (FrameSpawnCount < kMostDustPuffsPerPass) {
        const float spacing = soundFlag_ ? kDustSpacingWithSound : kDustSpacing;
        const Vec3 moved = at - wheel.lastDust;
        // Size 0.25 with spacing 5 and UnitRand 0 needs a squared move of 0.156, about 0.4 units
        // since the last puff.
        if (plat::physics::Dot(moved, moved) >= 0.5f * (1.0f + UnitRand()) * spacing * size * size) {
            if (CPParticlesManager* const particles = GetParticlesManager()) {
                ParticleSpawnRecord puff;
                puff.name = "pil_";
                puff.position = FromKit(at);
                puff.velocity = {0.0f, 0.0f, 0.5f};
                puff.size = size;
                puff.growth = 0.5f;
                puff.life = 1.0f;
                puff.fade = true;
                particles->SpawnParticle(puff);
            }
            // The spot and the count advance even without a particles manager.
            wheel.lastDust = at;
            ++FrameSpawnCount;
        }
    }
    if (soundFlag_ && squealSound_ && !squealSound_->IsPlaying()) {
        // The squeal is played once, not looped, and is restarted only after it ends.
        squealSound_->Play(0, 0);
    }
}

// Several steps may run in one frame; this runs once, and only in a level.
void CPCar::UpdateOncePerFrame() {
    if (frameStamp_ == FrameCounter || !LevelStarted()) {
        return;
    }
    if (nitroRequest_ > 0.0f) {
        if (soundFlag_) {
            // Without sound the reserve never drains, so nitro stops only when the reserve is
            // already 0.
            nitroReserve_ = std::max(0.0f, nitroReserve_ - kNitroDrain * DeltaTime);
        }
        if (nitroReserve_ == 0.0f) {
            nitroRequest_ = 0.0f;
            StopPlaying(nitroSound_);
            StopSiren();
        }
    }
    UpdateNitroEffects(glass_, nitroRequest_);
    UpdateEngineSound();
    frameStamp_ = FrameCounter;
}

void CPCar::StopSiren() {
    if (StopPlaying(GetCurrentSiren())) {
        // A new siren, 0 or 1, is picked only when one was actually playing.
        sirenIndex_ = plat::Rand() % 2;
    }
}

void CPCar::UpdateEngineSound() {
    if (!engineSound_) {
        return;
    }
    StartLooping(engineSound_);
    float target = std::min(kEngineBase + kEngineMomentGain * engineMoment_, kEngineMaxTarget);
    // Only the first four wheels decide whether the car counts as grounded.
    const bool grounded = std::any_of(wheels_.begin(), wheels_.begin() + 4, [](const Wheel& w) { return w.inContact; });
    if (!grounded) {
        target += kEngineAirborne;
    }
    // From pitch 0.5 toward 1.0 with DeltaTime 0.02, the pitch moves to 0.55.
    enginePitch_ += (target - enginePitch_) * DeltaTime * kEngineFollow;
    engineSound_->SetFrequencyScale(enginePitch_);
}

D3DXQUATERNION MakeWheelRotation(float spin, float steer) {
    D3DXMATRIX rotation;
    plat::gfxx::D3DXMatrixRotationX(&rotation, spin);
    if (steer != 0.0f) {
        D3DXMATRIX steering;
        plat::gfxx::D3DXMatrixRotationZ(&steering, steer);
        // In D3DX's row-vector order, the spin about x applies first, then the steer about z. A
        // zero steer skips the product.
        plat::gfxx::D3DXMatrixMultiply(&rotation, &rotation, &steering);
    }
    D3DXQUATERNION q;
    plat::gfxx::D3DXQuaternionRotationMatrix(&q, &rotation);
    return q;
}
