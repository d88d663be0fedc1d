/*
 * Runs the player vehicle's weapons: choosing a slot, aiming, paying for shots and shooting.
 * ChangeWeapon and SelectWeapon pick a slot whose weapon name comes from the active car in game
 * data. ShowWeapon then finds that weapon's model and flare children, copies its catalogue record
 * and derives its firing kind. UpdateWeapon takes an aim point and an optional target each step;
 * it counts the cooldown down, turns the model and, when firing is on and the cooldown has run
 * out, pays for a shot and calls Shoot. Flame particles call FlameHitTest, which fills the burn
 * set that BurnTouched empties.
 */
#include <algorithm>
#include <cmath>

#include "Sound/NAudio.h"
#include "core/FrameValues.h"
#include "game/progress/PGameData.h"
#include "game/vehicles/PPlayer.h"
#include "game/weapons/PWeaponsSystem.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotWorld.h"
#include "scene/PParticlesManager.h"
#include "scene/QuadParticle.h"
#include "scene/RayQuery.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DX_PI;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Where the weapon catalogue keeps the values a weapon fires by.
constexpr size_t kCountValue = 0;
constexpr size_t kDamageValue = 3;
constexpr size_t kCapacityValue = 5;
constexpr size_t kRateValue = 6;

// BurnTouched burns once per this much DeltaTime: with steps of 0.05 that is about every fourth
// step.
constexpr float kBurnInterval = 0.2f;
constexpr float kBarrelSpin = 10.5f;
constexpr float kLaunchSpeedSquared = 289.0f;
constexpr float kGravity = 9.8f;
constexpr float kHeavySpread = 0.1f;
constexpr float kShotgunSpread = 0.4f;
constexpr float kShotgunDip = -0.2f;
constexpr float kFlameSpeed = 14.0f;
constexpr float kCasingGravity = -24.8f;
// Given to a flame that touched something; it is far above the longest life SpawnFlame gives a
// flame.
constexpr float kDeadParticleAge = 1000.0f;

// A value the record lacks reads as 0, which UpdateWeapon treats as no capacity or rate and so
// never fires.
float Value(const PartRecord& record, size_t index) {
    return index < record.Values.size() ? record.Values[index] : 0.0f;
}

// Clamping stops rounding in a normalized dot product from pushing acos out of its domain and
// giving NaN.
float SafeAcos(float c) { return std::acos(std::clamp(c, -1.0f, 1.0f)); }

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
    D3DXVECTOR3 out;
    plat::gfxx::D3DXVec3Normalize(&out, &v);
    return out;
}

// The fourth row of a D3DX world matrix holds the translation.
D3DXVECTOR3 WorldPosition(const CPGameObject& object) {
    const D3DXMATRIX& world = object.GetWorldMatrix();
    return {world._41, world._42, world._43};
}

D3DXMATRIX YawPitchRoll(float yaw, float pitch, float roll) {
    D3DXMATRIX m;
    plat::gfxx::D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
    return m;
}

// The rotation that turns (0, 1, 0) onto the unit direction.
D3DXMATRIX TurnFromY(const D3DXVECTOR3& direction) {
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 axis;
    plat::gfxx::D3DXVec3Cross(&axis, &up, &direction);
    D3DXMATRIX m;
    // The axis is the cross product of up and the direction, and it vanishes when they are
    // parallel. That case becomes no turn when the direction points up, or a half turn about X
    // when it points down. The angle is acos(direction.y) only because the direction is of unit
    // length.
    if (plat::gfxx::D3DXVec3LengthSq(&axis) > 1e-12f) {
        plat::gfxx::D3DXMatrixRotationAxis(&m, &axis, SafeAcos(direction.y));
    } else if (direction.y >= 0.0f) {
        plat::gfxx::D3DXMatrixIdentity(&m);
    } else {
        plat::gfxx::D3DXMatrixRotationX(&m, D3DX_PI);
    }
    return m;
}

D3DXQUATERNION QuaternionOf(const D3DXMATRIX& m) {
    D3DXQUATERNION q;
    plat::gfxx::D3DXQuaternionRotationMatrix(&q, &m);
    return q;
}

bool HasRigidBody(const CPRefPtr<CPGameObject>& object) {
    return object && object->GetPhysicData() && object->GetPhysicData()->GetRigidBody() != nullptr;
}

// A shot is dropped without notice when there is no weapons system.
void Fire(const char* weapon, const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damage,
          const CPRefPtr<CPGameObject>& owner) {
    if (CPWeaponsSystem* const weapons = GetWeaponsSystem()) {
        weapons->Fire(weapon, position, direction, damage, owner);
    }
}

ShotWorld* World() {
    const CPWeaponsSystem* const weapons = GetWeaponsSystem();
    return weapons != nullptr ? weapons->GetWorld() : nullptr;
}

void Emit(const ParticleSpawnRecord& record) {
    if (CPParticlesManager* const particles = GetParticlesManager()) {
        particles->SpawnParticle(record);
    }
}

// Slots 0 and 1 read Weapon1 and Weapon2; every other value reads Weapon3. Without game data the
// name is empty, which ChangeWeapon treats as an unfilled slot.
const std::string& SlotWeapon(int32_t slot) {
    static const std::string kNone;
    const CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return kNone;
    }
    const CarInfo& car = data->ActiveCar;
    return slot == 0 ? car.Weapon1 : (slot == 1 ? car.Weapon2 : car.Weapon3);
}

}  // namespace

// Exact, case-sensitive match against a fixed table; several names share a kind. An unknown name
// gives KindNone, which Shoot ignores and UpdateWeapon neither charges for nor cools down.
CPPlayer::FiringKind CPPlayer::FiringKindOf(const std::string& weapon) {
    static const std::pair<const char*, FiringKind> kKinds[] = {
        {"lgun", KindLightGun},        {"mgun", KindLightGun},   {"mgun2x", KindLightGun},
        {"lgun2x", KindDoubleLightGun}, {"hmgun", KindHeavyGun},  {"ssrlauncher", KindHomingRocket},
        {"rlauncher", KindRocket},      {"plasma", KindPlasma},   {"shotgun", KindShotgun},
        {"autoshotgun", KindShotgun},   {"gauss", KindGauss},     {"firethrower", KindFirethrower},
    };
    for (const auto& [name, kind] : kKinds) {
        if (weapon == name) {
            return kind;
        }
    }
    return KindNone;
}

void CPPlayer::SetFiring(bool firing) {
    // Starting the firethrower sets the burn clock to zero, so the first BurnTouched after it
    // burns at once.
    if (firing && firingKind_ == KindFirethrower) {
        burnTimer_ = 0.0f;
    }
    firing_ = firing;
}

void CPPlayer::RequestFire(bool on) {
    // Firing is only asked for with a valid slot and a weapon that is not empty.
    const bool request = on && weaponSlot_ >= 0 && weaponSlot_ < kSlotCount && !weaponEmpty_;
    // Only a change of state reaches SetFiring, so holding the trigger does not reset the burn
    // clock every step.
    if (request != firing_) {
        SetFiring(request);
    }
}

void CPPlayer::RequestMineDrop(bool on) { mineRequest_ = on && minesAvailable_ && !mineEmpty_; }

void CPPlayer::SelectNextWeapon() { ChangeWeapon(1); }

void CPPlayer::SelectPrevWeapon() { ChangeWeapon(-1); }

void CPPlayer::ChangeWeapon(int32_t step) {
    const int32_t before = weaponSlot_;
    bool anyNamed = false;
    // One named slot is enough for the search below to end; with none, the slot is cleared.
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        anyNamed = anyNamed || !SlotWeapon(slot).empty();
    }
    if (!anyNamed) {
        weaponSlot_ = kNoSlot;
    } else {
        // From no slot, forward starts at the first and back at the last.
        int32_t slot = weaponSlot_ >= 0 && weaponSlot_ < kSlotCount ? weaponSlot_ : (step > 0 ? -1 : kSlotCount);
        do {
            // Adding kSlotCount keeps the value non-negative when stepping back. With only slots 0
            // and 2 named, step 1 from slot 0 passes the empty slot 1 and lands on 2, and step 1
            // from 2 wraps to 0.
            slot = (slot + step + kSlotCount) % kSlotCount;
        } while (SlotWeapon(slot).empty());
        weaponSlot_ = slot;
    }
    if (CNAudio* const bank = GetSoundBank()) {
        // A change that ends on the same slot, as when only one slot is named, plays the undo
        // sound.
        bank->PlaySound(weaponSlot_ != before ? "change_weapon" : "undo_weapon");
    }
    SelectWeapon();
}

void CPPlayer::AddToBurnSet(const CPRefPtr<CPGameObject>& object) {
    // Null, the player itself and objects already listed are skipped, so each object takes damage
    // at most once per burn pass.
    if (object && object.Get() != this && std::find(burnSet_.begin(), burnSet_.end(), object) == burnSet_.end()) {
        burnSet_.push_back(object);
    }
}

void CPPlayer::SelectWeapon() {
    if (dead_) {
        return;
    }
    // The old model is hidden first; with an invalid slot no new one is shown.
    if (weaponModel_) {
        weaponModel_->SetVisible(false);
    }
    if (weaponSlot_ >= 0 && weaponSlot_ < kSlotCount) {
        ShowWeapon(SlotWeapon(weaponSlot_));
    }
    // Turns the new model to the last aim point at once; this also counts the cooldown down by
    // another DeltaTime.
    UpdateWeapon(aimPoint_, nullptr);
}

void CPPlayer::ShowWeapon(const std::string& name) {
    weaponName_ = name;
    weaponModel_ = FindChild(name);
    if (weaponModel_) {
        weaponModel_->SetVisible(true);
    }
    const CPGameData* const data = GetGameData();
    // A name missing from the catalogue leaves the previous weapon's record in place.
    if (const PartRecord* const record = data != nullptr ? data->WeaponCatalogue.Find(name) : nullptr) {
        weaponRecord_ = *record;
    }
    const std::string flare = "flare_" + name;
    // Flares are the children named flare_ plus the weapon name with no suffix or _01, _02 or _03;
    // missing ones stay null.
    const char* const suffixes[kFlareCount] = {"", "_01", "_02", "_03"};
    for (int32_t i = 0; i < kFlareCount; ++i) {
        flares_[i] = FindChild(flare + suffixes[i]);
        if (flares_[i]) {
            flares_[i]->SetVisible(false);
        }
    }
    // Starting at the last flare makes the first NextFlare wrap to flare 0.
    currentFlare_ = kFlareCount - 1;
    firingKind_ = FiringKindOf(name);
    // SelectWeapon calls this only with a valid slot. A negative ammunition value marks the slot
    // empty.
    if (weaponModel_ && slotAmmunition_[weaponSlot_] < 0.0f) {
        weaponEmpty_ = true;
    }
}

void CPPlayer::UpdateWeapon(const D3DXVECTOR3& aim, const CPRefPtr<CPGameObject>& target) {
    if (dead_) {
        return;
    }
    // The cooldown runs down every step, even while not firing, so a rested weapon fires as soon
    // as it is triggered.
    fireCooldown_ -= DeltaTime;
    aimPoint_ = aim;
    if (!weaponModel_) {
        return;
    }
    if (firingKind_ == KindFirethrower) {
        BurnTouched();
    }
    if (firingKind_ == KindHeavyGun && firing_) {
        SpinBarrel();
    }
    Aim toAim = AimWeapon(aim, target);
    // Written as !(cooldown < 0) so that a NaN cooldown also blocks firing.
    if (weaponEmpty_ || !firing_ || !(fireCooldown_ < 0.0f)) {
        return;
    }
    const float capacity = Value(weaponRecord_, kCapacityValue);
    const float rate = Value(weaponRecord_, kRateValue);
    if (!(capacity > 0.0f) || !(rate > 0.0f) || weaponSlot_ < 0 || weaponSlot_ >= kSlotCount) {
        return;
    }
    float& ammunition = slotAmmunition_[weaponSlot_];
    // Count 1, capacity 100 and multiplier 1 cost 0.01 a shot, so ammunition of 0.05 pays for
    // about five shots.
    const float cost = Value(weaponRecord_, kCountValue) / (capacity * ammunitionMultiplier_);
    const float remaining = ammunition - cost;
    // A shot fires only when the ammunition covers its whole cost.
    if (!(ammunition < cost)) {
        const D3DXVECTOR3 muzzle = NextFlare();
        toAim.vector = Normalized(toAim.vector);
        Shoot(muzzle, toAim);
        if (firingKind_ != KindNone) {
            // Rate counts shots per unit of DeltaTime: rate 10 with multiplier 1 gives a cooldown
            // of 0.1.
            fireCooldown_ = 1.0f / (rateMultiplier_ * rate);
            ammunition = remaining;
        }
    }
    // Marks the weapon empty once what is left after this shot cannot pay for another.
    if (remaining < cost) {
        weaponEmpty_ = true;
    }
    // Runs after every attempt that got past the checks above, whether a shot was paid for or not.
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByName("gamemenu", "update_game_interface", "");
    }
}

// Every burn interval that passed, what the flames touched takes the
// weapon's damage and catches fire; the set empties every step.
void CPPlayer::BurnTouched() {
    burnTimer_ -= DeltaTime;
    const float damage = Value(weaponRecord_, kDamageValue);
    // The loop catches up on every interval that passed. A clock at 0.05 and a step of 0.3 give
    // -0.25, so two burns happen and the clock ends at 0.15.
    while (burnTimer_ <= 0.0f) {
        for (const CPRefPtr<CPGameObject>& object : burnSet_) {
            const D3DXVECTOR3& at = object->GetPosition();
            object->SendDamage(at, at - GetPosition(), damage, 0, false);
            object->StartFlame(true);
        }
        burnTimer_ += kBurnInterval;
    }
    burnSet_.clear();
}

void CPPlayer::SpinBarrel() {
    // The angle grows without bound; kBarrelSpin is radians per unit of DeltaTime, about the
    // barrel's local Y.
    barrelAngle_ += DeltaTime * kBarrelSpin;
    // The barrel is the child named stvol, looked up every step; without it nothing spins.
    const CPRefPtr<CPGameObject> barrel = weaponModel_->FindChild("stvol");
    if (barrel) {
        const D3DXVECTOR3 axis(0.0f, 1.0f, 0.0f);
        D3DXQUATERNION spin;
        plat::gfxx::D3DXQuaternionRotationAxis(&spin, &axis, barrelAngle_);
        barrel->SetRotation(spin);
    }
}

CPPlayer::Aim CPPlayer::AimWeapon(const D3DXVECTOR3& aim, const CPRefPtr<CPGameObject>& target) {
    D3DXVECTOR3 mount;
    // The weapon's local position carried into world space is the mount the aim is measured from.
    plat::gfxx::D3DXVec3TransformCoord(&mount, &weaponModel_->GetPosition(), &GetWorldMatrix());
    const D3DXVECTOR3 forward = Turned(D3DXVECTOR3(0.0f, -1.0f, 0.0f), GetWorldMatrix());
    Aim result{aim - mount};
    D3DXVECTOR3& toAim = result.vector;
    const bool bodyTarget = HasRigidBody(target);
    // Against a target with a rigid body the aim's height reaches the target's bounds centre.
    // Otherwise the height is zeroed after the model is turned, so shots fly level.
    if (bodyTarget) {
        toAim.z = target->GetBoundsBox().centre.z - mount.z;
    }
    plat::gfxx::D3DXVECTOR2 t(toAim.x, toAim.y);
    plat::gfxx::D3DXVECTOR2 f(forward.x, forward.y);
    plat::gfxx::D3DXVec2Normalize(&t, &t);
    plat::gfxx::D3DXVec2Normalize(&f, &f);
    // Only the heading in the XY plane is turned. Acos of the 2D dot product gives the size of the
    // angle, and the sign of the 2D cross product picks the way to turn.
    const float angle = SafeAcos(f.x * t.x + f.y * t.y);
    D3DXMATRIX rotation;
    plat::gfxx::D3DXMatrixRotationZ(&rotation, t.x * f.y - t.y * f.x > 0.0f ? -angle : angle);
    if (firingKind_ == KindRocket) {
        // The high angle of a launch at speed 17 under gravity 9.8.
        const float reach = std::sqrt(toAim.x * toAim.x + toAim.y * toAim.y);
        // With reach 10, 9.8·10/289 ≈ 0.339 and asin ≈ 0.346, so the elevation is ≈ π/2 − 0.173 ≈
        // 1.40. From a reach of about 29.5 up the argument clamps to 1 and the elevation stays at
        // π/4.
        result.elevation = D3DX_PI / 2.0f - 0.5f * std::asin(std::min(kGravity * reach / kLaunchSpeedSquared, 1.0f));
        D3DXMATRIX tilt;
        plat::gfxx::D3DXMatrixRotationX(&tilt, -result.elevation);
        // The tilt about X comes before the turn about Z, so the barrel pitches in its own frame
        // and then swings to the heading.
        plat::gfxx::D3DXMatrixMultiply(&rotation, &tilt, &rotation);
    }
    weaponModel_->SetRotation(QuaternionOf(rotation));
    weaponModel_->UpdateTransform();
    if (!bodyTarget) {
        toAim.z = 0.0f;
    }
    return result;
}

// Without flares the muzzle is the weapon model itself.
D3DXVECTOR3 CPPlayer::NextFlare() {
    // The previous flare is hidden so only the one that fires shows; flares take turns 0, 1, 2, 3,
    // 0 and on.
    if (flares_[currentFlare_]) {
        flares_[currentFlare_]->SetVisible(false);
    }
    currentFlare_ = (currentFlare_ + 1) % kFlareCount;
    const CPRefPtr<CPGameObject>& flare = flares_[currentFlare_];
    if (!flare) {
        return WorldPosition(*weaponModel_);
    }
    flare->SetVisible(true);
    flare->UpdateTransform();
    return WorldPosition(*flare);
}

void CPPlayer::Shoot(const D3DXVECTOR3& muzzle, const Aim& aim) {
    const float damage = Value(weaponRecord_, kDamageValue);
    const D3DXVECTOR3& toAim = aim.vector;
    switch (firingKind_) {
        case KindLightGun:
        case KindDoubleLightGun:
            Fire("trasser11", muzzle, toAim, damage, weaponModel_);
            SpawnCasing(*weaponModel_);
            break;
        case KindHeavyGun:
            FireSpread("trasser12", muzzle, toAim, kHeavySpread);
            SpawnCasing(*weaponModel_);
            break;
        case KindHomingRocket:
            Fire("srocket1", muzzle, toAim, damage, weaponModel_);
            break;
        case KindRocket:
            // The rocket passes the elevation as the direction's z in place of the aim's height.
            Fire("rocket1", muzzle, D3DXVECTOR3(toAim.x, toAim.y, aim.elevation), damage, weaponModel_);
            break;
        case KindPlasma:
            // Plasma gets a zero position, the fixed direction (0, -1, 0) and the current flare as
            // its owner, not the muzzle, aim and weapon model.
            Fire("plazma", D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, -1.0f, 0.0f), damage,
                 flares_[currentFlare_]);
            break;
        case KindShotgun:
            // The record's count sets the pellets per shot, each a spread shot dipped to z -0.2
            // with its own casing. The same count also set the cost in UpdateWeapon.
            for (int32_t i = 0; i < static_cast<int32_t>(Value(weaponRecord_, kCountValue)); ++i) {
                FireSpread("trasser13", muzzle, D3DXVECTOR3(toAim.x, toAim.y, kShotgunDip), kShotgunSpread);
                SpawnCasing(*weaponModel_);
            }
            break;
        case KindGauss:
            Fire("gauss1", muzzle, toAim, damage, weaponModel_);
            break;
        case KindFirethrower:
            SpawnFlame(muzzle, toAim);
            break;
        case KindNone:
            break;
    }
}

// Within spread radians of the base, in a random compass direction.
void CPPlayer::FireSpread(const char* weapon, const D3DXVECTOR3& muzzle, const D3DXVECTOR3& base,
                          float spread) const {
    const float r1 = UnitRand();
    const float r2 = UnitRand();
    D3DXMATRIX turn;
    // Roll tilts (0, 1, 0) off Y by up to spread radians, and yaw spins it to a random heading
    // about Y. TurnFromY then carries Y onto the base, so the tilt is measured from the base.
    // Damage is always the record's.
    const D3DXMATRIX scatter = YawPitchRoll(r2 * 2.0f * D3DX_PI, 0.0f, r1 * spread);
    const D3DXMATRIX onto = TurnFromY(Normalized(base));
    plat::gfxx::D3DXMatrixMultiply(&turn, &scatter, &onto);
    Fire(weapon, muzzle, Turned(D3DXVECTOR3(0.0f, 1.0f, 0.0f), turn), Value(weaponRecord_, kDamageValue),
         weaponModel_);
}

void CPPlayer::SpawnFlame(const D3DXVECTOR3& muzzle, const D3DXVECTOR3& aim) {
    ParticleSpawnRecord flame;
    flame.name = "firethrower";
    flame.position = muzzle;
    // With UnitRand between 0 and 1, a flame lives 0.8 to 1.1 and each angle jitters within ±0.1
    // radians. UpdateWeapon normalized the aim, so the flame leaves at kFlameSpeed.
    flame.life = 0.8f + 0.3f * UnitRand();
    const float r1 = UnitRand();
    const float r2 = UnitRand();
    const float r3 = UnitRand();
    const D3DXMATRIX scatter = YawPitchRoll(0.2f * r3 - 0.1f, 0.2f * r2 - 0.1f, 0.2f * r1 - 0.1f);
    flame.velocity = Turned(aim, scatter) * kFlameSpeed;
    // FlameHitTest acts only when the vehicle it is handed is a CPPlayer.
    flame.callback = &CPPlayer::FlameHitTest;
    flame.callbackObject = this;
    Emit(flame);
}

void CPPlayer::SpawnCasing(const CPGameObject& gun) {
    ParticleSpawnRecord casing;
    casing.name = "gilze";
    casing.position = WorldPosition(gun);
    const float r1 = UnitRand();
    const float r2 = UnitRand();
    // A casing leaves along the gun's local (-1, 0, 2) scaled by 4 to 5, falls under
    // kCasingGravity on z and lives 1 to 2.
    casing.velocity = Turned(D3DXVECTOR3(-1.0f, 0.0f, 2.0f), gun.GetWorldMatrix()) * (4.0f + r2);
    casing.acceleration = D3DXVECTOR3(0.0f, 0.0f, kCasingGravity);
    casing.size = 0.2f;
    casing.life = 1.0f + r1;
    Emit(casing);
}

// A flame ends once it touches something; what it touches joins the burn set.
void CPPlayer::FlameHitTest(CPRefObject* vehicle, QuadParticle& particle) {
    auto* const owner = dynamic_cast<CPPlayer*>(vehicle);
    ShotWorld* const world = World();
    // Nothing is tested when the vehicle is not a player or there is no shot world.
    if (owner == nullptr || world == nullptr) {
        return;
    }
    std::vector<CPRefPtr<CPGameObject>> near;
    // There are two tests: objects within the particle's size of its position, and a ray along the
    // path from where the flame started to where it is now.
    world->QueryObjectsNear(particle.position, particle.size, near);
    RayQuery query;
    query.ignore = owner;
    query.origin = particle.start;
    const D3DXVECTOR3 path = particle.position - particle.start;
    query.length = plat::gfxx::D3DXVec3Length(&path);
    query.direction = Normalized(path);
    // A flame that has not moved casts no ray. A hit burns the struck object's scripted ancestor
    // and ends the flame.
    if (query.length > 0.0f && world->CrossInterfaceRay(query) && query.hitObject) {
        owner->AddToBurnSet(query.hitObject->FindScriptedAncestor());
        particle.age = kDeadParticleAge;
    }
    for (const CPRefPtr<CPGameObject>& object : near) {
        // The owner is left out here, as the ray leaves it out through ignore.
        if (object.Get() != owner) {
            owner->AddToBurnSet(object);
            particle.age = kDeadParticleAge;
        }
    }
}
