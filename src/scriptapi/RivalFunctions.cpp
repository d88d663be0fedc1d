// Script functions on the other vehicles of the level: the radar picture,
// the nearest member of a faction, a rival's damage, and a driven vehicle's
// speed, direction, nitro and abilities.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/PCar.h"
#include "game/vehicles/PPlayer.h"
#include "game/vehicles/VehicleNames.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXVECTOR2;
using plat::gfxx::D3DXVECTOR3;

namespace {

// The radar's area in the top-right corner, in pixels from the screen's
// right edge and top.
constexpr float kRadarCentreFromRight = 109.0f;
constexpr float kRadarLeftFromRight = 205.0f;
constexpr float kRadarCentreY = 100.0f;
constexpr float kRadarBottom = 200.0f;
// Where an entry off the radar goes, right of the screen.
constexpr float kOffRadarFromRight = 50.0f;
constexpr float kRadarMinimumSize = 3000.0f;
constexpr float kRadarScale = 100.0f;
constexpr float kRadarZoom = 5.0f;
constexpr float kHalfPi = plat::gfxx::D3DX_PI / 2.0f;

// A candidate farther than this is never the nearest.
constexpr float kSearchLimit = 10000.0f;
constexpr size_t kSearchedVehicles = 5;
constexpr size_t kExtendedSearchedVehicles = 20;
// The first vehicle of the list is "far" beyond this.
constexpr float kEnemyDistance = 100.0f;

float DistanceBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d = a - b;
    return plat::gfxx::D3DXVec3Length(&d);
}

// Whether the player's faction owns the model.
bool IsAlly(int32_t playerFaction, const std::string& model) {
    const int32_t modelFaction = vehicle_names::FactionOfModel(model);
    return ((playerFaction & vehicle_names::kSunvane) != 0 && modelFaction == vehicle_names::kSunvane) ||
           ((playerFaction & vehicle_names::kDuskvane) != 0 && modelFaction == vehicle_names::kDuskvane);
}

struct RadarPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A ground position on the radar round the player, turned with the camera.
RadarPoint ToRadar(const D3DXVECTOR2& ground, const D3DXVECTOR3& player, float scale, float heading) {
    const D3DXVECTOR3 offset(ground.x - player.x, -(ground.y - player.y), 0.0f);
    plat::gfxx::D3DXMATRIX turn;
    plat::gfxx::D3DXMatrixRotationZ(&turn, heading - kHalfPi);
    D3DXVECTOR3 turned;
    plat::gfxx::D3DXVec3TransformCoord(&turned, &offset, &turn);
    const auto width = static_cast<float>(g_Settings.screenWidth);
    RadarPoint point;
    point.x = (width - kRadarCentreFromRight) + turned.x * scale * kRadarScale * kRadarZoom;
    point.y = turned.y * scale * kRadarScale * kRadarZoom + kRadarCentreY;
    if (point.x < width - kRadarLeftFromRight || point.y > kRadarBottom) {
        point.x = width + kOffRadarFromRight;
    }
    return point;
}

struct Nearest {
    CPPlayer* vehicle = nullptr;
    float distance = kSearchLimit;
};

// The nearest qualifying vehicle of the first `count` of the list (a later
// one wins a tie), then the player when it has the faction bit and is
// strictly nearer.
template <typename Qualifies>
Nearest FindNearest(const CPLevel& level, const D3DXVECTOR3& point, size_t count, int32_t playerBit,
                    Qualifies qualifies) {
    Nearest nearest;
    const size_t end = std::min(count, level.Opponents.size());
    for (size_t i = 0; i < end; ++i) {
        auto* const vehicle = dynamic_cast<CPPlayer*>(level.Opponents[i].Get());
        if (vehicle == nullptr || !qualifies(*vehicle)) {
            continue;
        }
        const float distance = DistanceBetween(point, vehicle->GetPosition());
        if (distance <= nearest.distance) {
            nearest = {vehicle, distance};
        }
    }
    CPPlayer* const player = level.PlayerVehicle.Get();
    if (player != nullptr && (player->GetFactionBits() & playerBit) != 0) {
        const float distance = DistanceBetween(point, player->GetPosition());
        if (distance < nearest.distance) {
            nearest = {player, distance};
        }
    }
    return nearest;
}

int PushNearest(lua_State* state, const Nearest& nearest) {
    if (nearest.vehicle == nullptr) {
        return 0;
    }
    PushVector(state, nearest.vehicle->GetPosition());
    PushHandle(state, CPScriptHandles::HandleOf(nearest.vehicle));
    return 4 + PushNumber(state, nearest.distance);
}

CPPlayer* ReadVehicle(lua_State* state) { return ReadHandleArg<CPPlayer>(state, 1); }

}  // namespace

namespace scriptfn {

// The vehicle position map round the player: count 3 n, then a table of
// screen x, screen y and ally flag per entry.
int GetAIPositions(lua_State* state) {
    const CPLevel* const level = GetLevel();
    const CPPlayer* const player = level != nullptr ? level->PlayerVehicle.Get() : nullptr;
    const CPRefPtr<CPCamera> camera = level != nullptr ? level->GetCamera() : nullptr;
    if (player == nullptr || !camera) {
        return 0;
    }
    const CPGameData* const data = GetGameData();
    const std::unordered_map<std::string, D3DXVECTOR2> entries =
        data != nullptr ? data->ModelValues : std::unordered_map<std::string, D3DXVECTOR2>();
    const float scale = 1.0f / std::max(level->LevelSizeX, kRadarMinimumSize);
    PushNumber(state, 3.0 * static_cast<double>(entries.size()));
    lua_newtable(state);
    int32_t key = 1;
    for (const auto& [model, ground] : entries) {
        const RadarPoint point = ToRadar(ground, player->GetPosition(), scale, camera->ZAngle);
        SetTableNumber(state, key, point.x);
        SetTableNumber(state, key + 1, point.y);
        SetTableFlag(state, key + 2, IsAlly(player->GetFactionBits(), model));
        key += 3;
    }
    return 2;
}

// The damage of the first vehicle of the list with the named model.
int GetAIDamage(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const std::optional<std::string> name = ReadStringArg(state, 1);
    if (!name) {
        return PushNumber(state, 0.0);
    }
    const std::string model = vehicle_names::ScriptToModel(*name);
    for (const CPRefPtr<CPGameObject>& entry : level->Opponents) {
        const auto* const vehicle = dynamic_cast<const CPPlayer*>(entry.Get());
        if (vehicle != nullptr && vehicle->GetModelName() == model) {
            return PushNumber(state, vehicle->GetDamage());
        }
    }
    return PushNumber(state, 0.0);
}

int GetNearestSunvanePlayer(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const bool extended = ReadFlagArg(state, 4);
    const auto qualifies = [extended](const CPPlayer& vehicle) {
        const int32_t bits = vehicle.GetFactionBits();
        return ((bits & vehicle_names::kSunvane) != 0 && !vehicle.IsDestroyed()) ||
               (extended && (bits & vehicle_names::kExtended) != 0);
    };
    return PushNearest(state, FindNearest(*level, ReadVectorArgs(state, 1),
                                          extended ? kExtendedSearchedVehicles : kSearchedVehicles,
                                          vehicle_names::kSunvane, qualifies));
}

int GetNearestDuskvanePlayer(lua_State* state) {
    const CPLevel* const level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const auto qualifies = [](const CPPlayer& vehicle) {
        return (vehicle.GetFactionBits() & vehicle_names::kDuskvane) != 0;
    };
    return PushNearest(state, FindNearest(*level, ReadVectorArgs(state, 1), kSearchedVehicles, vehicle_names::kDuskvane,
                                          qualifies));
}

// Whether the first vehicle of the list is far from the player.
int IsEnemyDistance(lua_State* state) {
    const CPLevel* const level = GetLevel();
    const CPPlayer* const player = level != nullptr ? level->PlayerVehicle.Get() : nullptr;
    const CPGameObject* const first =
        player != nullptr && !level->Opponents.empty() ? level->Opponents.front().Get() : nullptr;
    return PushFlag(state, first != nullptr &&
                               DistanceBetween(first->GetPosition(), player->GetPosition()) > kEnemyDistance);
}

int ActivateAbilitiesAI(lua_State* state) {
    const CPPlayer* const vehicle = ReadVehicle(state);
    return vehicle == nullptr ? 0 : PushNumber(state, vehicle->GetAbilityCount());
}

int SetAbilitiesCountAI(lua_State* state) {
    const std::optional<float> count = ReadCheckedFloatArg(state, 2, kAnyWhole, "SetAbilitiesCountAI");
    return WithService(count ? ReadVehicle(state) : nullptr,
                       [&](CPPlayer& vehicle) { vehicle.SetAbilityCount(TruncateToInt32(*count)); });
}

int GetPlayerSpeedAI(lua_State* state) {
    const CPPlayer* const vehicle = ReadVehicle(state);
    const CPCar* const car = vehicle != nullptr ? vehicle->GetCar() : nullptr;
    return car == nullptr ? 0 : PushNumber(state, car->GetSpeed());
}

int GetPlayerDirectionAI(lua_State* state) {
    const CPPlayer* const vehicle = ReadVehicle(state);
    return vehicle == nullptr ? 0 : PushVector(state, vehicle->GetForwardDirection());
}

// With the vehicle alone the nitro goes off; with more the throttle is cut.
int PlayerNitroAI(lua_State* state) {
    const bool cut = lua_gettop(state) >= 2;
    return WithService(ReadVehicle(state), [cut](CPPlayer& vehicle) {
        if (cut) {
            vehicle.SetThrottleCut();
        } else {
            vehicle.SetNitro(0.0f);
        }
    });
}

}  // namespace scriptfn
