// Script functions that fire weapons by name and work a vehicle's weapons:
// shots and explosions through the weapons system, bonus drops at the
// checkpoints, the super weapon, and the weapon slots, trigger and mines.
// Effects leave with no damage override and no owner.
#include <string>
#include <vector>

#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/PPlayer.h"
#include "game/weapons/PWeaponsSystem.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "script/PScriptManager.h"
#include "scriptapi/LevelVehicles.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr float kNoDamageOverride = -1.0f;
constexpr int32_t kPercent = 100;
constexpr const char* kSuperWeapon = "super";

void Fire(const std::string& weapon, const D3DXVECTOR3& position, const D3DXVECTOR3& direction) {
    CPWeaponsSystem* const weapons = GetWeaponsSystem();
    if (weapons != nullptr && !weapon.empty()) {
        weapons->Fire(weapon, position, direction, kNoDamageOverride, nullptr);
    }
}

// An absent name is the empty one, which fires nothing.
std::string WeaponNameArg(lua_State* state) {
    const std::optional<std::string_view> name = ReadTextArg(state, 1);
    return name ? std::string(*name) : std::string();
}

CPPlayer* VehicleArg(lua_State* state) { return ReadHandleArg<CPPlayer>(state, 1); }

int32_t RollPercent() { return plat::Rand() % kPercent; }

}  // namespace

namespace scriptfn {

// Scripts pass a direction as arguments 6 to 8; it is not used: the shot
// leaves with none.
int Shot(lua_State* state) {
    const std::string weapon(ReadCheckedTextArg(state, 1));
    const CPGameObject* const owner = ReadHandleArg<CPGameObject>(state, 2);
    const std::optional<D3DXVECTOR3> local = ReadCheckedVectorArgs(state, 3, kAnyDistance, "Shot");
    const CPLevel* const level = GetLevel();
    if (owner == nullptr || !local || (level != nullptr && level->Stopped)) {
        return 0;
    }
    D3DXVECTOR3 position;
    plat::gfxx::D3DXVec3TransformCoord(&position, &*local, &owner->GetWorldMatrix());
    Fire(weapon, position, D3DXVECTOR3());
    return 0;
}

int Explosion(lua_State* state) {
    if (const std::optional<D3DXVECTOR3> at = ReadCheckedVectorArgs(state, 2, kAnyDistance, "Explosion")) {
        Fire(WeaponNameArg(state), *at, D3DXVECTOR3());
    }
    return 0;
}

int DirectionalExplosion(lua_State* state) {
    const std::optional<D3DXVECTOR3> at = ReadCheckedVectorArgs(state, 2, kAnyDistance, "DirectionalExplosion");
    const std::optional<D3DXVECTOR3> direction =
        ReadCheckedVectorArgs(state, 5, kAnyAmount, "DirectionalExplosion");
    if (at && direction) {
        Fire(WeaponNameArg(state), *at, *direction);
    }
    return 0;
}

// The checkpoint's chance, scaled by the bonus coefficient, is rolled on a
// sequence seeded from the clock; a bonus then comes from the list's roll.
int SetBonus(lua_State* state) {
    const std::optional<float> x = ReadCheckedFloatArg(state, 1, kAnyDistance, "SetBonus");
    const std::optional<float> y = ReadCheckedFloatArg(state, 2, kAnyDistance, "SetBonus");
    const int32_t index = ReadIntegerArg(state, 3);
    const CPGameData* const data = GetGameData();
    if (!x || !y || data == nullptr || index < 0 || static_cast<size_t>(index) >= data->CheckPoints.size()) {
        return 0;
    }
    const CheckPointRecord& record = data->CheckPoints[static_cast<size_t>(index)];
    const int32_t chance = TruncateToInt32(static_cast<float>(record.Param4) * data->BonusCoefficient);
    plat::SeedRand(plat::win::GetClock().TimeGetTime());
    if (RollPercent() > chance) {
        return 0;
    }
    if (const WeightedName* const bonus = EntryOfRoll(record.SecondTypes, RollPercent())) {
        Fire(bonus->Name, D3DXVECTOR3(*x, *y, 0.0f), D3DXVECTOR3(*x, *y, 0.0f));
    }
    return 0;
}

// The super weapon goes off where the player is (the origin without one).
int SmartBomb(lua_State*) {
    CPGameData* const data = GetGameData();
    if (data == nullptr || data->ActiveCar.SuperWeaponCount <= 0) {
        return 0;
    }
    const CPPlayer* const player = PlayerVehicle();
    Fire(kSuperWeapon, player != nullptr ? player->GetPosition() : D3DXVECTOR3(), D3DXVECTOR3());
    --data->ActiveCar.SuperWeaponCount;
    if (CPScriptManager* const scripts = GetScriptManager()) {
        scripts->SendCommandByName("gamemenu", "update_game_interface", "");
    }
    return 0;
}

int PlayerShot(lua_State*) {
    return WithService(GetLevel(), [](CPLevel& level) { level.PlayerShotFlag = true; });
}

int SetCurrentWeapon(lua_State* state) {
    const std::string name(ReadCheckedTextArg(state, 2));
    return WithService(VehicleArg(state), [&](CPPlayer& vehicle) { vehicle.SetWeaponModel(vehicle.FindChild(name)); });
}

int SetPrevWeapon(lua_State* state) {
    return WithService(VehicleArg(state), [](CPPlayer& vehicle) { vehicle.SelectPrevWeapon(); });
}

int SetNextWeapon(lua_State* state) {
    return WithService(VehicleArg(state), [](CPPlayer& vehicle) { vehicle.SelectNextWeapon(); });
}

int SetShot(lua_State* state) {
    return WithService(VehicleArg(state), [&](CPPlayer& vehicle) { vehicle.RequestFire(ReadFlagArg(state, 2)); });
}

int SetMineShot(lua_State* state) {
    return WithService(VehicleArg(state),
                       [&](CPPlayer& vehicle) { vehicle.RequestMineDrop(ReadFlagArg(state, 2)); });
}

// One weapon step of the level's own vehicle, aimed at the point.
int SetWeaponPos(lua_State* state) {
    const std::optional<D3DXVECTOR3> aim = ReadCheckedVectorArgs(state, 1, kAnyDistance, "SetWeaponPos");
    CPGameObject* const target = ReadHandleArg<CPGameObject>(state, 4);
    return WithService(aim ? GetLevel() : nullptr,
                       [&](const CPLevel& level) { level.SetWeaponPos(*aim, CPRefPtr<CPGameObject>(target)); });
}

}  // namespace scriptfn
