// Script functions on the level's vehicles: driving, nitro and abilities,
// what the scripts ask of the player, impulses, damage and death. "Player"
// is the level's player vehicle; without it, or without the vehicle handed
// in, a function changes nothing and returns nothing unless it says so.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/progress/PGameData.h"
#include "game/puzzle/PCamera.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/PCar.h"
#include "game/vehicles/PPlayer.h"
#include "game/vehicles/VehicleNames.h"
#include "platform/physics/RigidBody.h"
#include "scene/PPhysicData.h"
#include "scene/PhysicsConversions.h"
#include "scriptapi/LevelVehicles.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr float kMaxNitro = 100.0f;
constexpr float kTimeBonus = 4.0f;
constexpr int32_t kPlayerTypeSet = 10;
constexpr int32_t kPlayerTypeClear = 9;
// The impulse that stops a car: this many times its velocity, backwards.
constexpr float kStopFactor = -4.0f;
// The push-back zone's impulse against a vehicle's motion.
constexpr float kPushBack = 6.0f * 12.0f;
// The vehicles at the head of the list that the side counts look at.
constexpr size_t kCountedVehicles = 5;
// A throw lifts behind the centre, harder for the light car.
constexpr const char* kLightCarModel = "dorvik_40_";
constexpr float kLightThrow = 31.25f;
constexpr float kThrow = 62.5f;
// A driver's throttle, from full reverse to full ahead.
constexpr NumberRange kThrottles{-1.0, 1.0};

CPPlayer* VehicleArg(lua_State* state) { return ReadHandleArg<CPPlayer>(state, 1); }

// The player's car, when the player has one.
CPCar* PlayerCar() {
    const CPPlayer* const player = PlayerVehicle();
    return player != nullptr ? player->GetCar() : nullptr;
}

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
    D3DXVECTOR3 out;
    plat::gfxx::D3DXVec3Normalize(&out, &v);
    return out;
}

D3DXVECTOR3 CarVelocity(const CPPlayer& vehicle) {
    const plat::gfxx::D3DXVECTOR4 v = vehicle.GetCarVelocity();
    return {v.x, v.y, v.z};
}

// Only a vehicle with its car body takes impulses.
void PushVehicle(CPPlayer& vehicle, const D3DXVECTOR3& point, const D3DXVECTOR3& impulse) {
    if (vehicle.GetCar() != nullptr) {
        vehicle.ApplyImpulse(point, impulse);
    }
}

// Within a quarter turn of the camera's viewing direction; a car at rest
// counts as moving forward.
bool MovesWithCamera(const CPPlayer& player, const CPCamera& camera) {
    const D3DXVECTOR3 lookAt = camera.FixedView ? camera.FixedTarget : camera.Centre;
    const D3DXVECTOR3 eye = camera.View ? camera.View->GetEye() : D3DXVECTOR3();
    const D3DXVECTOR3 view = Normalized(lookAt - eye);
    const D3DXVECTOR3 motion = Normalized(CarVelocity(player));
    const float angle = std::acos(std::clamp(plat::gfxx::D3DXVec3Dot(&view, &motion), -1.0f, 1.0f));
    return angle + plat::gfxx::D3DX_PI / 2.0f <= plat::gfxx::D3DX_PI;
}

// 1 when a vehicle of the side at the head of the list is not destroyed.
int PushSideLeft(lua_State* state, int32_t faction) {
    const CPLevel* const level = GetLevel();
    bool left = false;
    if (level != nullptr) {
        for (const CPPlayer* const vehicle : ListedVehicles(*level, kCountedVehicles)) {
            left = left || ((vehicle->GetFactionBits() & faction) != 0 && !vehicle->IsDestroyed());
        }
    }
    return PushNumber(state, left ? 1.0 : 0.0);
}

// A vehicle of the Duskvane side inside the zone is pushed against its
// motion; one at rest takes a zero impulse.
void PushBackInZone(CPPlayer& vehicle, float x, float y, float radius) {
    if ((vehicle.GetFactionBits() & vehicle_names::kDuskvane) == 0) {
        return;
    }
    const float dx = x - vehicle.GetPosition().x;
    const float dy = y - vehicle.GetPosition().y;
    if (dx * dx + dy * dy > radius * radius) {
        return;
    }
    D3DXVECTOR3 motion = CarVelocity(vehicle);
    const float lengthSquared = plat::gfxx::D3DXVec3LengthSq(&motion);
    const float length = std::sqrt(lengthSquared);
    motion = lengthSquared < 1e-6f || length == 0.0f ? D3DXVECTOR3() : motion / length;
    PushVehicle(vehicle, vehicle.GetPosition(), -motion * kPushBack);
}

// The named vehicle's destruction: the first of the list with the model
// name decides, else the player when it has that model.
bool IsNamedVehicleDestroyed(const CPLevel& level, const std::string& scriptName) {
    const std::string model = vehicle_names::ScriptToModel(scriptName);
    for (const CPPlayer* const vehicle : ListedVehicles(level, level.Opponents.size())) {
        if (vehicle->GetModelName() == model) {
            return vehicle->IsDestroyed();
        }
    }
    const CPPlayer* const player = PlayerVehicle();
    return player != nullptr && player->GetModelName() == model && player->IsDestroyed();
}

}  // namespace

namespace scriptfn {

int SetCarParams(lua_State* state) {
    const std::optional<float> throttle = ReadCheckedFloatArg(state, 2, kThrottles, "SetCarParams");
    const std::optional<float> steering = ReadCheckedFloatArg(state, 3, kAnyAmount, "SetCarParams");
    return WithService(throttle && steering ? VehicleArg(state) : nullptr,
                       [&](CPPlayer& vehicle) { vehicle.SetDriveInput(*throttle, *steering); });
}

int SetBrake(lua_State* state) {
    return WithService(VehicleArg(state), [&](CPPlayer& vehicle) { vehicle.SetBrake(ReadFlagArg(state, 2)); });
}

int Spawn(lua_State* state) {
    return WithService(VehicleArg(state), [](CPPlayer& vehicle) { vehicle.Spawn(true); });
}

// Nothing while the level is stopped.
int SetEngineMoment(lua_State* state) {
    const CPLevel* const level = GetLevel();
    CPCar* const car = PlayerCar();
    const std::optional<float> moment = ReadCheckedFloatArg(state, 1, kAnyAmount, "SetEngineMoment");
    if (car != nullptr && !level->Stopped && moment) {
        car->SetEngineMoment(*moment);
    }
    return 0;
}

// Only the top is bounded: a negative amount can take the reserve below 0.
int AddNitro(lua_State* state) {
    const std::optional<float> amount = ReadCheckedFloatArg(state, 1, kAnyAmount, "AddNitro");
    return WithService(amount ? PlayerCar() : nullptr, [&](CPCar& car) {
        car.SetNitroReserve(std::min(kMaxNitro, *amount + car.GetNitroReserve()));
    });
}

int GetNitro(lua_State* state) {
    return PushFromService(state, PlayerCar(), [](const CPCar& car) { return car.GetNitroReserve(); });
}

int IsNitro(lua_State* state) {
    const CPCar* const car = PlayerCar();
    return car == nullptr ? 0 : PushFlag(state, car->GetNitroReserve() > 0.0f && car->GetNitroRequest() > 0.0f);
}

int GetPlayerSpeed(lua_State* state) {
    const CPLevel* const level = GetLevel();
    return PushNumber(state, level != nullptr ? level->PlayerSpeed : 0.0f);
}

int GetPlayerSlide(lua_State* state) { return PushNumber(state, 1.0); }

int SetAbilitiesCount(lua_State* state) {
    const std::optional<float> count = ReadCheckedFloatArg(state, 1, kAnyWhole, "SetAbilitiesCount");
    return WithService(count ? PlayerVehicle() : nullptr,
                       [&](CPPlayer& player) { player.SetAbilityCount(TruncateToInt32(*count)); });
}

int ActivateAbilities(lua_State* state) {
    const CPPlayer* const player = PlayerVehicle();
    const CPGameData* const data = GetGameData();
    if (player == nullptr || data == nullptr) {
        return 0;
    }
    PushNumber(state, player->GetAbilityCount());
    return 1 + PushNumber(state, data->MaxAbilityCount);
}

int SetPlayerType(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) {
        data.PlayerType = ReadFlagArg(state, 1) ? kPlayerTypeSet : kPlayerTypeClear;
    });
}

int SetTimeBonus(lua_State* state) {
    return WithService(VehicleArg(state), [](CPPlayer& vehicle) { vehicle.SetTimeBonus(kTimeBonus); });
}

int GetPlayerDirection(lua_State* state) {
    const CPPlayer* const player = PlayerVehicle();
    return player == nullptr ? 0 : PushVector(state, player->GetForwardDirection());
}

int IsPlayerMoveForward(lua_State* state) {
    const CPPlayer* const player = PlayerVehicle();
    const CPRefPtr<CPCamera> camera = player != nullptr ? GetLevel()->GetCamera() : nullptr;
    return camera ? PushFlag(state, MovesWithCamera(*player, *camera)) : 0;
}

int IsPlayerMovingBackwards(lua_State* state) {
    const CPLevel* const level = GetLevel();
    return level == nullptr ? 0 : PushFlag(state, level->IsPlayerMovingBackwards());
}

// With no argument, the player's; an object handed in that is not one
// weighs 0.
int GetPlayerMass(lua_State* state) {
    if (lua_gettop(state) > 0) {
        return PushNumber(state, MassOf(ReadHandleArg<CPGameObject>(state, 1)));
    }
    const CPPlayer* const player = PlayerVehicle();
    return player == nullptr ? 0 : PushNumber(state, MassOf(player));
}

int GetPlayerDamage(lua_State* state) {
    return PushFromService(state, PlayerVehicle(), [](const CPPlayer& player) { return player.GetDamage(); });
}

// A script name goes through the vehicle name table; a model name passes
// unchanged, so both name the same vehicle.
int IsPlayerDead(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    if (lua_gettop(state) == 0) {
        const CPPlayer* const player = PlayerVehicle();
        return player == nullptr ? 0 : PushFlag(state, player->IsDestroyed());
    }
    const std::optional<std::string> name = ReadStringArg(state, 1);
    return PushFlag(state, IsNamedVehicleDestroyed(*level, name.value_or(std::string())));
}

int IsInGloom(lua_State* state) {
    const CPPlayer* const vehicle = VehicleArg(state);
    return PushFlag(state, vehicle != nullptr && vehicle->IsInGloom());
}

int IsDamageMsg(lua_State* state) {
    const CPLevel* const level = GetLevel();
    const CPPlayer* const own = OwnVehicle();
    return PushFlag(state, level != nullptr && (level->DamageMessage || (own != nullptr && own->HasDamageMessage())));
}

int IsDarkLeft(lua_State* state) { return PushSideLeft(state, vehicle_names::kDuskvane); }

int IsLightLeft(lua_State* state) { return PushSideLeft(state, vehicle_names::kSunvane); }

// Four or more arguments: a point, then the impulse; else the impulse at the
// player's position.
int PlayerApplyImpulse(lua_State* state) {
    CPPlayer* const player = PlayerVehicle();
    if (player == nullptr) {
        return 0;
    }
    const bool withPoint = lua_gettop(state) >= 4;
    const std::optional<D3DXVECTOR3> point =
        withPoint ? ReadCheckedVectorArgs(state, 1, kAnyDistance, "PlayerApplyImpulse") : player->GetPosition();
    const std::optional<D3DXVECTOR3> impulse =
        point ? ReadCheckedVectorArgs(state, withPoint ? 4 : 1, kAnyAmount, "PlayerApplyImpulse") : std::nullopt;
    if (impulse) {
        PushVehicle(*player, *point, *impulse);
    }
    return 0;
}

int ApplyImpulse(lua_State* state) {
    const std::optional<D3DXVECTOR3> impulse = ReadCheckedVectorArgs(state, 2, kAnyAmount, "ApplyImpulse");
    return WithService(impulse ? VehicleArg(state) : nullptr,
                       [&](CPPlayer& vehicle) { PushVehicle(vehicle, vehicle.GetPosition(), *impulse); });
}

// Straight onto the object's own rigid body, car or not.
int Jump(lua_State* state) {
    const CPGameObject* const object = ReadHandleArg<CPGameObject>(state, 1);
    const CPPhysicData* const data = object != nullptr ? object->GetPhysicData().Get() : nullptr;
    const std::optional<D3DXVECTOR3> impulse = ReadCheckedVectorArgs(state, 2, kAnyAmount, "Jump");
    if (data != nullptr && data->GetRigidBody() != nullptr && impulse) {
        data->GetRigidBody()->ApplyImpulse(ToKit(*impulse), ToKit(object->GetPosition()));
    }
    return 0;
}

int StopPlayerCar(lua_State*) {
    return WithService(PlayerVehicle(), [](CPPlayer& player) {
        PushVehicle(player, player.GetPosition(), CarVelocity(player) * kStopFactor);
    });
}

// A lift behind the centre tips a Sunvane vehicle forward over.
int ThrowPlayer(lua_State* state) {
    CPPlayer* const vehicle = VehicleArg(state);
    if (vehicle == nullptr || (vehicle->GetFactionBits() & vehicle_names::kSunvane) == 0) {
        return 0;
    }
    const D3DXVECTOR3 forward = vehicle->GetForwardDirection();
    const float mass = MassOf(vehicle);
    const bool light = vehicle->GetModelName() == kLightCarModel;
    const D3DXVECTOR3 point = vehicle->GetPosition() - forward * (light ? 2.0f : 1.0f);
    PushVehicle(*vehicle, point, D3DXVECTOR3(0.0f, 0.0f, (light ? kLightThrow : kThrow) * mass));
    return 0;
}

// The player and the vehicles at the head of the list; argument 3 is not
// used.
int CheckIntersection(lua_State* state) {
    CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const std::optional<float> x = ReadCheckedFloatArg(state, 1, kAnyDistance, "CheckIntersection");
    const std::optional<float> y = ReadCheckedFloatArg(state, 2, kAnyDistance, "CheckIntersection");
    const std::optional<float> radius = ReadCheckedFloatArg(state, 4, kAnyDistance, "CheckIntersection");
    if (!x || !y || !radius) {
        return 0;
    }
    if (CPPlayer* const player = PlayerVehicle()) {
        PushBackInZone(*player, *x, *y, *radius);
    }
    for (CPPlayer* const vehicle : ListedVehicles(*level, kCountedVehicles)) {
        PushBackInZone(*vehicle, *x, *y, *radius);
    }
    return 0;
}

// True while the vehicle lives, and for no vehicle at all; a refused
// damage leaves it as it was.
int DamagePlayer(lua_State* state) {
    CPPlayer* const vehicle = VehicleArg(state);
    const std::optional<float> damage = ReadCheckedFloatArg(state, 2, kAnyAmount, "DamagePlayer");
    if (vehicle == nullptr) {
        return PushFlag(state, true);
    }
    return PushFlag(state, damage ? vehicle->DamageVehicle(*damage) : !vehicle->IsDeathReported());
}

int KillPlayer(lua_State* state) {
    return WithService(VehicleArg(state), [](CPPlayer& vehicle) { vehicle.KillVehicle(); });
}

}  // namespace scriptfn
