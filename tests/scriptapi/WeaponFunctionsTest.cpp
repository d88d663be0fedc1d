/*
 * Runs Lua snippets against the weapon script functions: shots and explosions, bonuses rolled from
 * a checkpoint, the smart bomb, weapon slot stepping with its sounds, trigger and mine requests,
 * and the current weapon model. The fixture writes two wave files, loads a sound list naming them,
 * and installs a test clock so that SetBonus's seeded rolls can be reproduced. Every created shot
 * lands in the weapons system's live list, which LiveShots and LastShot read back. The destructor
 * uninstalls the clock and releases the sounds before collecting garbage.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Random.h"
#include "scriptapi/VehicleScriptFixture.h"

namespace vehicle_script_test {
namespace {

using Commands = std::vector<std::string>;

class WeaponFunctionsTest : public VehicleScriptTest {
protected:
    WeaponFunctionsTest() {
        // Each file is a minimal wave made of a format chunk and a four-byte data chunk, enough
        // for the bank to load a playable sound.
        for (const char* name : {"change.wav", "undo.wav"}) {
            WriteBytes(std::string("data/sounds/") + name,
                       Bytes(wavebytes::Riff(wavebytes::Fmt(1, 16, 22050) + wavebytes::Chunk("data", "abcd"))));
        }
        // Each line pairs a sound name with its file, separated by ';' and ended by CRLF.
        const std::string list = "change_weapon;change.wav\r\nundo_weapon;undo.wav\r\n";
        bank_->LoadSoundList(list.data(), static_cast<int32_t>(list.size()));
        plat::win::SetClock(&clock_);
    }
    // The clock pointer is cleared first because clock_ is a member destroyed along with this
    // fixture.
    ~WeaponFunctionsTest() override {
        plat::win::SetClock(nullptr);
        bank_->ReleaseSounds();
        CollectGarbage();
    }

    // Dereferences the last live shot, so callers must first assert that one exists.
    const CPShot& LastShot() const { return *weapons_->GetLiveShots().back(); }

    // Which weapon sound plays: "change", "undo", "both" or "none"; both
    // are stopped afterwards.
    std::string WeaponSound() const {
        // Both states are read before either sound is stopped, so one call both reports and
        // silences them and the next row starts quiet.
        const bool change = Playing(bank_->GetSound("change_weapon"));
        const bool undo = Playing(bank_->GetSound("undo_weapon"));
        bank_->GetSound("change_weapon")->Stop();
        bank_->GetSound("undo_weapon")->Stop();
        return change ? (undo ? "both" : "change") : (undo ? "undo" : "none");
    }

    plat::win::TestClock clock_;
};

// Only the first call creates a shot. A nil owner and an unknown weapon name create none. The
// position is the offset (1, 2, 3) taken in the owner's frame at (10, 0, 0), giving (11, 2, 3).
// The extra 7, 8, 9 set no direction, and the damage override stays -1.
TEST_F(WeaponFunctionsTest, ShotLeavesFromTheOwnersFrameWithNoDirection) {
    const CPRefPtr<CPGameObject> owner(new CPGameObject("gun"));
    owner->SetPosition(D3DXVECTOR3(10.0f, 0.0f, 0.0f));
    // The transform is updated so the frame the shot reads already holds the new position.
    owner->UpdateTransform();
    ProbeResult(Local("o", owner.Get()) + "Shot('boom', o, 1, 2, 3, 7, 8, 9) Shot('boom', nil, 1, 2, 3) "
                                          "Shot('unknown', o, 0, 0, 0)");
    ASSERT_EQ(LiveShots(), Commands{"boom"});
    EXPECT_EQ(LastShot().GetLaunchPosition(), D3DXVECTOR3(11.0f, 2.0f, 3.0f));
    EXPECT_EQ(LastShot().GetLaunchDirection(), D3DXVECTOR3());
    EXPECT_EQ(LastShot().GetDamageOverride(), -1.0f);
}

// While the level is stopped, Shot creates nothing, but both explosion calls do. Explosion has no
// direction, DirectionalExplosion takes (0, 0, 1), and a nil name creates nothing. Once the level
// runs again, Shot adds the third shot.
TEST_F(WeaponFunctionsTest, AStoppedLevelStopsShotsButNotExplosions) {
    const CPRefPtr<CPGameObject> owner(new CPGameObject("gun"));
    level_->Stopped = true;
    ProbeResult(Local("o", owner.Get()) + "Shot('boom', o, 0, 0, 0) Explosion('boom', 1, 2, 3) "
                                          "DirectionalExplosion('boom', 4, 5, 6, 0, 0, 1) Explosion(nil, 0, 0, 0)");
    ASSERT_EQ(LiveShots(), (Commands{"boom", "boom"}));
    EXPECT_EQ(weapons_->GetLiveShots().front()->GetLaunchPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(weapons_->GetLiveShots().front()->GetLaunchDirection(), D3DXVECTOR3());
    EXPECT_EQ(LastShot().GetLaunchPosition(), D3DXVECTOR3(4, 5, 6));
    EXPECT_EQ(LastShot().GetLaunchDirection(), D3DXVECTOR3(0, 0, 1));
    level_->Stopped = false;
    ProbeResult(Local("o", owner.Get()) + "Shot('boom', o, 0, 0, 0)");
    EXPECT_EQ(LiveShots().size(), 3u);
}

// One SetBonus row. firstRollZero picks a seed whose first roll is 0. listCoversRoll says whether
// bonus_b's range starts at the second roll. index is the checkpoint number passed to the script.
struct BonusCase {
    const char* name;
    bool firstRollZero;
    int32_t chanceOverRoll;  // the checkpoint's chance minus the first roll
    float coefficient;
    bool listCoversRoll;
    int32_t index;
    bool fired;
};

// The sequence is seeded from the millisecond clock: the test seeds it the
// same way to know both rolls.
TEST_F(WeaponFunctionsTest, SetBonusRollsTheCheckpointsChanceThenItsList) {
    // A row fires when the chance times the coefficient reaches the first roll and the second roll
    // falls in bonus_b's range. A chance equal to the roll fires. One below does not. Halving a
    // nonzero roll's equal chance falls below it. A chance of 0 with a first roll of 0 fires. The
    // last two rows have a chance 5 above the roll, so they fail only through the index: 1 is the
    // record, 2 is past the list, and a negative one is outside it.
    const BonusCase cases[] = {
        {"chance equal to the roll", false, 0, 1.0f, true, 1, true},
        {"chance below the roll", false, -1, 1.0f, true, 1, false},
        {"coefficient halves the chance", false, 0, 0.5f, true, 1, false},
        {"roll outside the list", false, 5, 1.0f, false, 1, false},
        {"chance 0, first roll 0", true, 0, 1.0f, true, 1, true},
        {"no such checkpoint", false, 5, 1.0f, true, 2, false},
        {"negative checkpoint", false, 5, 1.0f, true, -1, false},
    };
    for (const BonusCase& c : cases) {
        // Tries each millisecond from 1001 upwards, seeding and taking two rolls modulo 100, until
        // the first roll's being zero matches the row. Then the clock is set to that millisecond.
        uint32_t ms = 1000;
        int32_t first = 0;
        int32_t second = 0;
        do {
            ++ms;
            plat::SeedRand(ms);
            first = plat::Rand() % 100;
            second = plat::Rand() % 100;
        } while ((first == 0) != c.firstRollZero);
        clock_.SetMilliseconds(ms);
        CheckPointRecord record;
        // Param4 carries the checkpoint's chance, set relative to the first roll.
        record.Param4 = first + c.chanceOverRoll;
        const int32_t from = c.listCoversRoll ? second : second + 1;
        // bonus_a ends at the second roll and bonus_b starts at it. Starting one past it leaves
        // the second roll in neither range.
        record.SecondTypes = {{"bonus_a", 0, second}, {"bonus_b", from, 100}};
        // Index 0 is an empty checkpoint, so index 1 is the record.
        gameData_.CheckPoints = {CheckPointRecord{}, record};
        gameData_.BonusCoefficient = c.coefficient;
        weapons_->ClearShots();
        // The ".9" makes the script index fractional. The rows expect 1.9 to pick checkpoint 1.
        ProbeResult("SetBonus(3, 4, " + std::to_string(c.index) + ".9)");
        ASSERT_EQ(LiveShots(), c.fired ? Commands{"bonus_b"} : Commands{}) << c.name;
        if (c.fired) {
            // SetBonus's first two arguments serve as both the launch position and the direction,
            // with z left 0.
            EXPECT_EQ(LastShot().GetLaunchPosition(), D3DXVECTOR3(3, 4, 0));
            EXPECT_EQ(LastShot().GetLaunchDirection(), D3DXVECTOR3(3, 4, 0));
        }
    }
}

// With one charge, the first SmartBomb fires "super" at the player vehicle's position with no
// direction and uses the charge. The second call fires nothing, and only one interface update is
// queued.
TEST_F(WeaponFunctionsTest, SmartBombUsesACharge) {
    const CPRefPtr<CPPlayer> player = Player();
    player->SetPosition(D3DXVECTOR3(1, 2, 3));
    gameData_.ActiveCar.SuperWeaponCount = 1;
    ProbeResult("SmartBomb() SmartBomb()");
    ASSERT_EQ(LiveShots(), Commands{"super"});
    EXPECT_EQ(LastShot().GetLaunchPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(LastShot().GetLaunchDirection(), D3DXVECTOR3());
    EXPECT_EQ(gameData_.ActiveCar.SuperWeaponCount, 0);
    EXPECT_EQ(MenuCommands(), Commands{"update_game_interface()"}) << "the second found no charge";
}

// Weapon names for slots 0 to 2, the starting slot (-1 for none), the script function to call, the
// expected slot and the expected sound.
struct SlotCase {
    const char* name;
    std::array<const char*, 3> weapons;
    int32_t from;
    const char* call;
    int32_t to;
    const char* sound;
};

// Empty names are skipped and stepping wraps both ways with the "change" sound. A single named
// slot stays put and plays "undo". With no names the slot becomes -1, still with "change". From
// -1, next lands on the first named slot and previous on the last.
TEST_F(WeaponFunctionsTest, WeaponSlotsStepOverEmptyNamesWithASound) {
    const SlotCase cases[] = {
        {"next skips an empty slot", {"lgun", "", "plasma"}, 0, "SetNextWeapon", 2, "change"},
        {"previous wraps to the last", {"lgun", "", "plasma"}, 0, "SetPrevWeapon", 2, "change"},
        {"next wraps to the first", {"lgun", "", "plasma"}, 2, "SetNextWeapon", 0, "change"},
        {"a single slot stays", {"lgun", "", ""}, 0, "SetNextWeapon", 0, "undo"},
        {"a single slot stays back", {"lgun", "", ""}, 0, "SetPrevWeapon", 0, "undo"},
        {"no names leave no slot", {"", "", ""}, 1, "SetNextWeapon", -1, "change"},
        {"from none, next starts at the first", {"lgun", "hmgun", ""}, -1, "SetNextWeapon", 0, "change"},
        {"from none, previous starts at the last", {"lgun", "", "plasma"}, -1, "SetPrevWeapon", 2, "change"},
    };
    // One vehicle serves every row, so each row sets its starting slot explicitly.
    const CPRefPtr<CPPlayer> vehicle(new CPPlayer);
    const CPRefPtr<CPGameObject> plasma(new CPGameObject("plasma"));
    vehicle->AddChild(plasma);
    for (const SlotCase& c : cases) {
        gameData_.ActiveCar.Weapon1 = c.weapons[0];
        gameData_.ActiveCar.Weapon2 = c.weapons[1];
        gameData_.ActiveCar.Weapon3 = c.weapons[2];
        vehicle->SetWeaponSlot(c.from);
        ProbeResult(Local("v", vehicle.Get()) + c.call + "(v)");
        EXPECT_EQ(vehicle->GetWeaponSlot(), c.to) << c.name;
        EXPECT_EQ(WeaponSound(), c.sound) << c.name;
        if (c.to == 2) {
            // Landing on slot 2, named "plasma", makes the vehicle's child of that name the weapon
            // model.
            EXPECT_EQ(vehicle->GetWeaponModel(), plasma) << c.name << ": the slot's weapon took over";
        }
    }
}

TEST_F(WeaponFunctionsTest, ASlotStepWithoutTheSoundsStillSteps) {
    // With the bank's sounds released, stepping from the starting slot still lands on slot 1, the
    // slot named here.
    bank_->ReleaseSounds();
    gameData_.ActiveCar.Weapon2 = "hmgun";
    const CPRefPtr<CPPlayer> vehicle(new CPPlayer);
    ProbeResult(Local("v", vehicle.Get()) + "SetNextWeapon(v)");
    EXPECT_EQ(vehicle->GetWeaponSlot(), 1);
}

// The weapon slot left on the vehicle, whether its ammunition is emptied, whether SetShot asks to
// fire, and the expected IsFiring.
struct TriggerCase {
    const char* name;
    int32_t slot;
    bool empty;
    bool asked;
    bool firing;
};

// Firing holds only when a slot is selected, its weapon has ammunition and SetShot asks with a
// true value. A nil argument counts as letting go.
TEST_F(WeaponFunctionsTest, TheTriggerHoldsOnlyWithASelectedLoadedWeapon) {
    const TriggerCase cases[] = {
        {"selected and loaded", 0, false, true, true},
        {"no slot", -1, false, true, false},
        {"out of ammunition", 0, true, true, false},
        {"let go", 0, false, false, false},
    };
    for (const TriggerCase& c : cases) {
        CPRefPtr<CPPlayer> vehicle(new CPPlayer);
        gameData_.ActiveCar.Weapon1 = "lgun";
        vehicle->SetWeaponSlot(0);
        // The empty row gives the vehicle an "lgun" child and sets slot 0's ammunition to -1
        // before the weapon is selected.
        if (c.empty) {
            vehicle->AddChild(CPRefPtr<CPGameObject>(new CPGameObject("lgun")));
            vehicle->SetSlotAmmunition(0, -1.0f);
        }
        vehicle->SelectWeapon();
        // The slot is changed after SelectWeapon, so the "no slot" row still has a selected weapon
        // but slot -1.
        vehicle->SetWeaponSlot(c.slot);
        ProbeResult(Local("v", vehicle.Get()) + "SetShot(v, " + (c.asked ? "1" : "nil") + ")");
        EXPECT_EQ(vehicle->IsFiring(), c.firing) << c.name;
    }
}

// Switching the firethrower from off to on resets the burn timer to 0. A second true while already
// held leaves 0.15 untouched.
TEST_F(WeaponFunctionsTest, TurningTheFirethrowerOnRestartsItsBurnClock) {
    gameData_.ActiveCar.Weapon1 = "firethrower";
    const CPRefPtr<CPPlayer> vehicle(new CPPlayer);
    vehicle->SetWeaponSlot(0);
    vehicle->SelectWeapon();
    vehicle->SetBurnTimer(0.15f);
    const std::string v = Local("v", vehicle.Get());
    ProbeResult(v + "SetShot(v, true)");
    EXPECT_EQ(vehicle->GetBurnTimer(), 0.0f);
    vehicle->SetBurnTimer(0.15f);
    ProbeResult(v + "SetShot(v, true)");
    EXPECT_EQ(vehicle->GetBurnTimer(), 0.15f) << "held, not turned on";
}

// SetMineShot records a request only while the vehicle has mines and they are not used up.
TEST_F(WeaponFunctionsTest, AMineDropNeedsMinesLeft) {
    const CPRefPtr<CPPlayer> vehicle(new CPPlayer);
    const std::string drop = Local("v", vehicle.Get()) + "SetMineShot(v, true)";
    ProbeResult(drop);
    EXPECT_FALSE(vehicle->IsMineRequested()) << "carries none";
    vehicle->SetHasMines(true);
    ProbeResult(drop);
    EXPECT_TRUE(vehicle->IsMineRequested());
    vehicle->SetMineEmpty(true);
    ProbeResult(drop);
    EXPECT_FALSE(vehicle->IsMineRequested()) << "used up";
}

// The name is looked up below the vehicle's direct children, so "gun" is found under "mount". A
// name with no match, here 'none', clears the weapon model.
TEST_F(WeaponFunctionsTest, SetCurrentWeaponTakesADescendant) {
    const CPRefPtr<CPPlayer> vehicle(new CPPlayer);
    const CPRefPtr<CPGameObject> mount(new CPGameObject("mount"));
    const CPRefPtr<CPGameObject> gun(new CPGameObject("gun"));
    mount->AddChild(gun);
    vehicle->AddChild(mount);
    const std::string v = Local("v", vehicle.Get());
    ProbeResult(v + "SetCurrentWeapon(v, 'gun')");
    EXPECT_EQ(vehicle->GetWeaponModel(), gun);
    ProbeResult(v + "SetCurrentWeapon(v, 'none')");
    EXPECT_FALSE(vehicle->GetWeaponModel());
}

TEST_F(WeaponFunctionsTest, SetWeaponPosStepsTheOwnVehiclesWeapon) {
    // Called before any player vehicle is taken, SetWeaponPos has nothing to act on. After
    // Player(), it sets the aim point and PlayerShot raises the level's PlayerShotFlag.
    ProbeResult("SetWeaponPos(1, 2, 3)");
    const CPRefPtr<CPPlayer> player = Player();
    ProbeResult("SetWeaponPos(1, 2, 3) PlayerShot()");
    EXPECT_EQ(player->GetAimPoint(), D3DXVECTOR3(1, 2, 3));
    EXPECT_TRUE(level_->PlayerShotFlag);
}

}  // namespace
}  // namespace vehicle_script_test
