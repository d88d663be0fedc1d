/*
 * Applies damage to the player's vehicle and takes a destroyed vehicle out of the scene.
 * DamageVehicle scales the hit by the game data's damage coefficient, or by 1 without game data.
 * It warns scripts when life first reaches the critical level, clamps life at zero, refreshes the
 * interface and reports death only once through deathReported_. KillVehicle hides the vehicle,
 * stops collisions, releases its physics body and deactivates it.
 */
#include <cmath>

#include "game/progress/PGameData.h"
#include "game/vehicles/PPlayer.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"
#include "script/PScriptManager.h"

bool CPPlayer::DamageVehicle(float damage) {
    // A damage that is no number would leave the life as none.
    const float amount = std::isnan(damage) ? 0.0f : damage;
    const CPGameData* const data = GetGameData();
    const float scaled = amount * (data != nullptr ? data->DamageCoefficient : 1.0f);
    CPScriptManager* const scripts = GetScriptManager();
    // The warning goes out only on the hit that carries life from above kCriticalLife to at or
    // below it, so later hits do not repeat it.
    if (life_ > kCriticalLife && life_ - scaled <= kCriticalLife && scripts != nullptr) {
        scripts->SendCommandByName("main", "say_critical", "");
    }
    life_ -= scaled;
    // Alive is judged before the clamp, so a life left at exactly 0 still counts as alive.
    const bool alive = life_ >= 0.0f;
    if (!alive) {
        life_ = 0.0f;
    }
    if (scripts != nullptr) {
        scripts->SendCommandByName("gamemenu", "update_game_interface", "");
    }
    if (!alive && !deathReported_) {
        if (scripts != nullptr) {
            scripts->SendCommandByCategory("main", "player_dead", "");
        }
        deathReported_ = true;
    }
    return alive;
}

void CPPlayer::KillVehicle() {
    SetVisible(false);
    SetCollidable(false);
    if (GetPhysicData()) {
        GetPhysicData()->ReleaseBody();
    }
    if (CPPhysics* const physics = GetPhysics()) {
        physics->DeactivateObject(CPRefPtr<CPGameObject>(this));
    }
}
