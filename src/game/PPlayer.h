#pragma once

#include <cstdint>
#include <string>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

class CPCar;
class CPLine;
class VehicleWorld;

// One vehicle of a level, the player's or a rival's: its car body (made by
// the physics service), the driving input last given to it, brake and
// nitro, a ground shadow, and the respawn placement that puts it back on
// the level's route.
class CPPlayer : public CPGameObject {
public:
    static constexpr float kStartLife = 100000.0f;
    static constexpr float kRespawnCooldown = 1.0f;
    static constexpr float kRespawnSearchRadius = 200.0f;
    static constexpr float kRespawnClearance = 5.0f;
    static constexpr float kRespawnHeight = 2.0f;
    static constexpr int32_t kShadowLayer = 120;

    CPPlayer();
    ~CPPlayer() override;

    int32_t GetObjectSize() const override { return sizeof(CPPlayer); }

    // Ignored while input is locked; the throttle cut forces throttle 0.
    void SetDriveInput(float throttle, float steering);
    // Locking stops the car's drive until unlocked.
    void SetInputLocked(bool locked);
    // From now on the throttle stays 0.
    void SetThrottleCut();
    void SetBrake(bool on);
    // The car's nitro request, with the nitro and siren sounds.
    void SetNitro(float amount);
    // Volume 0 to 1 of the car's engine, squeal and nitro sounds.
    void SetEngineVolume(float volume);
    void ApplyImpulse(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& impulse);
    // Four zeros without a car.
    plat::gfxx::D3DXVECTOR4 GetCarVelocity() const;
    // Not counted; null before the physics service made one.
    CPCar* GetCar() const;
    // Revives the vehicle and gives it a new ground shadow of the car's
    // shadow texture; always true.
    bool CreateShadow();
    const CPRefPtr<CPGameObject>& GetShadow() const { return shadow_; }
    // Back on the respawn route near where the vehicle is, clear of the
    // others, once per cooldown; the flag changes nothing.
    void Spawn(bool force);
    // One pass: the respawn cooldown runs down and, unless input is locked,
    // the car takes the stored throttle and steering.
    void StepVehicle();

    // The level the vehicle drives in; not owned. None: no respawn.
    void SetWorld(VehicleWorld* world) { world_ = world; }
    VehicleWorld* GetWorld() const { return world_; }

    float GetThrottle() const { return throttle_; }
    float GetSteering() const { return steering_; }
    bool IsInputLocked() const { return inputLocked_; }
    bool IsThrottleCut() const { return throttleCut_; }
    float GetRespawnCooldown() const { return respawnCooldown_; }
    const std::string& GetModelName() const { return modelName_; }
    void SetModelName(const std::string& name) { modelName_ = name; }
    int32_t GetFactionBits() const { return factionBits_; }
    void SetFactionBits(int32_t bits) { factionBits_ = bits; }
    float GetLife() const { return life_; }
    void SetLife(float life) { life_ = life; }
    bool IsDead() const { return dead_; }
    bool IsDeathReported() const { return deathReported_; }
    void SetDeathReported(bool reported) { deathReported_ = reported; }

private:
    // The heading of the route at the point, turned for the level; the
    // camera follows it for the player vehicle. Null node: no route.
    float RespawnHeading(const plat::gfxx::D3DXVECTOR3& point, CPLine*& node) const;
    plat::gfxx::D3DXVECTOR3 RespawnPoint(const CPLine& segment) const;
    bool IsClearAt(const plat::gfxx::D3DXVECTOR3& point) const;
    bool IsClearOf(const CPPlayer& other, const plat::gfxx::D3DXVECTOR3& point) const;
    void StopMotion() const;

    VehicleWorld* world_ = nullptr;
    CPRefPtr<CPGameObject> shadow_;
    float respawnCooldown_ = 0.0f;
    float steering_ = 0.0f;
    float throttle_ = 0.0f;
    float life_ = kStartLife;
    bool deathReported_ = false;
    bool inputLocked_ = false;
    bool throttleCut_ = false;
    std::string modelName_;
    int32_t factionBits_ = 0;
    bool dead_ = false;
};
