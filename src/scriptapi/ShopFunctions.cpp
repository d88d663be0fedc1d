// Script functions of the shop: the seven part catalogues of the game data,
// the edited and the active car set-up, the money, and the pick of the best
// preset set-up the money allows.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Budgets.h"
#include "game/progress/PGameData.h"
#include "game/vehicles/VehicleNames.h"
#include "scriptapi/ScriptArgs.h"
#include "scriptapi/ScriptFunctions.h"

namespace {

// With the difficulty flag set, every part up to this mission is offered.
constexpr int32_t kDifficultOfferLimit = 15;
// The presets of one mission.
constexpr int64_t kPresetsPerMission = 3;

// A catalogue and how many numbers its records hold between the price and
// the description key.
struct CatalogueKind {
    PartCatalogue CPGameData::*catalogue;
    size_t valueCount;
};

constexpr CatalogueKind kWeapons{&CPGameData::WeaponCatalogue, 8};
constexpr CatalogueKind kMines{&CPGameData::MineCatalogue, 7};
constexpr CatalogueKind kSuperWeapons{&CPGameData::SuperWeaponCatalogue, 0};
constexpr CatalogueKind kBumpers{&CPGameData::BumperCatalogue, 1};
constexpr CatalogueKind kEquipment{&CPGameData::EquipmentCatalogue, 1};
constexpr CatalogueKind kArmor{&CPGameData::ArmorCatalogue, 1};
constexpr CatalogueKind kEngines{&CPGameData::EngineCatalogue, 5};

// The record of the part named by argument 1, with its keys shown as the
// string table's texts; a missing number reads as 0. Nothing for a part
// the catalogue does not hold.
int PushPartInfo(lua_State* state, const CatalogueKind& kind) {
    const std::optional<std::string> name = ReadStringArg(state, 1);
    CPGameData* const data = GetGameData();
    const PartRecord* const part = name && data != nullptr ? (data->*kind.catalogue).Find(*name) : nullptr;
    if (part == nullptr) {
        return 0;
    }
    PushText(state, data->GetString(part->NameKey));
    PushNumber(state, part->Price);
    for (size_t i = 0; i < kind.valueCount; ++i) {
        PushNumber(state, i < part->Values.size() ? part->Values[i] : 0.0f);
    }
    PushText(state, data->GetString(part->DescriptionKey));
    PushNumber(state, part->Availability);
    return static_cast<int>(kind.valueCount) + 4;
}

// The count, then a table of the parts offered by now, in catalogue order,
// leaving out those the edited set-up carries.
int PushOfferedParts(lua_State* state, const CatalogueKind& kind, const std::vector<std::string>& fitted) {
    const CPGameData* const data = GetGameData();
    const int32_t limit = data->Difficult ? kDifficultOfferLimit : data->CurrentMission;
    std::vector<std::string> names;
    for (const PartRecord& part : (data->*kind.catalogue).GetRecords()) {
        if (part.Availability <= limit && std::find(fitted.begin(), fitted.end(), part.Name) == fitted.end()) {
            names.push_back(part.Name);
        }
    }
    PushNumber(state, static_cast<double>(names.size()));
    return 1 + PushTextTable(state, names);
}

// Lists the offered parts of the kind minus what the set-up's fitted names
// give; nothing without game data.
template <typename Fitted>
int ListParts(lua_State* state, const CatalogueKind& kind, Fitted fitted) {
    const CPGameData* const data = GetGameData();
    return data == nullptr ? 0 : PushOfferedParts(state, kind, fitted(data->EditedCar));
}

int PushCarInfo(lua_State* state, const CarInfo& car) {
    const std::vector<std::string> parts = {car.Weapon1, car.Weapon2, car.Weapon3, car.Equipment1, car.Equipment2,
                                            car.Bumper,  car.Engine,  car.Armor,   car.SuperWeapon};
    const int pushed = PushTexts(state, parts);
    PushNumber(state, car.SuperWeaponCount);
    PushText(state, car.Mine);
    return pushed + 2;
}

std::string PartNameArg(lua_State* state, int index) { return ReadStringArg(state, index).value_or(std::string()); }

// The highest preset of the current mission the budget buys, counting down
// from the mission's last one within the list.
std::optional<size_t> AffordablePreset(const CPGameData& data, float budget) {
    const int64_t last = std::min(kPresetsPerMission * data.CurrentMission - 1,
                                  static_cast<int64_t>(data.CarPresets.size()) - 1);
    for (int64_t i = last; i >= 0; --i) {
        if (data.AutoSetting(data.CarPresets[static_cast<size_t>(i)]) <= budget) {
            return static_cast<size_t>(i);
        }
    }
    return std::nullopt;
}

}  // namespace

namespace scriptfn {

int GetWeaponInfo(lua_State* state) { return PushPartInfo(state, kWeapons); }
int GetMineInfo(lua_State* state) { return PushPartInfo(state, kMines); }
int GetSuperWeaponInfo(lua_State* state) { return PushPartInfo(state, kSuperWeapons); }
int GetBumperInfo(lua_State* state) { return PushPartInfo(state, kBumpers); }
int GetEquipmentInfo(lua_State* state) { return PushPartInfo(state, kEquipment); }
int GetArmorInfo(lua_State* state) { return PushPartInfo(state, kArmor); }
int GetEngineInfo(lua_State* state) { return PushPartInfo(state, kEngines); }

int GetWeaponNames(lua_State* state) {
    return ListParts(state, kWeapons, [](const CarInfo& car) {
        return std::vector<std::string>{car.Weapon1, car.Weapon2, car.Weapon3};
    });
}

int GetMineNames(lua_State* state) {
    return ListParts(state, kMines, [](const CarInfo& car) { return std::vector<std::string>{car.Mine}; });
}

// Nothing more is offered once the set-up carries the most charges.
int GetSuperWeaponNames(lua_State* state) {
    const CPGameData* const data = GetGameData();
    if (data != nullptr && data->EditedCar.SuperWeaponCount >= kMostSuperWeaponCharges) {
        PushNumber(state, 0);
        return 1 + PushTextTable(state, {});
    }
    return ListParts(state, kSuperWeapons, [](const CarInfo&) { return std::vector<std::string>(); });
}

int GetBumperNames(lua_State* state) {
    return ListParts(state, kBumpers, [](const CarInfo& car) { return std::vector<std::string>{car.Bumper}; });
}

int GetEquipmentNames(lua_State* state) {
    return ListParts(state, kEquipment, [](const CarInfo& car) {
        return std::vector<std::string>{car.Equipment1, car.Equipment2};
    });
}

int GetArmorNames(lua_State* state) {
    return ListParts(state, kArmor, [](const CarInfo& car) { return std::vector<std::string>{car.Armor}; });
}

int GetEngineNames(lua_State* state) {
    return ListParts(state, kEngines, [](const CarInfo& car) { return std::vector<std::string>{car.Engine}; });
}

int IsValidGameDataName(lua_State* state) {
    const std::optional<std::string> name = ReadStringArg(state, 1);
    const CPGameData* const data = GetGameData();
    if (!name || data == nullptr) {
        return 0;
    }
    const CatalogueKind kinds[] = {kWeapons, kMines, kSuperWeapons, kBumpers, kEquipment, kArmor, kEngines};
    return PushFlag(state, std::any_of(std::begin(kinds), std::end(kinds), [&](const CatalogueKind& kind) {
                        return (data->*kind.catalogue).Find(*name) != nullptr;
                    }));
}

int GetCarInfo(lua_State* state) {
    const CPGameData* const data = GetGameData();
    return data == nullptr ? 0 : PushCarInfo(state, data->EditedCar);
}

int GetRealCarInfo(lua_State* state) {
    const CPGameData* const data = GetGameData();
    return data == nullptr ? 0 : PushCarInfo(state, data->ActiveCar);
}

int SetCarInfo(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) {
        data.EditedCar = CarInfo{PartNameArg(state, 1),    PartNameArg(state, 2), PartNameArg(state, 3),
                                 PartNameArg(state, 4),    PartNameArg(state, 5), PartNameArg(state, 6),
                                 PartNameArg(state, 7),    PartNameArg(state, 8), PartNameArg(state, 9),
                                 ReadIntegerArg(state, 10), PartNameArg(state, 11)};
    });
}

int CommitCarSettings(lua_State*) {
    return WithService(GetGameData(), [](CPGameData& data) { data.ActiveCar = data.EditedCar; });
}

// The parts fitted now are taken in trade.
int AutoSetting(lua_State*) {
    return WithService(GetGameData(), [](CPGameData& data) {
        const float budget = data.Money + data.AutoSetting(data.EditedCar);
        if (const std::optional<size_t> preset = AffordablePreset(data, budget)) {
            data.EditedCar = data.CarPresets[*preset];
            data.SendMoneyChanged(budget - data.AutoSetting(data.EditedCar));
        }
    });
}

int SetMoney(lua_State* state) {
    return WithService(GetGameData(), [&](CPGameData& data) { data.SendMoneyChanged(ReadFloatArg(state, 1)); });
}

int GetMoney(lua_State* state) {
    return PushFromService(state, GetGameData(), [](const CPGameData& data) { return data.Money; });
}

int GetActiveCar(lua_State* state) {
    const CPGameData* const data = GetGameData();
    if (data == nullptr) {
        return 0;
    }
    PushText(state, vehicle_names::ModelToScript(data->PlayerName));
    return 1;
}

}  // namespace scriptfn
