/*
 * A pickup shot that waits where it was launched and then grants a reward. Init reads the model,
 * three follow-up weapon names, a lifetime and a kind word. Launch shows the bonus and fires the
 * appear weapon. Update picks a stage by waiting_. Wait counts the lifetime and either fires the
 * expire weapon, which ends the shot, or, once the player's vehicle is near, fires the pickup
 * weapon and hides the bonus. Reward then grants by kind. Money, armour and super charges finish
 * in one pass, while slow motion runs over many passes by driving the shared time scale and sound
 * speed, which Drop restores if the level stops.
 */
#include "game/weapons/PBonus.h"

#include "Sound/NSound.h"
#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "game/progress/PGameData.h"
#include "game/weapons/ShotItems.h"
#include "game/weapons/ShotWorld.h"
#include "script/PScriptManager.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// Direction handed to the appear and expire weapons.
const D3DXVECTOR3 kUp(0.0f, 0.0f, 1.0f);
const D3DXVECTOR3 kPickupDirection(0.0f, 0.0f, 5.0f);

// The slow motion: down at kSlowRate to kSlowSpeed within kSlowEnd seconds
// of real time, held until kHoldEnd, back up at kSlowRate by kRecoverEnd.
constexpr int32_t kPhaseSlowing = 0;
constexpr int32_t kPhaseHolding = 1;
constexpr int32_t kPhaseRecovering = 2;
constexpr float kSlowRate = 0.25f;
constexpr float kSlowSpeed = 0.5f;
constexpr float kNormalSpeed = 1.0f;
constexpr float kSlowEnd = 2.0f;
constexpr float kHoldEnd = 18.0f;
constexpr float kRecoverEnd = 20.0f;

// The word's index in the list becomes the enum value, so the list order must match BonusTime to
// BonusSuper (0 to 3); any other word gives BonusNone.
CPBonus::BonusKind KindOf(const std::string& word) {
    const char* const words[] = {"time", "money", "armor", "super"};
    for (int32_t kind = 0; kind < 4; ++kind) {
        if (word == words[kind]) {
            return static_cast<CPBonus::BonusKind>(kind);
        }
    }
    return CPBonus::BonusNone;
}

}  // namespace

bool CPBonus::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    TakeModel(items.Text(0) + ".rdf");
    appearWeapon_ = items.Text(1);
    expireWeapon_ = items.Text(2);
    pickupWeapon_ = items.Text(3);
    lifetime_ = items.Number(4, "lifetime", kAnyTime);
    kind_ = KindOf(items.Text(5));
    // The base Init runs only when items.Usable() holds.
    return items.Usable() && CPShot::Init(params);
}

CPRefPtr<CPShot> CPBonus::Clone() {
    CPRefPtr<CPBonus> clone(new CPBonus(GetWeaponName()));
    CopyShotFields(*clone);
    clone->CopyFrom(CPRefPtr<CPGameObject>(this));
    clone->appearWeapon_ = appearWeapon_;
    clone->expireWeapon_ = expireWeapon_;
    clone->pickupWeapon_ = pickupWeapon_;
    clone->lifetime_ = lifetime_;
    // Run-time state is copied as well, so a clone of a live bonus keeps its timer, stage and
    // slow-motion phase.
    clone->timer_ = timer_;
    clone->waiting_ = waiting_;
    clone->phase_ = phase_;
    clone->speed_ = speed_;
    clone->kind_ = kind_;
    return clone;
}

void CPBonus::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                     CPRefPtr<CPGameObject>) {
    // The first Update goes to Wait, and phase and speed restart so a reused object begins its
    // slow motion from normal speed.
    waiting_ = 1;
    phase_ = kPhaseSlowing;
    speed_ = kNormalSpeed;
    // The owner is dropped: the base launch gets nullptr.
    CPShot::Launch(position, direction, damageOverride, nullptr);
    SetPosition(position);
    UpdateTransform();
    SetVisible(true);
    timer_ = 0.0f;
    FireWeapon(appearWeapon_, GetPosition(), kUp, -1.0f);
}

bool CPBonus::Update() { return waiting_ != 0 ? Wait() : Reward(); }

// Expiring wins over a pickup in the same pass.
bool CPBonus::Wait() {
    // DeltaTime is scaled frame time, so the lifetime runs slower while any slow motion is active.
    timer_ += DeltaTime;
    if (timer_ >= lifetime_) {
        FireWeapon(expireWeapon_, GetPosition(), kUp, -1.0f);
        return false;
    }
    if (PlayerWithinReach()) {
        FireWeapon(pickupWeapon_, GetPosition(), kPickupDirection, -1.0f);
        // Update takes the reward from the next pass on, and timer_ restarts because SlowTime
        // reuses it as its real-time clock.
        waiting_ = 0;
        SetVisible(false);
        timer_ = 0.0f;
    }
    return true;
}

// Heights do not count.
bool CPBonus::PlayerWithinReach() const {
    const ShotWorld* const world = World();
    const CPGameObject* const player = world != nullptr ? world->GetPlayerVehicle() : nullptr;
    if (player == nullptr) {
        return false;
    }
    const float dx = player->GetPosition().x - GetPosition().x;
    const float dy = player->GetPosition().y - GetPosition().y;
    // Strict comparison with a squared reach of 4: dx 1, dy 1 gives 2 and is taken, while dx 2, dy
    // 0 gives 4 and is not.
    return dx * dx + dy * dy < kPickupReachSquared;
}

// A bonus of no known kind grants nothing and stays hidden until the level
// stops.
bool CPBonus::Reward() {
    // Each case but time returns false, ending the shot; default returns true, keeping it alive.
    switch (kind_) {
        case BonusTime:
            return SlowTime();
        case BonusMoney:
            GrantMoney();
            return false;
        case BonusArmor:
            GrantArmor();
            return false;
        case BonusSuper:
            GrantSuperCharge();
            return false;
        default:
            return true;
    }
}

// Measured in real time: the frame time is already slowed by the speed.
bool CPBonus::SlowTime() {
    // Dividing undoes the slowing: at speed 0.5 a DeltaTime of 0.01 is 0.02 s of real time. Speed
    // falls 0.25 per real second, so 1.0 reaches 0.5 at 2 s, is held until 18 s, and climbs back
    // to 1.0 by 20 s.
    const float step = DeltaTime / speed_;
    timer_ += step;
    if (phase_ == kPhaseSlowing) {
        speed_ -= kSlowRate * step;
        // Either limit ends the fall, and the speed is clamped to 0.5 because a large step can
        // overshoot below it.
        if (speed_ < kSlowSpeed || timer_ >= kSlowEnd) {
            speed_ = kSlowSpeed;
            phase_ = kPhaseHolding;
        }
    }
    if (phase_ == kPhaseHolding && timer_ >= kHoldEnd) {
        phase_ = kPhaseRecovering;
    }
    if (phase_ == kPhaseRecovering) {
        speed_ += kSlowRate * step;
        if (speed_ > kNormalSpeed || timer_ >= kRecoverEnd) {
            speed_ = kNormalSpeed;
            // The last pass leaves time at normal speed and returns false, ending the shot.
            SetTimeSpeed(kNormalSpeed);
            return false;
        }
    }
    // Applied on every pass, holding included.
    SetTimeSpeed(speed_);
    return true;
}

void CPBonus::GrantMoney() const {
    if (CPGameData* const data = GetGameData()) {
        // The sender gets the new total, not the change.
        data->SendMoneyChanged(data->Money + kMoneyReward);
    }
}

void CPBonus::GrantArmor() const {
    if (const ShotWorld* const world = World()) {
        world->MendPlayerVehicle(kArmorReward);
    }
    // The menu is told even when there is no world to mend.
    TellGameMenu("update_game_interface", "");
}

// The charges of the car the player drives.
void CPBonus::GrantSuperCharge() const {
    CPGameData* const data = GetGameData();
    // At the cap no charge is added, but the menu is still told.
    if (data != nullptr && data->ActiveCar.SuperWeaponCount < kMostSuperWeaponCharges) {
        ++data->ActiveCar.SuperWeaponCount;
    }
    TellGameMenu("update_game_interface", "");
}

void CPBonus::Drop() {
    // Only a bonus already taken and of the time kind touches the time scale; a waiting bonus or
    // another kind leaves it as it is.
    if (waiting_ == 0 && kind_ == BonusTime) {
        speed_ = kNormalSpeed;
        SetTimeSpeed(kNormalSpeed);
    }
}

void CPBonus::SetTimeSpeed(float speed) {
    // TimeScale is shared frame state, so this slows every user of the frame time, not only this
    // shot.
    TimeScale = speed;
    CNSound::SetSpeedFactor(speed);
}

void CPBonus::TellGameMenu(const std::string& command, const std::string& params) {
    if (CPScriptManager* const scripts = GetScriptManager()) {
        // Nothing is sent when there is no script manager.
        scripts->SendCommandByName("gamemenu", command, params);
    }
}
