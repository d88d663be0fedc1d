/*
 * Tests that a bonus waits where it was fired, is taken by the player's vehicle when it comes in
 * reach, fires its appear, taken and expire effects, and grants its reward one pass after being
 * taken. SetUp loads kTable, starts a looping gamemenu script whose received commands TakeCommands
 * reads back, and puts a fresh player vehicle in the world. Place fires a bonus and returns the
 * newest live one, and Take places one at the origin and checks it left the waiting state. The
 * slow bonus changes the global TimeScale and the sound speed factor, so TearDown puts both back
 * to 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Sound/NSound.h"
#include "WeaponsFixture.h"
#include "game/progress/PGameData.h"
#include "game/vehicles/PPlayer.h"
#include "game/weapons/PBonus.h"
#include "game/weapons/PSimpleShot.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::TakeCommands;
using weapons_test::WeaponsTest;

// The effects are simple shots that stay in the air, so where and how each
// was fired can be read back. Bonuses wait 30 s, "brief" no time at all.
constexpr const char* kTable =
    "appear simple glow.rdf;player;0;0;x;none\n"
    "expire simple glow.rdf;player;0;0;x;none\n"
    "taken simple glow.rdf;player;0;0;x;none\n"
    "slow bonus coin;appear;expire;taken;30;time;none\n"
    "cash bonus coin;appear;expire;taken;30;money;none\n"
    "plate bonus coin;appear;expire;taken;30;armor;none\n"
    "charge bonus coin;appear;expire;taken;30;super;none\n"
    "odd bonus coin;appear;expire;taken;30;gift;none\n"
    "brief bonus coin;appear;expire;taken;0;money;none\n";

class BonusTest : public WeaponsTest {
protected:
    // ASSERT_TRUE here stops the test before any step if the table fails to load.
    void SetUp() override {
        WeaponsTest::SetUp();
        ASSERT_TRUE(Load(kTable));
        // The script loops forever, so it stays alive to receive the money and interface commands
        // that the rewards send.
        gamemenu_ = StartTestScript("gamemenu", "while true do Update() end");
        scripts_.AddScript(gamemenu_, {});
        player_ = new CPPlayer;
        world_.player = player_;
    }

    void TearDown() override {
        player_ = nullptr;
        gamemenu_ = nullptr;
        // Resets the time scale and sound speed that the slow bonus changes, so later tests run at
        // normal speed.
        TimeScale = 1.0f;
        CNSound::SetSpeedFactor(1.0f);
        WeaponsTest::TearDown();
    }

    CPRefPtr<CPBonus> Place(const std::string& weapon, const D3DXVECTOR3& at = {}) {
        Fire(weapon, at);
        // The bonus just fired is taken to be the last live one; a pooled bonus launched again is
        // returned here too.
        return Live<CPBonus>().back();
    }

    void MovePlayer(const D3DXVECTOR3& to) {
        player_->SetPosition(to);
        // Updating the transform makes the new position count in the next pass's reach check.
        player_->UpdateTransform();
    }

    // A bonus at the origin, taken in the first pass.
    CPRefPtr<CPBonus> Take(const std::string& weapon) {
        const CPRefPtr<CPBonus> bonus = Place(weapon);
        Pass(0.01f);
        EXPECT_FALSE(bonus->IsWaiting());
        return bonus;
    }

    // Where each effect was fired, by name.
    std::vector<std::pair<std::string, D3DXVECTOR3>> Effects() const {
        std::vector<std::pair<std::string, D3DXVECTOR3>> effects;
        for (const CPRefPtr<CPSimpleShot>& shot : Live<CPSimpleShot>()) {
            // The launch direction is read back as how far up each effect was thrown.
            effects.emplace_back(shot->GetWeaponName(), shot->GetLaunchDirection());
        }
        return effects;
    }

    CPGameData gameData_;
    CPRefPtr<CPLuaScript> gamemenu_;
    CPRefPtr<CPPlayer> player_;
};

using Effect = std::pair<std::string, D3DXVECTOR3>;

// One reach case: a name for the test, where the player stands and whether the bonus should be
// taken.
struct ReachCase {
    std::string name;
    D3DXVECTOR3 player;
    bool taken;
};

// Lets gtest print the case by its name rather than as raw bytes.
void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }

class BonusReachTest : public BonusTest, public ::testing::WithParamInterface<ReachCase> {};

// The bonus stands at (5, 5, 0).
TEST_P(BonusReachTest, PlayerTakesItWithinTwoUnitsAcrossWhateverTheHeight) {
    const ReachCase& c = GetParam();
    MovePlayer(c.player);
    const CPRefPtr<CPBonus> bonus = Place("cash", D3DXVECTOR3(5, 5, 0));
    Pass(0.01f);
    EXPECT_EQ(bonus->IsWaiting(), !c.taken);
    EXPECT_EQ(bonus->IsVisible(), !c.taken);
    // When taken, the taken effect is the newest live shot; otherwise the waiting bonus still is.
    EXPECT_EQ(LiveNames().back(), c.taken ? "taken" : "cash");
}

// Only horizontal distance counts, and it must be under 2: 1.9 at height 10 is taken; exactly 2 is
// not; dx 1.2 and dy 1.5 give sqrt(3.69), about 1.92, so it is taken despite a drop of 3.
INSTANTIATE_TEST_SUITE_P(Distances, BonusReachTest,
                         ::testing::Values(ReachCase{"NineTenthsShortOfTwoAndHighAbove", {6.9f, 5, 10}, true},
                                           ReachCase{"ExactlyTwoAway", {5, 3, 0}, false},
                                           ReachCase{"AcrossBothAxes", {6.2f, 6.5f, -3}, true}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return info.param.name; });

TEST_F(BonusTest, EffectsRiseFromTheBonusAndThePickupLeapsHigher) {
    // At (50, 0, 0) the player is out of reach of both bonuses, so each keeps waiting.
    MovePlayer(D3DXVECTOR3(50, 0, 0));
    const CPRefPtr<CPBonus> kept = Place("cash", D3DXVECTOR3(0, 0, 0));
    const CPRefPtr<CPBonus> lost = Place("plate", D3DXVECTOR3(9, 0, 0));
    EXPECT_EQ(Effects(), (std::vector<Effect>{{"appear", {0, 0, 1}}, {"appear", {0, 0, 1}}}));
    // 29.5 s in, under the 30 s wait, the player reaches the cash bonus. At 30 s the plate expires
    // where it stood. By then the taken cash bonus has also left the live list.
    Pass(29.0f);
    MovePlayer(D3DXVECTOR3(0.5f, 0, 0));
    Pass(0.5f);
    EXPECT_EQ(Effects().back(), (Effect{"taken", {0, 0, 5}}));
    EXPECT_EQ(Live<CPSimpleShot>().back()->GetLaunchPosition(), D3DXVECTOR3(0, 0, 0));
    Pass(0.5f);
    EXPECT_EQ(Effects().back(), (Effect{"expire", {0, 0, 1}}));
    EXPECT_EQ(Live<CPSimpleShot>().back()->GetLaunchPosition(), D3DXVECTOR3(9, 0, 0));
    EXPECT_EQ(Live<CPBonus>().size(), 0u);
}

TEST_F(BonusTest, NoTimeToWaitExpiresAtOnceEvenUnderThePlayer) {
    // With a wait of 0 the bonus expires in its first pass, before a player at the origin can take
    // it.
    Place("brief");
    Pass(0.01f);
    EXPECT_EQ(LiveNames(), (std::vector<std::string>{"appear", "expire"}));
    EXPECT_EQ(gameData_.Money, 0.0f);
}

TEST_F(BonusTest, NoPlayerVehicleLeavesItWaiting) {
    world_.player = nullptr;
    const CPRefPtr<CPBonus> bonus = Place("cash");
    Pass(1.0f);
    EXPECT_TRUE(bonus->IsWaiting());
}

// The cash reward adds 100 (250 to 350). The menu is told the sum with two decimals.
TEST_F(BonusTest, MoneyAddsAHundredAndTellsTheMenuTheNewAmount) {
    gameData_.Money = 250.0f;
    Take("cash");
    EXPECT_EQ(gameData_.Money, 250.0f) << "the reward comes the pass after";
    Pass(0.01f);
    EXPECT_EQ(gameData_.Money, 350.0f);
    EXPECT_EQ(TakeCommands(*gamemenu_), std::vector<std::string>{"change_money(350.00)"});
    EXPECT_EQ(Live<CPBonus>().size(), 0u);
}

TEST_F(BonusTest, ArmourMendsUpToTheMaximumLife) {
    // Life 80 is mended only up to the maximum of 100.
    player_->SetMaxLife(100.0f);
    player_->SetLife(80.0f);
    Take("plate");
    Pass(0.01f);
    EXPECT_EQ(player_->GetLife(), 100.0f);
    EXPECT_EQ(TakeCommands(*gamemenu_), std::vector<std::string>{"update_game_interface()"});
}

TEST_F(BonusTest, SuperChargeStopsAtThreeButStillUpdatesTheMenu) {
    // Each round takes a fresh bonus: 1 charge becomes 2, and 3 stays at 3, yet the interface is
    // refreshed both times.
    for (const int32_t charges : {1, 3}) {
        gameData_.ActiveCar.SuperWeaponCount = charges;
        Take("charge");
        Pass(0.01f);
        EXPECT_EQ(gameData_.ActiveCar.SuperWeaponCount, std::min(charges + 1, 3));
        EXPECT_EQ(TakeCommands(*gamemenu_), std::vector<std::string>{"update_game_interface()"});
    }
}

TEST_F(BonusTest, UnknownKindGrantsNothingAndStaysHidden) {
    gameData_.Money = 5.0f;
    const CPRefPtr<CPBonus> bonus = Take("odd");
    // The gift kind is taken and hidden but, after 10 s more, is still live, with no money and no
    // command.
    Pass(10.0f);
    EXPECT_EQ(Live<CPBonus>().size(), 1u);
    EXPECT_FALSE(bonus->IsVisible());
    EXPECT_EQ(gameData_.Money, 5.0f);
    EXPECT_TRUE(TakeCommands(*gamemenu_).empty());
}

// Passes of 0.1 s of real time; the frame time shrinks with the time scale
// as the frame timer would shrink it.
TEST_F(BonusTest, SlowMotionEasesToHalfSpeedHoldsAndRecoversInTwentySeconds) {
    Take("slow");
    std::vector<float> scales;
    // The loop stops when the bonus leaves the live list, or after 250 passes (25 s) if it never
    // does.
    for (int pass = 0; pass < 250 && !Live<CPBonus>().empty(); ++pass) {
        Pass(0.1f * TimeScale);
        scales.push_back(TimeScale);
        EXPECT_EQ(CNSound::GetSpeedFactor(), TimeScale);
    }
    ASSERT_NEAR(static_cast<double>(scales.size()), 200.0, 1.0) << "it ends after 20 s";
    // After 1 s the scale is eased to about 0.75 and reaches 0.5 by 2 s. It holds through 17.8 s,
    // is rising again at 18.6 s and ends at 1.
    EXPECT_NEAR(scales[9], 0.75f, 0.01f);
    EXPECT_EQ(scales[19], 0.5f);
    EXPECT_EQ(scales[100], 0.5f);
    EXPECT_EQ(scales[177], 0.5f);
    EXPECT_GT(scales[185], 0.5f);
    EXPECT_LT(scales[185], 1.0f);
    EXPECT_EQ(scales.back(), 1.0f);
}

TEST_F(BonusTest, LevelStopDuringSlowMotionRestoresTimeAndSound) {
    Take("slow");
    Pass(0.1f);
    ASSERT_LT(TimeScale, 1.0f);
    // Clearing the shots, as a level stop does, must restore time and sound even mid-effect.
    weapons_->ClearShots();
    EXPECT_EQ(TimeScale, 1.0f);
    EXPECT_EQ(CNSound::GetSpeedFactor(), 1.0f);
}

TEST_F(BonusTest, PooledBonusWaitsAndShowsAgain) {
    const CPRefPtr<CPBonus> bonus = Take("cash");
    Pass(0.01f);
    // Moving the player away keeps the reused bonus from being taken again on placement.
    MovePlayer(D3DXVECTOR3(40, 0, 0));
    // The taken bonus, once its reward pass is over, returns to the pool and is launched again
    // with its timer reset.
    EXPECT_EQ(Place("cash"), bonus);
    EXPECT_TRUE(bonus->IsWaiting());
    EXPECT_TRUE(bonus->IsVisible());
    EXPECT_EQ(bonus->GetTimer(), 0.0f);
}

}  // namespace
