#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"

// The records the game data keeps. Plain values: copying one copies all.

// A bonus object placed in the level.
struct BonusEntry {
    CPRefPtr<CPGameObject> Object;
    int32_t Value = 0;
};

// One best time. The default record sorts after every real time.
struct ScoreRecord {
    std::string Name;
    int32_t Minutes = 999;
    int32_t Seconds = 0;
    int32_t Hundredths = 0;
};

// A car set-up; names of parts, "" for none.
struct CarInfo {
    std::string Weapon1;
    std::string Weapon2;
    std::string Weapon3;
    std::string Equipment1;
    std::string Equipment2;
    std::string Bumper;
    std::string Engine;
    std::string Armor;
    std::string SuperWeapon;
    int32_t SuperWeaponCount = 0;
    std::string Mine;

    friend bool operator==(const CarInfo&, const CarInfo&) = default;
};

// The timing of the current race; RoundTimes[round - 1] in seconds.
struct RoundRecord {
    static constexpr size_t kRoundCount = 20;

    int32_t CurrentRound = 1;
    std::vector<float> RoundTimes = std::vector<float>(kRoundCount, 0.0f);
};

// The best result of a level; (0.0, 0) when there is none yet.
struct LevelRecord {
    float BestTime = 0.0f;
    int32_t BestMoves = 0;
};

// One name of a weighted list, covering the range From to To of its list.
struct WeightedName {
    std::string Name;
    int32_t From = 0;
    int32_t To = 0;

    friend bool operator==(const WeightedName&, const WeightedName&) = default;
};

// The first entry whose range holds the roll, or null.
inline const WeightedName* EntryOfRoll(const std::vector<WeightedName>& entries, int32_t roll) {
    for (const WeightedName& entry : entries) {
        if (entry.From <= roll && roll < entry.To) {
            return &entry;
        }
    }
    return nullptr;
}

struct CheckPointRecord {
    float Value = 0.0f;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    int32_t Param3 = 0;
    std::vector<WeightedName> Types;
    int32_t Param4 = 0;
    std::vector<WeightedName> SecondTypes;
};

struct SourceRecord {
    plat::gfxx::D3DXVECTOR3 Position;
    bool Enabled = false;
    float Value = 0.0f;
    std::vector<WeightedName> Types;
};

// The level's named points, by name (the level's Sources).
using SourcePointMap = std::map<std::string, plat::gfxx::D3DXVECTOR3>;
