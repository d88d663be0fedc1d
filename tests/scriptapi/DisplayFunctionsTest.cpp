/*
 * Checks the script functions that fill the in-game display. The fixture writes a font and an
 * interface file "hud" holding every display window, five texts and a cursor, then loads it with
 * all windows hidden. It also builds a level with cameras and a player vehicle. Run calls a
 * function with the interface handle first, and Shown lists the visible windows in file order, so
 * each case compares one string. The cases cover fitted parts, weapon icons, ammunition bars and
 * cursor, written texts, a missing level or interface, and the health bar projected through the
 * level camera.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/PScriptHandles.h"
#include "game/progress/PGameData.h"
#include "game/puzzle/PLevel.h"
#include "interface/InterfaceFixture.h"

namespace {

using interfacetest::InterfaceFixture;
using plat::gfxx::D3DXVECTOR3;

// Every element name of the display, in the order the interface file
// defines them.
std::vector<std::string> DisplayWindows() {
    // SetUp writes the windows in this list's order, which is also the order Shown reports.
    std::vector<std::string> names = {
        "krest",    "steel",  "steelfibre", "titan",     "energy",   "engine1",       "engine2",      "engine3",
        "analyzer", "repair", "laser",      "bullets",   "firerate", "damage",        "regeneration", "analyzer2",
        "repair2",  "laser2", "bullets2",   "firerate2", "damage2",  "regeneration2", "noequipment1", "noequipment2"};
    const std::vector<std::string> weapons = {"lgun",        "lgun2x", "gauss",       "shotgun",
                                              "mgun",        "mgun2x", "hmgun",       "rlauncher",
                                              "ssrlauncher", "plasma", "firethrower", "autoshotgun"};
    names.insert(names.end(), weapons.begin(), weapons.end());
    // Each weapon has a plain window and an "_off" window; all the "_off" windows come after all
    // the plain ones.
    for (const std::string& weapon : weapons) {
        names.push_back(weapon + "_off");
    }
    for (const char* name :
         {"contact", "emcontact", "timer", "nocontact", "emnocontact", "cassette", "mines", "no_mina", "slot1", "slot2",
          "slot3", "super1", "super2", "super3", "nosuper1", "nosuper2", "nosuper3"}) {
        names.emplace_back(name);
    }
    // Seventeen ammunition bars and twelve heat bars close the list.
    for (int i = 1; i <= 17; ++i) {
        names.push_back("bullet" + std::to_string(i));
    }
    for (int i = 1; i <= 12; ++i) {
        names.push_back("overheat" + std::to_string(i));
    }
    return names;
}

// The interface "hud" with every window of the display (the slot frames
// at (100, 700), (200, 700) and (300, 700)), its five texts and a cursor, on
// a 1000 x 1000 screen; a level with its cameras and a player vehicle.
class DisplayFunctionsTest : public InterfaceFixture {
protected:
    void SetUp() override {
        InterfaceFixture::SetUp();
        SetScreen(1000, 1000);
        interfacetest::WriteText("data/fonts/fonts.dat", "edit\r\n");
        interfacetest::WriteText("data/fonts/edit.fnt", interfacetest::FontText(256, 256, 16, 16, {"0\t8"}));
        fonts_->LoadFonts();
        std::string file = "own\nui.tga,64,64\nlight,off\n";
        for (const std::string& name : DisplayWindows()) {
            // Only names starting with "slot" get a position. For "slot2", the digit after "slot"
            // plus "00" gives x 200, and y is 700. Every other window sits at (0, 0).
            const std::string slotX = name.rfind("slot", 0) == 0 ? name.substr(4) + "00" : "0";
            file += "window\n" + name + " " + slotX + "," + (slotX == "0" ? "0" : "700") + ",10,10,0,0,8,8\n";
        }
        // The cursor window is outside DisplayWindows, but it is still one of the interface's
        // elements.
        file += "window\ncursor 300,300,16,24,0,0,8,8\n";
        for (const char* text : {"life", "mines", "score", "time", "kills"}) {
            file += std::string("text\n") + text + " edit,10,10,none\n";
        }
        interfacetest::WriteInterface("hud", file);
        ui_->Load("hud", 0);
        // Every window starts hidden, so Shown reports only what the function under test made
        // visible.
        for (const CPRefPtr<CPWindow>& window : ui_->GetElements()) {
            window->SetVisible(false);
        }
        level_->CreateCameras();
        // The vehicle is not yet the level's player; Drive makes it one.
        vehicle_ = new CPPlayer;
    }

    void TearDown() override {
        vehicle_ = nullptr;
        level_.reset();
        InterfaceFixture::TearDown();
    }

    // Calls the function with the interface first and the arguments after.
    std::string Run(const std::string& function, const std::string& arguments = "") {
        // The function's return values come back joined with commas.
        return ProbeResult("result = table.concat({" + function + "(StringToPointer('" +
                           CPScriptHandles::Format(ui_.Get()) + "')" + arguments + ")}, ',')");
    }

    // The windows shown, in file order.
    std::string Shown() const {
        std::string shown;
        for (const CPRefPtr<CPWindow>& window : ui_->GetElements()) {
            if (window->IsVisible()) {
                shown += (shown.empty() ? "" : ",") + window->GetName();
            }
        }
        return shown;
    }

    std::string Text(const std::string& name) const { return ui_->GetTexts().at(name).text; }

    // The set-up's three weapon slots.
    void Fit(const std::array<const char*, 3>& weapons) {
        data_.ActiveCar.Weapon1 = weapons[0];
        data_.ActiveCar.Weapon2 = weapons[1];
        data_.ActiveCar.Weapon3 = weapons[2];
    }

    // The vehicle becomes the level's player vehicle with the active slot's
    // weapon chosen from the car set-up.
    void Drive(int32_t slot, float ammunition) {
        vehicle_->SetWeaponSlot(slot);
        // Every slot gets the same ammunition fraction, so the bar count depends only on that
        // fraction.
        for (int32_t i = 0; i < CPPlayer::kSlotCount; ++i) {
            vehicle_->SetSlotAmmunition(i, ammunition);
        }
        vehicle_->SelectWeapon();
        level_->Player = vehicle_;
        level_->TakePlayerVehicle();
    }

    CPGameData data_;
    std::unique_ptr<CPLevel> level_ = std::make_unique<CPLevel>();
    CPRefPtr<CPPlayer> vehicle_;
};

// The fitted parts shown for a set-up.
struct FittedCase {
    const char* name;
    const char* armour;
    const char* engine;
    const char* equipment1;
    const char* equipment2;
    const char* shown;
};

void PrintTo(const FittedCase& c, std::ostream* out) { *out << c.name; }

class FittedPartsTest : public DisplayFunctionsTest, public ::testing::WithParamInterface<FittedCase> {};

TEST_P(FittedPartsTest, InitGameInterfaceShowsTheSetUp) {
    const FittedCase& c = GetParam();
    data_.ActiveCar.Armor = c.armour;
    data_.ActiveCar.Engine = c.engine;
    data_.ActiveCar.Equipment1 = c.equipment1;
    data_.ActiveCar.Equipment2 = c.equipment2;
    // InitGameInterface reads the fitted parts from the game data's active car.
    Run("InitGameInterface");
    EXPECT_EQ(Shown(), c.shown);
}

// With no armour, "krest" shows. An empty equipment slot shows its "noequipmentN" mark. Equipment
// in slot 2 shows its "2" window, so the same part in both slots shows "laser" and "laser2".
INSTANTIATE_TEST_SUITE_P(
    Cases, FittedPartsTest,
    ::testing::Values(FittedCase{"NothingFittedShowsTheEmptyMarks", "", "", "", "", "krest,noequipment1,noequipment2"},
                      FittedCase{"TheSameEquipmentTwiceShowsBothSlots", "", "", "laser", "laser", "krest,laser,laser2"},
                      FittedCase{"ArmourEngineAndSecondSlot", "titan", "engine2", "", "repair",
                                 "titan,engine2,repair2,noequipment1"}),
    [](const ::testing::TestParamInfo<FittedCase>& info) { return std::string(info.param.name); });

// The weapon windows, bars and cursor for a set-up and the player vehicle.
struct WeaponCase {
    const char* name;
    std::array<const char*, 3> weapons;
    int32_t superWeapons;
    bool vehicle;
    int32_t slot;
    float ammunition;
    const char* shown;
    const char* cursor;
};

void PrintTo(const WeaponCase& c, std::ostream* out) { *out << c.name; }

class WeaponWindowsTest : public DisplayFunctionsTest, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(WeaponWindowsTest, UpdateGameInterfaceShowsTheWeapons) {
    const WeaponCase& c = GetParam();
    Fit(c.weapons);
    data_.ActiveCar.SuperWeaponCount = c.superWeapons;
    if (c.vehicle) {
        Drive(c.slot, c.ammunition);
    }
    // The cursor is set to a name nothing uses, so a case that leaves the cursor alone still reads
    // "none yet".
    ui_->SetCursor("none yet");
    Run("UpdateGameInterface");
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(ui_->GetCursorName(), c.cursor);
}

// The active slot's weapon shows plain and the others "_off"; an empty slot shows its frame. With
// ammunition 0.5, nine of the seventeen bars show; with 0.02, none; with 1.0, all seventeen. A
// super-weapon count of 3 shows super1 to super3, and lower counts show the rest as "nosuperN".
// Slot -1 shows no plain weapon, no bars and no cursor change.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponWindowsTest,
    ::testing::Values(
        WeaponCase{"WithoutAVehicleOnlyTheSuperWeapon", {"", "", ""}, 2, false, 0, 0.0f, "super1,super2,nosuper3",
                   "none yet"},
        WeaponCase{"TheActiveSlotPlainTheOthersOff", {"lgun", "rlauncher", "plasma"}, 3, true, 1, 0.5f,
                   "rlauncher,lgun_off,plasma_off,no_mina,super1,super2,super3,bullet1,bullet2,bullet3,bullet4,"
                   "bullet5,bullet6,bullet7,bullet8,bullet9",
                   "rocket"},
        WeaponCase{"AnEmptySlotShowsItsFrame", {"gauss", "", "shotgun"}, 0, true, 0, 0.02f,
                   "gauss,shotgun_off,no_mina,slot2,nosuper1,nosuper2,nosuper3", "plazma"},
        WeaponCase{"NoActiveSlotShowsNoBars", {"firethrower", "", ""}, 0, true, -1, 1.0f,
                   "firethrower_off,no_mina,slot2,slot3,nosuper1,nosuper2,nosuper3", "none yet"},
        WeaponCase{"FullAmmunitionShowsEveryBar", {"firethrower", "", ""}, 1, true, 0, 1.0f,
                   "firethrower,no_mina,slot2,slot3,super1,nosuper2,nosuper3,bullet1,bullet2,bullet3,bullet4,"
                   "bullet5,bullet6,bullet7,bullet8,bullet9,bullet10,bullet11,bullet12,bullet13,bullet14,"
                   "bullet15,bullet16,bullet17",
                   "shotgun"}),
    [](const ::testing::TestParamInfo<WeaponCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayFunctionsTest, WeaponIconsGoWhereTheirSlotFramesAre) {
    Fit({"mgun", "hmgun", "lgun"});
    Drive(2, 1.0f);
    Run("UpdateGameInterface");
    const struct {
        const char* icon;
        const char* frame;
    } placed[] = {{"mgun_off", "slot1"}, {"hmgun_off", "slot2"}, {"lgun", "slot3"}};
    for (const auto& [icon, frame] : placed) {
        float iconX = 0.0f;
        float iconY = 0.0f;
        // Icon and frame coordinates start at different values, so a lookup that leaves them
        // untouched cannot pass as equal.
        float frameX = 1.0f;
        float frameY = 1.0f;
        ASSERT_TRUE(ui_->GetWindowPos(icon, iconX, iconY));
        ASSERT_TRUE(ui_->GetWindowPos(frame, frameX, frameY));
        EXPECT_EQ(iconX, frameX) << icon;
        EXPECT_EQ(iconY, frameY) << icon;
    }
    // With lgun in the active third slot, the cursor becomes "bullet".
    EXPECT_EQ(ui_->GetCursorName(), "bullet");
}

TEST_F(DisplayFunctionsTest, LifeAndMinesAreWritten) {
    Drive(0, 1.0f);
    EXPECT_EQ(Text("life"), "") << "the file's own text";
    vehicle_->SetLife(7.9f);
    Run("UpdateGameInterface");
    // Life 7.9 is truncated and padded to three digits as "007", and the mines count to two
    // digits. The start life is written with all six of its digits.
    EXPECT_EQ(Text("life"), "007");
    EXPECT_EQ(Text("mines"), "00");
    vehicle_->SetLife(CPPlayer::kStartLife);
    Run("UpdateGameInterface");
    EXPECT_EQ(Text("life"), "100000");
}

TEST_F(DisplayFunctionsTest, TimeHeatAndKillsAreWritten) {
    const struct {
        float playTime;
        const char* time;
    } cases[] = {{125.5f, "02:05"}, {59.99f, "00:59"}, {3600.0f, "60:00"}};
    data_.Kills = 42;
    for (const auto& c : cases) {
        level_->PlayTime = c.playTime;
        Run("UpdateTime");
        EXPECT_EQ(Text("time"), c.time);
    }
    // Kills are padded to five digits.
    EXPECT_EQ(Text("kills"), "00042");
    EXPECT_EQ(Shown(), "") << "no heat bars without a player vehicle";
    Drive(0, 1.0f);
    // Heat 0.55 lights seven of the twelve heat bars, starting from the first.
    vehicle_->SetWeaponHeat(0.55f);
    Run("UpdateTime");
    EXPECT_EQ(Shown(), "overheat1,overheat2,overheat3,overheat4,overheat5,overheat6,overheat7");
}

TEST_F(DisplayFunctionsTest, UpdateScoreWritesTheScore) {
    Run("UpdateScore", ", 1234.9");
    // 1234.9 is truncated and padded to five digits.
    EXPECT_EQ(Text("score"), "01234");
}

TEST_F(DisplayFunctionsTest, NothingWithoutALevelOrAnInterface) {
    level_->PlayTime = 75.0f;
    // A nil interface makes each function do nothing, even with a level and a play time set.
    ProbeResult("UpdateTime(nil) UpdateGameInterface(nil) InitGameInterface(nil) UpdateScore(nil, 5)");
    EXPECT_EQ(Text("time"), "");
    EXPECT_EQ(Shown(), "");
    level_.reset();
    Run("UpdateTime");
    EXPECT_EQ(Text("time"), "");
    data_.ActiveCar.SuperWeaponCount = 1;
    Run("UpdateGameInterface");
    // Without a level, UpdateTime writes nothing, yet the super-weapon windows still follow the
    // game data.
    EXPECT_EQ(Shown(), "super1,nosuper2,nosuper3") << "the super weapon shows without a level";
}

// A camera at (0, -10, 0) looking at the origin with a 50 degree view on a
// square screen; the vehicle's box reaches 1 from its centre on each axis.
class HealthBarTest : public DisplayFunctionsTest {
protected:
    void SetUp() override {
        DisplayFunctionsTest::SetUp();
        CPCamera& camera = *level_->GetCamera();
        camera.SetView(D3DXVECTOR3(0.0f, -10.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 0.0f), D3DXVECTOR3(0.0f, 0.0f, 1.0f));
        camera.Update();
        vehicle_->SetBoundingVolume(CPBoundingVolume(D3DXVECTOR3(), D3DXVECTOR3(1.0f, 1.0f, 1.0f)));
    }

    // Bar places the vehicle, sets its damage and returns the bar's x, y and length, each with two
    // decimals.
    std::string Bar(const D3DXVECTOR3& position, float damage) {
        vehicle_->SetPosition(position);
        vehicle_->UpdateTransform();
        vehicle_->SetDamage(damage);
        return ProbeResult("local x, y, length = GetHelthBarCoord(StringToPointer('" +
                           CPScriptHandles::Format(vehicle_.Get()) +
                           "')) result = string.format('%.2f,%.2f,%.2f', x, y, length)");
    }
};

TEST_F(HealthBarTest, TheBarStartsAtTheTopLeftOfTheHalfSizedBox) {
    // The nearest corners, (-0.5, -0.5, 0.5) at depth 9.5, give the smallest
    // screen point: 0.5 / 9.5 / tan(25 degrees) = 0.112869 left of and
    // above the centre.
    EXPECT_EQ(Bar(D3DXVECTOR3(), 40.0f), "443.57,443.57,28.20");
    // 0.112869 of the 500-pixel half screen is 56.43, so x and y are 500 - 56.43 = 443.57. At
    // damage 100 the length falls to 0.
    EXPECT_EQ(Bar(D3DXVECTOR3(), 100.0f), "443.57,443.57,0.00");
}

TEST_F(HealthBarTest, AVehicleOutOfViewOrNoVehicleIsOffScreen) {
    // A vehicle behind the camera gets x and y of -100 and length 0, the same as nil or a handle
    // that is not a vehicle.
    EXPECT_EQ(Bar(D3DXVECTOR3(0.0f, -20.0f, 0.0f), 0.0f), "-100.00,-100.00,0.00") << "behind the camera";
    EXPECT_EQ(ProbeResult("result = table.concat({GetHelthBarCoord(nil)}, ',')"), "-100,-100,0");
    EXPECT_EQ(ProbeResult("result = table.concat({GetHelthBarCoord(StringToPointer('" +
                          CPScriptHandles::Format(ui_.Get()) + "'))}, ',')"),
              "-100,-100,0")
        << "an interface is no vehicle";
}

}  // namespace
