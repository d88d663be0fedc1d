#pragma once

#include <array>
#include <cstdint>

#include "Sound/NSound.h"
#include "core/PRefPtr.h"
#include "game/vehicles/CarParameters.h"
#include "game/vehicles/PCarBase.h"
#include "platform/gfxx/Math.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBodyControllerCallback.h"
#include "platform/physics/Transform.h"

class CPGameObject;
class CPPhysicData;

namespace plat::physics {
class RigidBody;
class RigidBodyController;
class Sensor;
}  // namespace plat::physics

// The car body of a vehicle: it reads its parameters from the vehicle's
// description document, hangs one downward line sensor per wheel on the
// vehicle's rigid body and, as that body's controller, drives it by
// suspension, grip, drive, steering and nitro forces every physics step. In
// the body's frame z is up and the car faces -y; wheels 0 and 1 steer.
class CPCar : public CPCarBase, public plat::physics::RigidBodyControllerCallback {
public:
    static constexpr float kMaxSteering = 0.7f;
    static constexpr uint32_t kDebugLineColor = 0xFFFF00FF;

    // The owner holds the car; it is not counted here.
    explicit CPCar(CPGameObject* owner);
    // Takes its sensors and controller off the body it still drives.
    ~CPCar() override;

    int32_t GetObjectSize() const override { return sizeof(CPCar); }
    const char* GetTypeName() const override { return "CPCar"; }

    // Parameters, wheels, sensors, controller and lamps. A wheel without its
    // "w%d" object, or a vehicle without a rigid body, gets no sensor.
    void Init(bool sound);
    // With report set, tells the script "jeep" the reported values.
    void LoadParams(bool report);
    void LoadSounds(bool sound);
    // Throttle is signed (negative drives backward); steering in radians.
    void SetDrive(float throttle, float steering);
    void SetBrakeLights(bool on);
    void UpdateNitroEffects(CPGameObject* glass, float nitro);

    void ControllerCallback(plat::physics::RigidBodyController& controller, float step) override;

    // The tuning functions change these in place.
    CarParameters& GetParams() { return params_; }
    const CarParameters& GetParams() const { return params_; }
    bool HasSounds() const { return soundFlag_; }
    bool IsBraking() const { return brake_; }
    float GetNitroReserve() const { return nitroReserve_; }
    void SetNitroReserve(float reserve) { nitroReserve_ = reserve; }
    float GetNitroRequest() const { return nitroRequest_; }
    void SetNitroRequest(float request) { nitroRequest_ = request; }
    int32_t GetSirenIndex() const { return sirenIndex_; }
    void SetSirenIndex(int32_t index) { sirenIndex_ = index; }
    bool IsDriveLocked() const { return driveLocked_; }
    void SetDriveLocked(bool locked) { driveLocked_ = locked; }
    float GetEngineMoment() const { return engineMoment_; }
    void SetEngineMoment(float moment) { engineMoment_ = moment; }
    float GetEnginePitch() const { return enginePitch_; }
    float GetDriveForce() const { return driveForce_; }
    float GetSteeringAngle() const { return steeringAngle_; }
    float GetSlideAmount() const { return slideAmount_; }
    float GetSpeed() const { return speed_; }
    // x, y, z and a fourth value of 0.
    plat::gfxx::D3DXVECTOR4 GetVelocity() const;

    const CPRefPtr<CNSound>& GetEngineSound() const { return engineSound_; }
    const CPRefPtr<CNSound>& GetSquealSound() const { return squealSound_; }
    const CPRefPtr<CNSound>& GetNitroSound() const { return nitroSound_; }
    const CPRefPtr<CNSound>& GetSirenSound(int32_t index) const { return sirens_[index & 1]; }
    const CPRefPtr<CNSound>& GetCurrentSiren() const { return GetSirenSound(sirenIndex_); }

    // Per wheel, for the first wheel-count entries.
    bool IsInContact(int32_t wheel) const { return wheels_[wheel].inContact; }
    float GetWheelOffset(int32_t wheel) const { return wheels_[wheel].offset; }
    float GetSpinAngle(int32_t wheel) const { return wheels_[wheel].spin; }
    float GetRollingSpeed(int32_t wheel) const { return wheels_[wheel].rolling; }
    plat::physics::Sensor* GetSensor(int32_t wheel) const { return wheels_[wheel].sensor; }
    const plat::physics::Vec3& GetMountPoint(int32_t wheel) const { return wheels_[wheel].mount; }

private:
    struct Wheel {
        plat::physics::Sensor* sensor = nullptr;
        CPRefPtr<CPGameObject> object;
        plat::physics::Vec3 mount;
        plat::physics::Vec3 lastDust;
        plat::physics::Vec3 contact;
        float offset = 0.0f;
        float spin = 0.0f;
        float rolling = 0.0f;
        bool inContact = false;
    };
    struct Forces {
        plat::physics::Vec3 force;
        plat::physics::Vec3 torque;
        // The grip's and the drive's torque, before it is held.
        plat::physics::Vec3 tilt;
    };

    void BindWheels();
    void BindLamps();
    void UpdateSlide(float step, const plat::physics::Vec3& velocity);
    void ReportImmovableBody() const;
    void ReportSuspensionShare() const;
    // Cuts the wheels' lines to what the body stands on, with a line.
    void KeepStanding();
    // The longest wheel line that cannot prop the car over its body's edge.
    float StandingLength(const plat::physics::AxisBox& body) const;
    bool HasWheelsOnBothSides(int axis) const;
    // What the steps of the length carry of the springs and dampers on the
    // body: 1, or less for a suspension too stiff for it.
    float SuspensionShare(const plat::physics::RigidBody& body, float step) const;
    void UpdateWheels(int32_t i, const plat::physics::RigidBody& body, float share, Forces& forces);
    void AddDrive(int32_t i, const plat::physics::Vec3& normal, const plat::physics::Vec3& arm, Forces& forces) const;
    // The grip and drive torque on a body of the mass, as the wheels can
    // exert it.
    plat::physics::Vec3 HeldTilt(const plat::physics::Vec3& tilt, float mass) const;
    void UpdateWheelObjects(int32_t i, float step, const plat::physics::Vec3& velocity);
    void RaiseDust(Wheel& wheel);
    void UpdateOncePerFrame();
    void UpdateEngineSound();
    void ShowSignals(bool nitro) const;
    void StopSiren();
    plat::physics::Vec3 BodyAxis(int32_t row) const { return body_.rot.Row(row); }

    CarParameters params_;
    bool soundFlag_ = false;
    bool brake_ = false;
    bool driveLocked_ = false;
    CPGameObject* owner_;
    // Held so the body the car drives outlives the car.
    CPRefPtr<CPPhysicData> physicData_;
    plat::physics::RigidBody* rigidBody_ = nullptr;
    plat::physics::RigidBodyController* controller_ = nullptr;
    std::array<Wheel, CarParameters::kMaxWheels> wheels_;
    float slideAmount_ = 0.0f;
    uint32_t frameStamp_ = 0;
    std::array<CPRefPtr<CNSound>, 2> sirens_;
    int32_t sirenIndex_ = 0;
    CPRefPtr<CNSound> nitroSound_;
    CPRefPtr<CNSound> engineSound_;
    CPRefPtr<CNSound> squealSound_;
    plat::physics::Transform body_;
    float nitroReserve_ = 100.0f;
    float nitroRequest_ = 0.0f;
    float driveForce_ = 0.0f;
    float steeringAngle_ = 0.0f;
    plat::physics::Vec3 steeringDirection_;
    float speed_ = 0.0f;
    plat::physics::Vec3 velocity_;
    // The owner's child tree keeps these alive.
    CPGameObject* stopLamp_ = nullptr;
    CPGameObject* litStopLamp_ = nullptr;
    CPGameObject* rearLamp_ = nullptr;
    CPGameObject* reverseLamp_ = nullptr;
    CPGameObject* glass_ = nullptr;
    float enginePitch_ = 0.0f;
    float engineMoment_ = 0.0f;
};

// The wheel's turn: spin about x, then the steering about z.
plat::gfxx::D3DXQUATERNION MakeWheelRotation(float spin, float steer);
