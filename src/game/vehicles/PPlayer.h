#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PRefPtr.h"
#include "game/progress/PartCatalogue.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

class CPCar;
class CPLine;
struct QuadParticle;
class VehicleWorld;

// One vehicle of a level, the player's or a rival's: its car body (made by
// the physics service), the driving input last given to it, brake and
// nitro, a ground shadow, the respawn placement that puts it back on the
// level's route, and its weapons: the active slot's weapon model turned
// towards the aim point, its shots by firing kind, ammunition, casings and
// the firethrower's burning.
class CPPlayer : public CPGameObject {
public:
    static constexpr float kStartLife = 100000.0f;
    static constexpr float kRespawnCooldown = 1.0f;
    static constexpr float kRespawnSearchRadius = 200.0f;
    static constexpr float kRespawnClearance = 5.0f;
    static constexpr float kRespawnHeight = 2.0f;
    static constexpr int32_t kShadowLayer = 120;
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kFlareCount = 4;
    static constexpr int32_t kNoSlot = -1;

    // How the active weapon fires, chosen by its name.
    enum FiringKind : int32_t {
        KindLightGun = 0,
        KindDoubleLightGun = 1,
        KindHeavyGun = 2,
        KindHomingRocket = 3,
        KindRocket = 4,
        KindPlasma = 5,
        KindShotgun = 6,
        KindGauss = 7,
        KindFirethrower = 8,
        KindNone = 9,
    };
    static FiringKind FiringKindOf(const std::string& weapon);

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
    // others, once per cooldown; the flag changes nothing. Without a route
    // to place it on nothing moves and no cooldown starts.
    void Spawn(bool force);
    // Its body left the world: back on the route as a respawn places it,
    // or over the ground near where it left, inside the edge.
    void LeftWorld() override;
    // One pass: the respawn cooldown runs down and, unless input is locked,
    // the car takes the stored throttle and steering.
    void StepVehicle();

    // The weapon of the weapon slot from the active car set-up: its model
    // shown, its record, flares and firing kind; then a weapon step.
    void SelectWeapon();
    // One frame of the weapon: the fire cooldown runs down, the firethrower
    // burns what its flames touched, the model turns to the aim point (the
    // target's height when it has a body) and, while the trigger is held, a
    // shot leaves when the cooldown and the slot's ammunition allow.
    void UpdateWeapon(const plat::gfxx::D3DXVECTOR3& aim, const CPRefPtr<CPGameObject>& target);
    // A spent shell thrown from the gun.
    static void SpawnCasing(const CPGameObject& gun);
    // The firethrower's particle callback: what the flame touches burns.
    static void FlameHitTest(CPRefObject* vehicle, QuadParticle& particle);

    int32_t GetWeaponSlot() const { return weaponSlot_; }
    void SetWeaponSlot(int32_t slot) { weaponSlot_ = slot; }
    const std::string& GetWeaponName() const { return weaponName_; }
    const CPRefPtr<CPGameObject>& GetWeaponModel() const { return weaponModel_; }
    void SetWeaponModel(const CPRefPtr<CPGameObject>& model) { weaponModel_ = model; }
    const CPRefPtr<CPGameObject>& GetFlare(int32_t i) const { return flares_[i]; }
    int32_t GetCurrentFlare() const { return currentFlare_; }
    FiringKind GetFiringKind() const { return firingKind_; }
    const PartRecord& GetWeaponRecord() const { return weaponRecord_; }
    bool IsWeaponEmpty() const { return weaponEmpty_; }
    float GetSlotAmmunition(int32_t slot) const { return slotAmmunition_[slot]; }
    void SetSlotAmmunition(int32_t slot, float amount) { slotAmmunition_[slot] = amount; }
    bool IsFiring() const { return firing_; }
    // Turning the firethrower's trigger on restarts its burn clock.
    void SetFiring(bool firing);
    float GetFireCooldown() const { return fireCooldown_; }
    float GetBurnTimer() const { return burnTimer_; }
    void SetBurnTimer(float seconds) { burnTimer_ = seconds; }
    float GetBarrelAngle() const { return barrelAngle_; }
    const plat::gfxx::D3DXVECTOR3& GetAimPoint() const { return aimPoint_; }
    const std::vector<CPRefPtr<CPGameObject>>& GetBurnSet() const { return burnSet_; }
    // Null and the vehicle itself are not taken; nor is one already in.
    void AddToBurnSet(const CPRefPtr<CPGameObject>& object);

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
    // What armour can bring the life back up to.
    float GetMaxLife() const { return maxLife_; }
    void SetMaxLife(float life) { maxLife_ = life; }
    // Life rises by amount, never past the maximum.
    void Mend(float amount) { life_ = std::min(life_ + amount, maxLife_); }
    bool IsDead() const { return dead_; }
    // 100 or more counts as destroyed.
    float GetDamage() const { return damage_; }
    void SetDamage(float damage) { damage_ = damage; }
    // Shown by the heads-up display's heat bars; nothing in the game heats a
    // weapon.
    float GetWeaponHeat() const { return weaponHeat_; }
    void SetWeaponHeat(float heat) { weaponHeat_ = heat; }
    bool IsDeathReported() const { return deathReported_; }
    void SetDeathReported(bool reported) { deathReported_ = reported; }

    // ---- What the scripts do to a vehicle, and the values they keep on it.

    // Life at or below this is critical.
    static constexpr float kCriticalLife = 20.0f;
    // Damage from which the vehicle counts as destroyed.
    static constexpr float kDestroyedDamage = 100.0f;

    // The damage, times the game data's damage coefficient, comes off the
    // life: "say_critical" to "main" as life first falls to the critical
    // mark, "update_game_interface" to "gamemenu" on every hit, and once
    // life falls below 0 (it stays at 0) "player_dead" to the category
    // "main", once per life. False once the vehicle is dead.
    bool DamageVehicle(float damage);
    // Out of sight, out of collisions, its body handed back and out of the
    // physics world.
    void KillVehicle();
    // The next or previous slot of the active set-up that names a weapon,
    // wrapping round, with the sound "change_weapon" (or "undo_weapon" when
    // the slot stayed); no named slot leaves none. The slot's weapon then
    // takes over.
    void SelectNextWeapon();
    void SelectPrevWeapon();
    // The trigger holds only while a slot is selected and its weapon has
    // ammunition.
    void RequestFire(bool on);
    // Only a vehicle carrying mines, not yet used up, asks for a drop.
    void RequestMineDrop(bool on);
    // Local -y turned by the vehicle's rotation, of unit length.
    plat::gfxx::D3DXVECTOR3 GetForwardDirection() const;

    bool IsDestroyed() const { return damage_ >= kDestroyedDamage; }
    int32_t GetAbilityCount() const { return abilityCount_; }
    void SetAbilityCount(int32_t count) { abilityCount_ = count; }
    bool IsInGloom() const { return inGloom_; }
    void SetInGloom(bool inGloom) { inGloom_ = inGloom; }
    bool HasDamageMessage() const { return damageMessage_; }
    void SetDamageMessage(bool message) { damageMessage_ = message; }
    float GetTimeBonus() const { return timeBonus_; }
    void SetTimeBonus(float bonus) { timeBonus_ = bonus; }
    bool IsMineRequested() const { return mineRequest_; }
    bool HasMines() const { return minesAvailable_; }
    void SetHasMines(bool has) { minesAvailable_ = has; }
    bool IsMineEmpty() const { return mineEmpty_; }
    void SetMineEmpty(bool empty) { mineEmpty_ = empty; }

private:
    // The heading of the route at the point, turned for the level; the
    // camera follows it for the player vehicle. Null node: no route.
    // False, with a line once an episode, when there is no route to place
    // the car on.
    bool PlaceOnRoute();
    std::string RouteRefusal() const;
    float RespawnHeading(const plat::gfxx::D3DXVECTOR3& point, CPLine*& node) const;
    plat::gfxx::D3DXVECTOR3 RespawnPoint(const CPLine& segment) const;
    bool IsClearAt(const plat::gfxx::D3DXVECTOR3& point) const;
    bool IsClearOf(const CPPlayer& other, const plat::gfxx::D3DXVECTOR3& point) const;
    plat::gfxx::D3DXVECTOR3 RestingSpot(const plat::gfxx::D3DXVECTOR3& point) const;
    void PlaceUpright(const plat::gfxx::D3DXVECTOR3& point, float yaw);
    void StopMotion() const;
    void ShowWeapon(const std::string& name);
    void BurnTouched();
    void SpinBarrel();
    // Steps the slot index by +1 or -1 until a named slot, with the sound
    // and the weapon's take-over.
    void ChangeWeapon(int32_t step);
    // Where the weapon points: towards the aim, and up for the launcher.
    struct Aim {
        plat::gfxx::D3DXVECTOR3 vector;
        float elevation = 0.0f;
    };
    // Turns the weapon model to the aim.
    Aim AimWeapon(const plat::gfxx::D3DXVECTOR3& aim, const CPRefPtr<CPGameObject>& target);
    // The next flare lit; the muzzle point.
    plat::gfxx::D3DXVECTOR3 NextFlare();
    // aim.vector of unit length.
    void Shoot(const plat::gfxx::D3DXVECTOR3& muzzle, const Aim& aim);
    void SpawnFlame(const plat::gfxx::D3DXVECTOR3& muzzle, const plat::gfxx::D3DXVECTOR3& aim);
    void FireSpread(const char* weapon, const plat::gfxx::D3DXVECTOR3& muzzle, const plat::gfxx::D3DXVECTOR3& base,
                    float spread) const;

    VehicleWorld* world_ = nullptr;
    CPRefPtr<CPGameObject> shadow_;
    float respawnCooldown_ = 0.0f;
    float steering_ = 0.0f;
    float throttle_ = 0.0f;
    float life_ = kStartLife;
    float maxLife_ = kStartLife;
    float damage_ = 0.0f;
    float weaponHeat_ = 0.0f;
    bool deathReported_ = false;
    // A refused respawn was logged, and no respawn has placed the car since.
    bool spawnRefusalLogged_ = false;
    bool inputLocked_ = false;
    bool throttleCut_ = false;
    std::string modelName_;
    int32_t factionBits_ = 0;
    bool dead_ = false;
    float burnTimer_ = 0.0f;
    float barrelAngle_ = 0.0f;
    int32_t weaponSlot_ = 0;
    std::string weaponName_;
    bool weaponEmpty_ = false;
    CPRefPtr<CPGameObject> weaponModel_;
    std::array<CPRefPtr<CPGameObject>, kFlareCount> flares_;
    int32_t currentFlare_ = kFlareCount - 1;
    plat::gfxx::D3DXVECTOR3 aimPoint_;
    std::array<float, kSlotCount> slotAmmunition_{1.0f, 1.0f, 1.0f};
    PartRecord weaponRecord_;
    bool firing_ = false;
    FiringKind firingKind_ = KindNone;
    float fireCooldown_ = 0.0f;
    std::vector<CPRefPtr<CPGameObject>> burnSet_;
    float ammunitionMultiplier_ = 1.0f;
    float rateMultiplier_ = 1.0f;
    int32_t abilityCount_ = 0;
    bool inGloom_ = false;
    bool damageMessage_ = false;
    float timeBonus_ = 0.0f;
    bool mineRequest_ = false;
    bool minesAvailable_ = false;
    bool mineEmpty_ = false;
};
