/*
 * Tests the shop functions a Lua script calls, against a game-data object the tests fill. Each
 * test adds part records to catalogues, sets the edited or active car, the mission or the money,
 * then runs a probe and compares the comma-joined results, where a list reads as its count
 * followed by names in braces. The fixture also runs a "gamemenu" script that records the commands
 * it receives in its global "seen", so Heard() shows what the shop told the menu. The
 * parameterised AutoSettingTest checks which preset AutoSetting buys within a budget, with the
 * fitted part counted towards the price.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/progress/PGameData.h"
#include "script/PScriptManager.h"
#include "support/ScriptRun.h"

namespace {

// Game data whose catalogues the tests fill, and a script "gamemenu" that
// writes down its commands.
class ShopFunctionsTest : public ::testing::Test {
protected:
    ShopFunctionsTest() {
        // The menu script is registered and run once before any probe, so commands sent during a
        // test have a running script to reach.
        scripts.AddScript(menu, {});
        menu->Update();
    }
    ~ShopFunctionsTest() override {
        // The reference is dropped before CollectGarbage so the collection no longer finds the
        // script held.
        menu = nullptr;
        CollectGarbage();
    }

    // Builds a record with no stats and empty text keys; availability 1 offers the part from
    // mission 1 on, as the offer cases show.
    static PartRecord Part(const std::string& name, int32_t price, int32_t availability = 1) {
        return PartRecord{name, price, {}, "", availability, ""};
    }
    std::string Heard() {
        // The script sees queued commands only when it runs, so it is updated before "seen" is
        // read.
        menu->Update();
        return ScriptGlobal(*menu, "seen");
    }

    CPGameData data;
    CPScriptManager scripts;
    // Members start in declaration order, so the game data and script manager exist before this
    // script starts.
    CPRefPtr<CPLuaScript> menu = StartTestScript("gamemenu", kCommandReader);
};

TEST_F(ShopFunctionsTest, FittedWeaponsAreNotOffered) {
    for (const char* name : {"A", "B", "C"}) {
        data.WeaponCatalogue.Add(Part(name, 10));
    }
    // Only B is fitted, in the third weapon slot, so A and C stay offered.
    data.EditedCar.Weapon3 = "B";
    EXPECT_EQ(ProbeResults("GetWeaponNames()"), "2,{A C}");
}

struct ListCase {
    const char* function;
    // Pointers to members let one loop reach a different catalogue and car slot for each case.
    PartCatalogue CPGameData::*catalogue;
    std::string CarInfo::*slot;
};

// Every list leaves out what its slots carry, each slot on its own.
TEST_F(ShopFunctionsTest, EachListLeavesOutItsOwnSlots) {
    const ListCase cases[] = {
        {"GetWeaponNames", &CPGameData::WeaponCatalogue, &CarInfo::Weapon1},
        {"GetWeaponNames", &CPGameData::WeaponCatalogue, &CarInfo::Weapon2},
        {"GetMineNames", &CPGameData::MineCatalogue, &CarInfo::Mine},
        {"GetBumperNames", &CPGameData::BumperCatalogue, &CarInfo::Bumper},
        {"GetEquipmentNames", &CPGameData::EquipmentCatalogue, &CarInfo::Equipment1},
        {"GetEquipmentNames", &CPGameData::EquipmentCatalogue, &CarInfo::Equipment2},
        {"GetArmorNames", &CPGameData::ArmorCatalogue, &CarInfo::Armor},
        {"GetEngineNames", &CPGameData::EngineCatalogue, &CarInfo::Engine},
        {"GetSuperWeaponNames", &CPGameData::SuperWeaponCatalogue, &CarInfo::SuperWeapon},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.function);
        // The catalogue and the edited car are reset on each pass, so a slot set in an earlier
        // case cannot hide "b" from a later one.
        data.*c.catalogue = PartCatalogue();
        (data.*c.catalogue).Add(Part("a", 1));
        (data.*c.catalogue).Add(Part("b", 1));
        data.EditedCar = CarInfo();
        data.EditedCar.*c.slot = "b";
        // The super-weapon list still offers its fitted weapon, so both names are expected there
        // and only "a" everywhere else.
        const bool isSuper = c.slot == &CarInfo::SuperWeapon;
        EXPECT_EQ(ProbeResults(std::string(c.function) + "()"), isSuper ? "2,{a b}" : "1,{a}");
    }
}

struct OfferCase {
    int32_t mission;
    bool difficult;
    const char* offered;
};

TEST_F(ShopFunctionsTest, PartsAreOfferedFromTheirMissionOnOrUpTo15WhenDifficult) {
    for (const int32_t availability : {1, 2, 15, 16}) {
        data.ArmorCatalogue.Add(Part("m" + std::to_string(availability), 1, availability));
    }
    // Normal mode offers parts up to the current mission: mission 1 gives m1, mission 2 adds m2,
    // mission 20 gives all four and mission 0 none. Difficult mode gives every part up to 15 at
    // both mission 1 and mission 20, so m16 is left out.
    const OfferCase cases[] = {
        {1, false, "1,{m1}"},          {2, false, "2,{m1 m2}"},          {1, true, "3,{m1 m2 m15}"},
        {20, true, "3,{m1 m2 m15}"},   {20, false, "4,{m1 m2 m15 m16}"}, {0, false, "0,{}"},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.mission) + (c.difficult ? " difficult" : ""));
        data.CurrentMission = c.mission;
        data.Difficult = c.difficult;
        EXPECT_EQ(ProbeResults("GetArmorNames()"), c.offered);
    }
}

TEST_F(ShopFunctionsTest, SuperWeaponsAreOfferedOnlyBelowThreeCharges) {
    data.SuperWeaponCatalogue.Add(Part("nuke", 1000));
    data.EditedCar.SuperWeapon = "nuke";
    // Two charges is below the limit of three, so the fitted nuke is still offered; at three it
    // drops out.
    data.EditedCar.SuperWeaponCount = 2;
    EXPECT_EQ(ProbeResults("GetSuperWeaponNames()"), "1,{nuke}");
    data.EditedCar.SuperWeaponCount = 3;
    EXPECT_EQ(ProbeResults("GetSuperWeaponNames()"), "0,{}");
}

struct InfoCase {
    const char* function;
    PartCatalogue CPGameData::*catalogue;
    const char* results;
};

// Keys become the string table's texts; a key it lacks is entered empty;
// numbers the record lacks read as 0.
TEST_F(ShopFunctionsTest, InfoGivesTheRecordWithItsTexts) {
    data.Strings["gun_name"] = "Gun";
    data.Strings["gun_text"] = "Fires";
    // The kinds differ in how many stats follow the name and price: weapons give eight of the
    // nine, mines seven, engines five, bumpers, equipment and armor one, super weapons none; the
    // text and the availability come last.
    const InfoCase cases[] = {
        {"GetWeaponInfo", &CPGameData::WeaponCatalogue, "Gun,100,1,2,3,4,5,6,7,8,Fires,3"},
        {"GetMineInfo", &CPGameData::MineCatalogue, "Gun,100,1,2,3,4,5,6,7,Fires,3"},
        {"GetSuperWeaponInfo", &CPGameData::SuperWeaponCatalogue, "Gun,100,Fires,3"},
        {"GetBumperInfo", &CPGameData::BumperCatalogue, "Gun,100,1,Fires,3"},
        {"GetEquipmentInfo", &CPGameData::EquipmentCatalogue, "Gun,100,1,Fires,3"},
        {"GetArmorInfo", &CPGameData::ArmorCatalogue, "Gun,100,1,Fires,3"},
        {"GetEngineInfo", &CPGameData::EngineCatalogue, "Gun,100,1,2,3,4,5,Fires,3"},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.function);
        (data.*c.catalogue).Add(PartRecord{"gun", 100, {1, 2, 3, 4, 5, 6, 7, 8, 9}, "gun_text", 3, "gun_name"});
        (data.*c.catalogue).Add(PartRecord{"short", 5, {}, "", 1, "short_name"});
        EXPECT_EQ(ProbeResults(std::string(c.function) + "('gun')"), c.results);
        // An unknown name returns no values, so the joined result is empty.
        EXPECT_EQ(ProbeResults(std::string(c.function) + "('nothing')"), "");
    }
    // The missing name key and the empty text key read as empty text, the eight weapon stats read
    // 0, and price 5 and availability 1 pass through unchanged.
    EXPECT_EQ(ProbeResults("GetWeaponInfo('short')"), ",5,0,0,0,0,0,0,0,0,,1");
    // Looking up the missing key added it to the string table.
    EXPECT_EQ(data.Strings.count("short_name"), 1u);
}

TEST_F(ShopFunctionsTest, AValidNameIsInAnyCatalogue) {
    data.EngineCatalogue.Add(Part("v8", 7));
    // v8 is only in the engine catalogue, yet it counts as valid.
    EXPECT_EQ(ProbeResults("IsValidGameDataName('v8'), IsValidGameDataName('v9')"), "true,false");
}

TEST_F(ShopFunctionsTest, TheEditedSetUpReachesTheCarOnlyWhenCommitted) {
    data.ActiveCar.Weapon1 = "old";
    // The count 2.7 reads back as 2, so it is cut to a whole number.
    const std::string set = "SetCarInfo('w1', 'w2', 'w3', 'e1', 'e2', 'bump', 'eng', 'arm', 'sup', 2.7, 'mine')";
    RunProbe(set);
    EXPECT_EQ(ProbeResults("GetCarInfo()"), "w1,w2,w3,e1,e2,bump,eng,arm,sup,2,mine");
    // Before the commit only the edited car has changed; the active car still shows just its first
    // weapon.
    EXPECT_EQ(ProbeResults("GetRealCarInfo()"), "old,,,,,,,,,0,");
    RunProbe("CommitCarSettings()");
    EXPECT_EQ(ProbeResults("GetRealCarInfo()"), "w1,w2,w3,e1,e2,bump,eng,arm,sup,2,mine");
    // Arguments that are left out clear their fields and set the count to 0 instead of keeping the
    // earlier values.
    RunProbe("SetCarInfo('only')");
    EXPECT_EQ(ProbeResults("GetCarInfo()"), "only,,,,,,,,,0,");
}

TEST_F(ShopFunctionsTest, SetMoneyTellsTheMenuWithTwoDecimals) {
    RunProbe("SetMoney(12.5)");
    EXPECT_EQ(ProbeResults("GetMoney()"), "12.5");
    // The menu receives the amount with two decimals, 12.50, while GetMoney gives 12.5.
    EXPECT_EQ(Heard(), "change_money(12.50);");
}

struct AutoCase {
    const char* name;
    int32_t mission;
    float money;
    size_t presets;
    const char* chosen;
    const char* heard;
};

// Names each case by its name in the test output.
void PrintTo(const AutoCase& c, std::ostream* out) { *out << c.name; }

// The first presets of p0..p5, costing 150 + 100 i; the fitted weapon is
// worth 50.
class AutoSettingTest : public ShopFunctionsTest, public ::testing::WithParamInterface<AutoCase> {
protected:
    // Preset i fits weapon pi costing 150 + 100 i, so p0 costs 150 and p5 costs 650.
    AutoSettingTest() {
        data.WeaponCatalogue.Add(Part("fitted", 50));
        data.EditedCar.Weapon1 = "fitted";
        for (size_t i = 0; i < GetParam().presets; ++i) {
            const std::string name = "p" + std::to_string(i);
            data.WeaponCatalogue.Add(Part(name, 150 + 100 * static_cast<int32_t>(i)));
            CarInfo preset;
            preset.Weapon1 = name;
            data.CarPresets.push_back(preset);
        }
        data.CurrentMission = GetParam().mission;
        data.Money = GetParam().money;
    }
};

TEST_P(AutoSettingTest, TheBestPresetTheBudgetBuysIsTaken) {
    RunProbe("AutoSetting()");
    EXPECT_EQ(data.EditedCar.Weapon1, GetParam().chosen);
    EXPECT_EQ(Heard(), GetParam().heard);
}

// Money plus the 50 for the fitted weapon, minus the chosen preset's price, gives the amount sent:
// 1000 + 50 - 650 = 400 for p5; 500 + 50 - 550 = 0 for p4; 100.25 + 50 - 150 = 0.25 for p0; 1000 +
// 50 - 250 = 800 for p1. If nothing is bought, the fitted weapon stays and the menu hears nothing.
INSTANTIATE_TEST_SUITE_P(
    Shop, AutoSettingTest,
    ::testing::Values(AutoCase{"AllAffordableTakesTheMissionsLast", 2, 1000.0f, 6, "p5", "change_money(400.00);"},
                      AutoCase{"TheTopOneTooDear", 2, 500.0f, 6, "p4", "change_money(0.00);"},
                      AutoCase{"TheFittedPartsAreTakenInTrade", 1, 100.25f, 6, "p0", "change_money(0.25);"},
                      AutoCase{"AShortListStartsAtItsEnd", 5, 1000.0f, 2, "p1", "change_money(800.00);"},
                      AutoCase{"NothingAffordable", 2, 0.0f, 6, "fitted", ""},
                      AutoCase{"NoPresets", 2, 1000.0f, 0, "fitted", ""},
                      AutoCase{"NoMission", 0, 1000.0f, 6, "fitted", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopFunctionsTest, TheActiveCarIsNamedAsScriptsNameIt) {
    data.PlayerName = "merrin_grand";
    // The player name is looked up in a table to give the name scripts use.
    EXPECT_EQ(ProbeResults("GetActiveCar()"), "merrin_v");
    data.PlayerName = "merrin_v";
    EXPECT_EQ(ProbeResults("GetActiveCar()"), "merrin_v") << "a name not in the table passes unchanged";
}

}  // namespace
