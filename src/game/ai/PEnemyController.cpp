/*
 * Runs one enemy bound to a game object. The controller registers itself on the model, drives the
 * model's animations and reacts to its animation callbacks. When an animation ends, melee and fire
 * loops are chained with ContinueAttack. When an attack animation reaches its report frame, a
 * melee ray or weapon shots go toward the player vehicle found through the weapons system's world.
 * Damage lowers health; the first time health reaches zero, the kill reward is paid and scripts
 * are told, and every later hit enters the dead state again.
 */
#include "game/ai/PEnemyController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Sound/NAudio.h"
#include "core/GeometryUtilities.h"
#include "game/progress/PGameData.h"
#include "game/weapons/PWeaponsSystem.h"
#include "game/weapons/ShotWorld.h"
#include "platform/Random.h"
#include "platform/physics/RigidBody.h"
#include "scene/AnimationRequest.h"
#include "scene/PPhysicData.h"
#include "scene/PhysicsConversions.h"
#include "scene/RayQuery.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DX_PI;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Attack record 3 is the ranged one and records 1 and 2 are melee, which is why meleeCount is
// capped at 2.
constexpr int32_t kFireAttack = 3;
// Melee rays start at this fixed height, not at the enemy's own z.
constexpr float kBlowHeight = 1.5f;
constexpr float kAimLift = 0.3f;
constexpr float kHeavyGunSpread = 0.1f;
constexpr float kShotgunSpread = 0.4f;
constexpr int32_t kShotgunShots = 8;
constexpr int32_t kRocketEvery = 3;
constexpr int32_t kFewestGibs = 5;
constexpr int32_t kGibVariety = 5;

float UnitRandom() { return static_cast<float>(plat::Rand()) / static_cast<float>(plat::kRandMax); }

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
    D3DXVECTOR3 unit;
    plat::gfxx::D3DXVec3Normalize(&unit, &v);
    return unit;
}

D3DXVECTOR3 Turned(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 turned;
    plat::gfxx::D3DXVec3TransformNormal(&turned, &v, &m);
    return turned;
}

void Fire(const char* weapon, const D3DXVECTOR3& at, const D3DXVECTOR3& direction) {
    if (CPWeaponsSystem* const weapons = GetWeaponsSystem()) {
        weapons->Fire(weapon, at, direction, -1.0f, nullptr);
    }
}

ShotWorld* World() {
    const CPWeaponsSystem* const weapons = GetWeaponsSystem();
    return weapons != nullptr ? weapons->GetWorld() : nullptr;
}

// Turns (0, 1, 0) onto the unit aim.
D3DXMATRIX TurnOnto(const D3DXVECTOR3& aim) {
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 axis;
    plat::gfxx::D3DXVec3Cross(&axis, &up, &aim);
    D3DXMATRIX turn;
    // The axis is up × aim and the angle is acos(aim.y). When aim is parallel to up the cross
    // product vanishes, so no rotation is used for straight up and a half turn about z for
    // straight down.
    if (plat::gfxx::D3DXVec3LengthSq(&axis) > 1e-12f) {
        plat::gfxx::D3DXMatrixRotationAxis(&turn, &axis, SafeAcos(aim.y));
    } else {
        plat::gfxx::D3DXMatrixRotationZ(&turn, aim.y < 0.0f ? D3DX_PI : 0.0f);
    }
    return turn;
}

// A random tilt of up to `spread` radians in a random compass direction.
D3DXMATRIX Spread(float spread) {
    // Roll about z tilts (0, 1, 0) by up to spread, then yaw about y swings that tilt to a random
    // side, so shots fall in a cone around the y axis.
    const float yaw = 2.0f * D3DX_PI * UnitRandom();
    const float roll = spread * UnitRandom();
    D3DXMATRIX rotation;
    plat::gfxx::D3DXMatrixRotationYawPitchRoll(&rotation, yaw, 0.0f, roll);
    return rotation;
}

void FireSpread(const char* weapon, const D3DXVECTOR3& muzzle, const D3DXMATRIX& base, float spread) {
    D3DXMATRIX turn;
    const D3DXMATRIX tilt = Spread(spread);
    // The tilt is applied first, in the aim's own frame, and base then turns the cone onto the
    // aim.
    plat::gfxx::D3DXMatrixMultiply(&turn, &tilt, &base);
    Fire(weapon, muzzle, Turned(D3DXVECTOR3(0.0f, 1.0f, 0.0f), turn));
}

void PlayOnce(const std::string& name) {
    CNAudio* const bank = GetSoundBank();
    const CPRefPtr<CNSound> sound = bank != nullptr && !name.empty() ? bank->GetSound(name) : nullptr;
    if (!sound) {
        return;
    }
    // A sound that is already playing is stopped and rewound, so each hit restarts it from the
    // beginning.
    if (sound->IsPlaying()) {
        sound->Stop();
        sound->Rewind();
    }
    sound->Play(0, 0);
}

// The attack record an animation resolves; 0 for none.
int32_t AttackNumber(const std::string& animation) {
    if (animation == "melee1") {
        return 1;
    }
    if (animation == "melee2") {
        return 2;
    }
    return animation == "fire" ? kFireAttack : 0;
}

}  // namespace

CPEnemyController::CPEnemyController() = default;

CPEnemyController::CPEnemyController(const CPRefPtr<CPGameObject>& model, EnemyTraits traits)
    : model_(model), traits_(std::move(traits)), health_(traits_.health) {
    // This keeps the random pick in OnAnimationEnd within melee records 1 and 2 and rules out a
    // modulo by zero.
    traits_.meleeCount = std::clamp(traits_.meleeCount, 1, kFireAttack - 1);
    if (model_) {
        frame_.SetPosition(model_->GetPosition().x, model_->GetPosition().y, model_->GetPosition().z);
        frame_.SetUpAxis(traits_.baseFacing);
        model_->SetEnemyController(this);
    }
}

CPEnemyController::~CPEnemyController() {
    // The link is cleared only if the model still points at this controller, so a later controller
    // on the same model is left in place.
    if (model_ && model_->GetEnemyController() == this) {
        model_->SetEnemyController(nullptr);
    }
}

const EnemyAttack& CPEnemyController::Attack(int32_t number) const {
    // The number is clamped and then made zero-based: numbers below 1 read the first record, and
    // numbers past kAttackCount read the last.
    return traits_.attacks[static_cast<size_t>(std::clamp(number, 1, EnemyTraits::kAttackCount) - 1)];
}

void CPEnemyController::PlayAnimation(const std::string& name, bool limited, bool restart, int32_t playCount) {
    // Asking for the current animation again does nothing unless restart is set; animation_ is
    // updated even without a model, so the callbacks still see the name.
    if (name == animation_ && !restart) {
        return;
    }
    animation_ = name;
    if (!model_) {
        return;
    }
    AnimationRequest request;
    request.name = name;
    request.loopCount = limited ? playCount : 0;
    const int32_t attack = AttackNumber(name);
    // Only melee1, melee2 and fire get a report frame, taken from their attack record; every other
    // animation gets -1.
    request.reportFrame = attack > 0 ? Attack(attack).reportFrame : -1;
    model_->SetAnimation(request, true);
}

void CPEnemyController::OnAnimationEnd() {
    if (animation_ == "melee1" || animation_ == "melee2") {
        // Picks a melee between 1 and meleeCount; with a count of 1 it always repeats melee1.
        const int32_t n = plat::Rand() % traits_.meleeCount + 1;
        PlayAnimation("melee" + std::to_string(n), true, true, Attack(n).playCount);
        ContinueAttack();
    } else if (animation_ == "fire_in") {
        PlayAnimation("fire", true, true, Attack(kFireAttack).playCount);
        firePhase_ = true;
    } else if (animation_ == "fire") {
        // The fire animation repeats only while firePhase_ is set, which fire_in sets and fire_out
        // clears.
        if (firePhase_) {
            PlayAnimation("fire", true, true, Attack(kFireAttack).playCount);
            ContinueAttack();
        }
    } else if (animation_ == "fire_out") {
        EnterState(kStateAttack);
        firePhase_ = false;
    } else if ((animation_ == "death1" || animation_ == "death2") && model_) {
        model_->SetCollidable(false);
    }
}

void CPEnemyController::OnAnimationReport() {
    ShotWorld* const world = World();
    // Without a player vehicle in the weapons system's world, the report is dropped.
    CPGameObject* const player = world != nullptr ? world->GetPlayerVehicle() : nullptr;
    if (player == nullptr) {
        return;
    }
    const D3DXMATRIX facing = Facing();
    const int32_t attack = AttackNumber(animation_);
    if (attack == kFireAttack) {
        Shoot(*player, facing);
    } else if (attack > 0) {
        Melee(attack, *player, facing);
    }
}

void CPEnemyController::Melee(int32_t number, const CPGameObject& player, const D3DXMATRIX& facing) {
    const EnemyAttack& attack = Attack(number);
    const D3DXVECTOR3 position = frame_.GetPosition();
    const D3DXVECTOR3 toPlayer = Normalized(player.GetPosition() - position);
    RayQuery query;
    query.ignore = model_.Get();
    query.origin = D3DXVECTOR3(position.x, position.y, kBlowHeight);
    // The direction is flattened onto the ground plane and the ray is only as long as the attack's
    // reach, so a player beyond reach is missed.
    query.direction = Normalized(D3DXVECTOR3(toPlayer.x, toPlayer.y, 0.0f));
    query.length = plat::gfxx::D3DXVec3Length(&attack.reach);
    // The blow lands only when the ray query reports a hit whose scripted object is the player
    // itself.
    const bool lands = World()->CrossInterfaceRay(query) && query.scriptedObject.Get() == &player;
    const D3DXVECTOR3 at = Place(attack.reach, facing);
    // With an explosion weapon, the first melee attack always goes off, hit or not, and ends the
    // enemy.
    if (number == 1 && traits_.weapon == "explosion") {
        Blast(at, toPlayer);
    } else if (lands) {
        Strike(number, *query.scriptedObject, at, Turned(attack.push, facing));
    }
}

// The enemy blows itself up instead of striking.
void CPEnemyController::Blast(const D3DXVECTOR3& at, const D3DXVECTOR3& direction) {
    Fire("rocket_exp2", at, direction);
    // Blast skips Die, so no reward or kill is counted, but the death is still reported once.
    EnterState(kStateDead);
    ReportDeath();
}

void CPEnemyController::Strike(int32_t number, CPGameObject& player, const D3DXVECTOR3& at,
                               const D3DXVECTOR3& push) {
    const EnemyAttack& attack = Attack(number);
    // Attack 1 plays hit1 and any other attack plays hit2; a missing entry gives an empty name,
    // which plays nothing.
    const auto sound = traits_.sounds.find(number == 1 ? "hit1" : "hit2");
    PlayOnce(sound != traits_.sounds.end() ? sound->second : std::string());
    const CPRefPtr<CPPhysicData>& data = player.GetPhysicData();
    if (plat::physics::RigidBody* const body = data ? data->GetRigidBody() : nullptr) {
        // The impulse is the facing-turned push scaled by pushStrength, applied at the struck
        // point.
        body->ApplyImpulse(ToKit(push * attack.pushStrength), ToKit(at));
    }
    player.SendDamage(at, at, attack.damage, 0, false);
}

void CPEnemyController::Shoot(const CPGameObject& player, const D3DXMATRIX& facing) {
    const D3DXVECTOR3 muzzle = Place(Attack(kFireAttack).reach, facing);
    const D3DXVECTOR3& target = player.GetPosition();
    // The aim point sits kAimLift above the player's origin on z.
    const D3DXVECTOR3 aim = Normalized(D3DXVECTOR3(target.x, target.y, target.z + kAimLift) - muzzle);
    const D3DXMATRIX base = TurnOnto(aim);
    const std::string& weapon = traits_.weapon;
    if (weapon == "hmgun") {
        FireSpread("trasser22", muzzle, base, kHeavyGunSpread);
    } else if (weapon == "rocket") {
        // Every third rocket shot becomes a rocket with even odds, so about one shot in six is
        // srocket2 and the rest are plasma.
        const bool rocket = ++rocketCounter_ == kRocketEvery;
        if (rocket) {
            rocketCounter_ = 0;
        }
        Fire(rocket && plat::Rand() % 2 == 0 ? "srocket2" : "plazma_shot2", muzzle, aim);
    } else if (weapon == "plasma") {
        Fire("plazma_shot2", muzzle, aim);
    } else if (weapon == "mgun" || weapon == "lgun") {
        Fire("trasser21", muzzle, aim);
    } else if (weapon == "shotgun") {
        // Eight pellets, each tilted independently up to 0.4 rad off the aim; a weapon name not
        // listed here fires nothing.
        for (int32_t i = 0; i < kShotgunShots; ++i) {
            FireSpread("trasser23", muzzle, base, kShotgunSpread);
        }
    }
}

void CPEnemyController::OnDamage(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damage,
                                 int32_t noEffect, bool special) {
    if (ignoresDamage_) {
        return;
    }
    // Special damage counts only against enemies whose hit effect is oil1.
    if (!special || traits_.hitEffect == "oil1") {
        health_ -= damage;
        if (noEffect == 0) {
            if (CPWeaponsSystem* const weapons = GetWeaponsSystem()) {
                // The hit effect is fired back along the incoming direction, scaled by the damage.
                weapons->Fire(traits_.hitEffect, position, -direction * damage, -1.0f, nullptr);
            }
        }
    }
    // Health of exactly 0 counts as dead.
    if (health_ > 0.0f) {
        return;
    }
    // rewardPaid_ makes Die run once, while EnterState(kStateDead) repeats on every hit after
    // death.
    if (!rewardPaid_) {
        Die();
    }
    rewardPaid_ = true;
    EnterState(kStateDead);
}

void CPEnemyController::Die() {
    if (CPGameData* const data = GetGameData()) {
        data->Money += static_cast<float>(traits_.reward);
        ++data->Kills;
        char money[32];
        // The new total goes to the game menu as text with two decimals; for example, 150.5
        // becomes 150.50.
        std::snprintf(money, sizeof(money), "%.2f", static_cast<double>(data->Money));
        if (CPScriptManager* const scripts = GetScriptManager()) {
            scripts->SendCommandByName("gamemenu", "change_money", money);
        }
    }
    // Gibs need both a nonzero gib_ and the blood1 hit effect.
    if (gib_ != 0 && traits_.hitEffect == "blood1") {
        BurstIntoGibs();
    }
    ReportDeath();
}

void CPEnemyController::BurstIntoGibs() const {
    if (!model_) {
        return;
    }
    model_->SetVisible(false);
    const D3DXVECTOR3 from = model_->GetPosition() + D3DXVECTOR3(0.0f, 0.0f, traits_.gibHeight);
    // This gives between 5 and 9 gibs.
    const int32_t count = kFewestGibs + plat::Rand() % kGibVariety;
    D3DXVECTOR3 direction(0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < count; ++i) {
        const float yaw = 2.0f * D3DX_PI * UnitRandom();
        const float pitch = 2.0f * D3DX_PI * UnitRandom();
        const float roll = 2.0f * D3DX_PI * UnitRandom();
        D3DXMATRIX turn;
        plat::gfxx::D3DXMatrixRotationYawPitchRoll(&turn, yaw, pitch, roll);
        // Each gib's direction is the previous one turned again, so the random turns compound.
        direction = Turned(direction, turn);
        Fire(plat::Rand() % 2 == 1 ? "gib1" : "gib2", from, direction);
    }
}

void CPEnemyController::ReportDeath() {
    // At most one report is sent; while suppressed, nothing is sent and deathReported_ stays
    // false.
    if (deathReported_ || deathReportSuppressed_) {
        return;
    }
    const D3DXVECTOR3 at = model_ ? model_->GetPosition() : frame_.GetPosition();
    char text[160];
    // Appends ,x,y,z with two decimals each to the type name, as in type,1.00,-2.50,0.00.
    std::snprintf(text, sizeof(text), ",%.2f,%.2f,%.2f", static_cast<double>(at.x), static_cast<double>(at.y),
                  static_cast<double>(at.z));
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByCategory("level", "enemy_death", traits_.typeName + text);
    }
    deathReported_ = true;
}

void CPEnemyController::EnterState(int32_t state) { state_ = stateTable_[state]; }

D3DXMATRIX CPEnemyController::Facing() const {
    const D3DXVECTOR3 up = frame_.GetUp();
    // The up axis flattened onto the ground plane gives the heading. The signed angle from
    // baseFacing to it, with the sign taken from the cross product's z, becomes a rotation about
    // z.
    const D3DXVECTOR3 h = Normalized(D3DXVECTOR3(up.x, up.y, 0.0f));
    float angle = SafeAcos(plat::gfxx::D3DXVec3Dot(&h, &traits_.baseFacing));
    D3DXVECTOR3 side;
    plat::gfxx::D3DXVec3Cross(&side, &traits_.baseFacing, &h);
    if (side.z < 0.0f) {
        angle = -angle;
    }
    D3DXMATRIX facing;
    plat::gfxx::D3DXMatrixRotationZ(&facing, angle);
    return facing;
}

D3DXVECTOR3 CPEnemyController::Place(const D3DXVECTOR3& v, const D3DXMATRIX& facing) const {
    // Offsets such as an attack's reach are given relative to baseFacing; turning them by Facing
    // and adding the frame position places them in the world.
    return Turned(v, facing) + frame_.GetPosition();
}
