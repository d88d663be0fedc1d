// Script functions with which the scripts place enemies round the player:
// an enemy type and spawn point from the mission's sources and checkpoints,
// a free position for a new enemy, and whether a source lies in the spawn
// ring. The scripts make the enemies themselves.
#include <string>
#include <vector>

#include "game/progress/GameDataRecords.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/PPlayer.h"
#include "platform/Random.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

using plat::gfxx::D3DXVECTOR2;
using plat::gfxx::D3DXVECTOR3;

namespace {

// A source spawns when strictly between these distances from the player.
constexpr float kRingInner = 25.0f;
constexpr float kRingOuter = 40.0f;
constexpr int32_t kPercent = 100;

// The size of the square round a given point.
constexpr float kGivenSearchSize = 2.0f;
// The size of the search round the player, which scripts cannot set: the
// square's border lies 30 units out, inside the spawn ring.
constexpr float kSearchSize = 60.0f;
static_assert(static_cast<int32_t>(kSearchSize / 4.0f) >= 1, "the search ahead needs a size of 4 or more");
// Enemies stay this far inside the level's bounds.
constexpr float kBoundsMargin = 20.0f;
// The level's other extent is fixed.
constexpr float kFixedLevelSize = 3000.0f;
// A player faster than this is moving: most new enemies go ahead of it.
constexpr float kMovingSpeed = 2.0f;
constexpr int32_t kAheadOdds = 5;
constexpr int kAttempts = 2;

// The level's player vehicle; null without a level or a player.
const CPPlayer* PlayerOfLevel() {
    const CPLevel* const level = GetLevel();
    return level != nullptr ? level->PlayerVehicle.Get() : nullptr;
}

bool InSpawnRing(const D3DXVECTOR3& point, const D3DXVECTOR3& player) {
    const D3DXVECTOR3 offset = point - player;
    const float distance = plat::gfxx::D3DXVec3Length(&offset);
    return kRingInner < distance && distance < kRingOuter;
}

// The sources of the group on that side within the spawn ring, in order.
std::vector<const SourceRecord*> SourcesInRing(const CPGameData& data, const std::string& group, bool side,
                                               const D3DXVECTOR3& player) {
    std::vector<const SourceRecord*> found;
    const auto sources = data.MissionSources.find(group);
    if (sources == data.MissionSources.end()) {
        return found;
    }
    for (const SourceRecord& source : sources->second) {
        if (source.Enabled == side && InSpawnRing(source.Position, player)) {
            found.push_back(&source);
        }
    }
    return found;
}

std::string NameOfRoll(const std::vector<WeightedName>& entries, int32_t roll) {
    const WeightedName* const entry = EntryOfRoll(entries, roll);
    return entry != nullptr ? entry->Name : std::string();
}

int32_t RollPercent() { return plat::Rand() % kPercent; }

// The checkpoint of a 1-based number, truncated toward zero; null outside
// the list.
const CheckPointRecord* CheckPointOf(const CPGameData& data, double number) {
    const int32_t index = TruncateToInt32(number - 1.0);
    return index >= 0 && static_cast<size_t>(index) < data.CheckPoints.size()
               ? &data.CheckPoints[static_cast<size_t>(index)]
               : nullptr;
}

// An offset of length size / 2 ahead of the player, a little to either side.
D3DXVECTOR2 OffsetAhead(const CPPlayer& player, float size) {
    const int32_t k = plat::Rand() % static_cast<int32_t>(size / 4.0f);
    const D3DXVECTOR3 local(static_cast<float>(k) - size / 8.0f, -size / 2.0f, 0.0f);
    plat::gfxx::D3DXMATRIX rotation;
    plat::gfxx::D3DXMatrixRotationQuaternion(&rotation, &player.GetRotation());
    D3DXVECTOR3 turned;
    plat::gfxx::D3DXVec3TransformCoord(&turned, &local, &rotation);
    D3DXVECTOR3 direction;
    plat::gfxx::D3DXVec3Normalize(&direction, &turned);
    return {direction.x * size / 2.0f, direction.y * size / 2.0f};
}

// An offset on the border of a square of that side round the player.
D3DXVECTOR2 OffsetOnBorder(float size) {
    const float half = size / 2.0f;
    const bool alongX = plat::Rand() % 2 == 1;
    const float along = static_cast<float>(plat::Rand() % static_cast<int32_t>(size)) - half;
    const float across = plat::Rand() % 2 == 1 ? -half : half;
    return alongX ? D3DXVECTOR2(along, across) : D3DXVECTOR2(across, along);
}

D3DXVECTOR2 OffsetFromPlayer(const CPLevel& level, const CPPlayer& player) {
    if (level.PlayerSpeed > kMovingSpeed && plat::Rand() % kAheadOdds > 0) {
        return OffsetAhead(player, kSearchSize);
    }
    return OffsetOnBorder(kSearchSize);
}

}  // namespace

namespace scriptfn {

// The type name, whether a source was found, and the spawn point's x and y:
// a random source of the group named by argument 1 on the side of argument
// 2 within the spawn ring, else the checkpoint of that number at the player.
int GetEnemyType(lua_State* state) {
    const CPPlayer* const player = PlayerOfLevel();
    const CPGameData* const data = GetGameData();
    if (player == nullptr || data == nullptr) {
        return 0;
    }
    const double number = ReadNumberArg(state, 1);
    const std::string group = ReadStringArg(state, 1).value_or(std::string());
    const std::vector<const SourceRecord*> candidates =
        SourcesInRing(*data, group, ReadFlagArg(state, 2), player->GetPosition());
    std::string type;
    bool found = false;
    D3DXVECTOR3 position = player->GetPosition();
    if (!candidates.empty()) {
        const SourceRecord& source = *candidates[static_cast<size_t>(plat::Rand()) % candidates.size()];
        type = NameOfRoll(source.Types, RollPercent());
        found = true;
        position = source.Position;
    } else {
        const CheckPointRecord* const checkPoint = CheckPointOf(*data, number);
        const int32_t roll = RollPercent();
        type = checkPoint != nullptr ? NameOfRoll(checkPoint->Types, roll) : std::string();
    }
    PushText(state, type);
    PushFlag(state, found);
    PushNumber(state, position.x);
    return 3 + PushNumber(state, position.y);
}

int IsEnemySourceNear(lua_State* state) {
    const CPPlayer* const player = PlayerOfLevel();
    const CPGameData* const data = GetGameData();
    if (player == nullptr || data == nullptr) {
        return 0;
    }
    const std::optional<std::string> group = ReadStringArg(state, 2);
    return PushFlag(state, group && !SourcesInRing(*data, *group, ReadFlagArg(state, 1), player->GetPosition()).empty());
}

// Valid, x and y: a point round the player within the level's bounds, in
// two attempts; with argument 3 the point (x + 2, y + 2) of arguments 4 and
// 5 instead.
int GetPositionForEnemy(lua_State* state) {
    const CPLevel* const level = GetLevel();
    const CPPlayer* const player = PlayerOfLevel();
    if (player == nullptr) {
        return 0;
    }
    const bool given = lua_isstring(state, 3) != 0;
    const D3DXVECTOR2 point(ReadFloatArg(state, 4), ReadFloatArg(state, 5));
    const float boundX = level->LevelSizeX * 0.5f - kBoundsMargin;
    const float boundY = kFixedLevelSize * 0.5f - kBoundsMargin;
    D3DXVECTOR2 candidate;
    bool valid = false;
    for (int attempt = 0; attempt < kAttempts && !valid; ++attempt) {
        if (given) {
            candidate = point + D3DXVECTOR2(kGivenSearchSize, kGivenSearchSize);
        } else {
            const D3DXVECTOR3& at = player->GetPosition();
            candidate = D3DXVECTOR2(at.x, at.y) + OffsetFromPlayer(*level, *player);
        }
        valid = -boundX <= candidate.x && candidate.x <= boundX && -boundY <= candidate.y && candidate.y <= boundY;
    }
    PushFlag(state, valid);
    PushNumber(state, candidate.x);
    return 2 + PushNumber(state, candidate.y);
}

// The player's position; 0, 0, 0 without a level.
int GetPlayerPosition(lua_State* state) {
    const CPLevel* const level = GetLevel();
    const CPPlayer* const player = PlayerOfLevel();
    if (level != nullptr && player == nullptr) {
        return 0;
    }
    return PushVector(state, player != nullptr ? player->GetPosition() : D3DXVECTOR3());
}

// No enemy-type table exists: a name finds nothing.
int GetEnemyData(lua_State* state) {
    ReadCheckedTextArg(state, 1);
    return 0;
}

}  // namespace scriptfn
