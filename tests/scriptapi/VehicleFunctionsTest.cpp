/*
 * Runs Lua snippets through ProbeResult against the vehicle script functions and checks what they
 * leave on CPPlayer objects, the game data, the level, the fake physics kit's impulse record and
 * the commands queued to the "main" and "gamemenu" scripts. Vehicles come from the fixture's
 * Vehicle or Player helpers and reach a snippet as a local built by Local from their handle text.
 * MainCommands and MenuCommands take the queued commands, so each read sees only what arrived
 * since the previous one. Pushes picks one body's impulses out of the shared record, in the order
 * they were applied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scriptapi/VehicleScriptFixture.h"

namespace vehicle_script_test {
namespace {

using Commands = std::vector<std::string>;

// Compares each component within 1e-4, for vectors computed in floating point where exact equality
// could fail on rounding, such as the scaled unit velocity in the CheckIntersection test.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

using VehicleFunctionsTest = VehicleScriptTest;

// Trace: life 25 minus 10 gives 15, which is at or below the critical mark of 20, so
// "say_critical()" is queued and the call returns true. Minus 20 from 15 is pinned at 0, the call
// returns false and "player_dead()" is queued. A further hit keeps life at 0 and queues no second
// death, though the interface update is still queued. A nil vehicle returns true and queues
// nothing.
TEST_F(VehicleFunctionsTest, DamageTakesLifeDownToDeathAndReportsTheDeathOnce) {
    const CPRefPtr<CPPlayer> vehicle = Vehicle("quell_rs", 2);
    vehicle->SetLife(25.0f);
    // The prefix declares v and is prepended to every snippet, so each snippet declares v itself.
    const std::string v = Local("v", vehicle.Get());
    EXPECT_EQ(ProbeResult(v + "result = tostring(DamagePlayer(v, 10))"), "true");
    EXPECT_FLOAT_EQ(vehicle->GetLife(), 15.0f);
    EXPECT_EQ(MainCommands(), Commands{"say_critical()"});
    EXPECT_EQ(MenuCommands(), Commands{"update_game_interface()"});

    EXPECT_EQ(ProbeResult(v + "result = tostring(DamagePlayer(v, 20))"), "false");
    EXPECT_EQ(vehicle->GetLife(), 0.0f);
    EXPECT_EQ(MainCommands(), Commands{"player_dead()"});
    EXPECT_EQ(MenuCommands(), Commands{"update_game_interface()"});

    EXPECT_EQ(ProbeResult(v + "result = tostring(DamagePlayer(v, 5))"), "false");
    EXPECT_EQ(vehicle->GetLife(), 0.0f);
    EXPECT_EQ(MainCommands(), Commands{});
    EXPECT_EQ(MenuCommands(), Commands{"update_game_interface()"});

    // With no vehicle, the call still answers true and leaves the menu queue empty.
    EXPECT_EQ(ProbeResult("result = tostring(DamagePlayer(nil, 1000))"), "true") << "no vehicle";
    EXPECT_EQ(MenuCommands(), Commands{});
}

// One row of the critical-mark table: life before the hit, the game data's damage coefficient, the
// raw damage, and whether "say_critical()" should be queued.
struct CriticalCase {
    float life;
    float coefficient;
    float damage;
    bool critical;
};

// The rows place the mark at 20. 20 - 5 = 15 starts at the mark, so nothing is said. 21 - 1 = 20
// lands on it. 21 - 0.5 = 20.5 stays above. 30 - 2 × 5 = 20 shows the coefficient scaling the
// damage before the mark is tested.
TEST_F(VehicleFunctionsTest, CriticalIsSaidOnlyAsLifeFirstReachesTheMark) {
    const CriticalCase cases[] = {
        {20.0f, 1.0f, 5.0f, false},  // already at the mark
        {21.0f, 1.0f, 1.0f, true},   // lands on it
        {21.0f, 1.0f, 0.5f, false},  // stays above
        {30.0f, 2.0f, 5.0f, true},   // the coefficient scales the damage
    };
    const CPRefPtr<CPPlayer> vehicle = Vehicle("quell_rs", 2);
    for (const CriticalCase& c : cases) {
        vehicle->SetLife(c.life);
        // gameData_ is not reset between rows, so each row sets its own coefficient.
        gameData_.DamageCoefficient = c.coefficient;
        // std::to_string gives text such as "5.000000", which Lua reads as a number literal.
        ProbeResult(Local("v", vehicle.Get()) + "DamagePlayer(v, " + std::to_string(c.damage) + ")");
        EXPECT_FLOAT_EQ(vehicle->GetLife(), c.life - c.coefficient * c.damage) << c.life;
        EXPECT_EQ(MainCommands(), c.critical ? Commands{"say_critical()"} : Commands{}) << c.life;
    }
}

TEST_F(VehicleFunctionsTest, KillPlayerTakesTheVehicleOutOfTheWorld) {
    const CPRefPtr<CPPlayer> vehicle = Vehicle("quell_rs", 2);
    ProbeResult(Local("v", vehicle.Get()) + "KillPlayer(v)");
    EXPECT_FALSE(vehicle->IsVisible());
    EXPECT_FALSE(vehicle->IsCollidable());
    EXPECT_EQ(vehicle->GetPhysicData()->GetRigidBody(), nullptr);
    EXPECT_FALSE(vehicle->GetPhysicData()->IsActive());
    // No assertion follows. The four physics updates only have to run over a vehicle whose rigid
    // body has been removed.
    DeltaTime = 0.02f;
    for (int pass = 0; pass < 4; ++pass) {
        physics_->Update();
    }
}

// Reserve before the call, the amount AddNitro adds, and what GetNitro should answer afterwards.
struct NitroCase {
    float reserve;
    float amount;
    float expected;
};

// 90 + 30 is cut to 100. 50 - 200 gives -150 with no lower bound. 10 + 5.5 gives 15.5.
TEST_F(VehicleFunctionsTest, AddNitroBoundsOnlyTheTop) {
    const CPRefPtr<CPPlayer> player = Player();
    for (const NitroCase& c : {NitroCase{90.0f, 30.0f, 100.0f}, NitroCase{50.0f, -200.0f, -150.0f},
                               NitroCase{10.0f, 5.5f, 15.5f}}) {
        Car(*player).SetNitroReserve(c.reserve);
        // Both sides go through the same script result formatting, so the expected number's text
        // does not have to be spelled out here.
        EXPECT_EQ(ProbeResult("AddNitro(" + std::to_string(c.amount) + ") result = GetNitro()"),
                  ProbeResult("result = " + std::to_string(c.expected)));
    }
}

// True only when the reserve is above zero and a request is set. With reserve 10 and no request it
// is false, with request 1 it is true, and an empty reserve makes it false again.
TEST_F(VehicleFunctionsTest, IsNitroNeedsBothReserveAndRequest) {
    const CPRefPtr<CPPlayer> player = Player();
    Car(*player).SetNitroReserve(10.0f);
    EXPECT_EQ(ProbeResult("result = tostring(IsNitro())"), "false");
    Car(*player).SetNitroRequest(1.0f);
    EXPECT_EQ(ProbeResult("result = tostring(IsNitro())"), "true");
    Car(*player).SetNitroReserve(0.0f);
    EXPECT_EQ(ProbeResult("result = tostring(IsNitro())"), "false");
}

// No player vehicle is taken. The setters must do nothing, and select('#', f()) counts the values
// each getter returns, so n stays 0 only if every listed getter returns nothing. The last three
// give 0, false and 0.
TEST_F(VehicleFunctionsTest, WithoutAPlayerThePlayerFunctionsAnswerNothing) {
    EXPECT_EQ(ProbeResult("AddNitro(5) SetAbilitiesCount(3) StopPlayerCar() PlayerApplyImpulse(1, 2, 3) "
                         "local n = 0 "
                         "for _, f in ipairs({GetNitro, IsNitro, GetPlayerDirection, ActivateAbilities, "
                         "IsPlayerMoveForward, GetPlayerDamage, GetPlayerMass, IsPlayerDead}) do "
                         "n = n + select('#', f()) end "
                         "result = n .. ',' .. GetPlayerSpeed() .. ',' .. tostring(IsDamageMsg()) .. ',' .. "
                         "IsDarkLeft()"),
              "0,0,false,0");
}

TEST_F(VehicleFunctionsTest, DrivingInputReachesTheVehicle) {
    const CPRefPtr<CPPlayer> vehicle = Vehicle("tolmar", 2);
    // Steering is passed as the string '0.25' and still arrives as 0.25. SetTimeBonus leaves a
    // time bonus of 4 on this vehicle.
    ProbeResult(Local("v", vehicle.Get()) + "SetCarParams(v, 0.8, '0.25') SetTimeBonus(v)");
    EXPECT_FLOAT_EQ(vehicle->GetThrottle(), 0.8f);
    EXPECT_FLOAT_EQ(vehicle->GetSteering(), 0.25f);
    EXPECT_EQ(vehicle->GetTimeBonus(), 4.0f);
}

TEST_F(VehicleFunctionsTest, EngineMomentIsSetOnlyWhileTheLevelIsNotStopped) {
    const CPRefPtr<CPPlayer> player = Player();
    ProbeResult("SetEngineMoment(3.5)");
    EXPECT_EQ(Car(*player).GetEngineMoment(), 3.5f);
    // Once the level is stopped, SetEngineMoment is ignored and the moment stays 3.5.
    level_->Stopped = true;
    ProbeResult("SetEngineMoment(7)");
    EXPECT_EQ(Car(*player).GetEngineMoment(), 3.5f);
}

TEST_F(VehicleFunctionsTest, AbilitiesAndPlayerType) {
    Player();
    gameData_.MaxAbilityCount = 5;
    // 3.9 is cut to 3. ActivateAbilities returns the count and then the game data's maximum, here
    // 3 and 5.
    EXPECT_EQ(ProbeResult("SetAbilitiesCount(3.9) SetPlayerType(0) "
                         "result = table.concat({ActivateAbilities()}, ',')"),
              "3,5");
    EXPECT_EQ(gameData_.PlayerType, 10) << "0 is true to Lua";
    // Lua treats only false and nil as false, which is why 0 above gave type 10 and false gives 9.
    ProbeResult("SetPlayerType(false)");
    EXPECT_EQ(gameData_.PlayerType, 9);
}

// A quarter turn about +Z maps -Y, (0, -1, 0), to (1, 0, 0). The script rounds to three decimals
// so float noise from the rotation does not show in the text.
TEST_F(VehicleFunctionsTest, TheDirectionIsTheTurnedMinusY) {
    const CPRefPtr<CPPlayer> player = Player();
    plat::gfxx::D3DXQUATERNION quarter;
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    plat::gfxx::D3DXQuaternionRotationAxis(&quarter, &up, plat::gfxx::D3DX_PI / 2.0f);
    player->SetRotation(quarter);
    EXPECT_EQ(ProbeResult("local function r(v) return math.floor(v * 1000 + 0.5) / 1000 end "
                         "local x, y, z = GetPlayerDirection() result = r(x) .. ',' .. r(y) .. ',' .. r(z)"),
              "1,0,0");
}

// The velocity given to the body and whether IsPlayerMoveForward should answer true.
struct MotionCase {
    kit::Vec3 velocity;
    bool forward;
};

// The eye at the origin and the centre at (10, 0, 0) make the view +X. The rows show forward as a
// non-negative dot product with the view. At rest, 0 counts, and (0, 3) is exactly a quarter turn
// and counts. (-1, 5) gives -1 and fails, and (-4, 0) gives -4 and fails.
TEST_F(VehicleFunctionsTest, MovingForwardIsWithinAQuarterTurnOfTheView) {
    const CPRefPtr<CPPlayer> player = Player();
    level_->PathCamera = new CPCamera;
    level_->PathCamera->View->SetEye(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    level_->PathCamera->Centre = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    const MotionCase cases[] = {
        {{0.0f, 0.0f, 0.0f}, true},  {{5.0f, 1.0f, 0.0f}, true},   {{0.0f, 3.0f, 0.0f}, true},
        {{-1.0f, 5.0f, 0.0f}, false}, {{-4.0f, 0.0f, 0.0f}, false},
    };
    for (const MotionCase& c : cases) {
        Drive(*player, c.velocity);
        EXPECT_EQ(ProbeResult("result = tostring(IsPlayerMoveForward())"), c.forward ? "true" : "false")
            << c.velocity.x << "," << c.velocity.y;
    }
    // The body keeps the last row's velocity, (-4, 0, 0). A fixed target at -10 turns the view to
    // -X, so the same motion now counts as forward.
    level_->PathCamera->FixedView = true;
    level_->PathCamera->FixedTarget = D3DXVECTOR3(-10.0f, 0.0f, 0.0f);
    EXPECT_EQ(ProbeResult("result = tostring(IsPlayerMoveForward())"), "true") << "the fixed view looks back";
}

TEST_F(VehicleFunctionsTest, MassOfTheAttachment) {
    const CPRefPtr<CPPlayer> player = Vehicle("player", 0, {0, 0, 1}, 3.0f);
    level_->Player = player;
    level_->TakePlayerVehicle();
    const CPRefPtr<CPGameObject> bare(new CPGameObject("bare"));
    // With no argument, GetPlayerMass reads the taken player vehicle's mass of 3. A plain game
    // object and nil both give 0.
    EXPECT_EQ(ProbeResult(Local("b", bare.Get()) + "result = GetPlayerMass() .. ',' .. GetPlayerMass(b) .. "
                                                   "',' .. GetPlayerMass(nil)"),
              "3,0,0");
}

// Death is at damage 100. 'merrin_v' and the model name 'merrin_grand' both answer true, with the
// 100-damage merrin listed ahead of the undamaged one of the same model. 'tolmar_s9' is false.
// With no argument the player vehicle is read, and 99 is not yet dead. 'dorvik_40' also names the
// player, whose model is "dorvik_40_". An unknown name answers false.
TEST_F(VehicleFunctionsTest, IsPlayerDeadNamesAVehicleByScriptOrModelName) {
    const CPRefPtr<CPPlayer> first = Vehicle("tolmar", 2);
    const CPRefPtr<CPPlayer> merrin = Vehicle("merrin_grand", 2);
    const CPRefPtr<CPPlayer> second = Vehicle("merrin_grand", 2);
    level_->Opponents = {first, merrin, second};
    const CPRefPtr<CPPlayer> player = Player("dorvik_40_", 1);
    merrin->SetDamage(100.0f);
    second->SetDamage(0.0f);
    player->SetDamage(99.0f);
    EXPECT_EQ(ProbeResult("result = tostring(IsPlayerDead('merrin_v')) .. tostring(IsPlayerDead('merrin_grand')) .. "
                         "tostring(IsPlayerDead('tolmar_s9')) .. tostring(IsPlayerDead()) .. "
                         "tostring(IsPlayerDead('dorvik_40')) .. tostring(IsPlayerDead('nobody'))"),
              "truetruefalsefalsefalsefalse");
    player->SetDamage(100.0f);
    EXPECT_EQ(ProbeResult("result = tostring(IsPlayerDead()) .. tostring(IsPlayerDead('dorvik_40'))"),
              "truetrue");
}

// Each function gives 1 while any vehicle of its faction among the first five opponents is alive,
// else 0. Four alive faction-1 vehicles still give only 1. Faction 2's only member in the first
// five is dead, and the live faction-2 sixth is not counted, hence "01".
TEST_F(VehicleFunctionsTest, SidesLeftCountTheFirstFiveOfTheList) {
    std::vector<CPRefPtr<CPGameObject>> list;
    for (int i = 0; i < 5; ++i) {
        CPRefPtr<CPPlayer> vehicle(new CPPlayer);
        vehicle->SetFactionBits(i == 2 ? 2 : 1);
        vehicle->SetDamage(i == 2 ? 100.0f : 0.0f);
        list.push_back(vehicle);
    }
    CPRefPtr<CPPlayer> sixth(new CPPlayer);
    sixth->SetFactionBits(2);
    list.push_back(sixth);
    level_->Opponents = list;
    EXPECT_EQ(ProbeResult("result = IsDarkLeft() .. IsLightLeft()"), "01");
    // 99.9 is below the death mark, so the faction-2 vehicle at index 2 counts again.
    static_cast<CPPlayer*>(list[2].Get())->SetDamage(99.9f);
    EXPECT_EQ(ProbeResult("result = IsDarkLeft() .. IsLightLeft()"), "11");
}

// True when either the player vehicle's own damage message or, with no player vehicle, the level's
// DamageMessage is set. Neither is set at first.
TEST_F(VehicleFunctionsTest, DamageMessageOfTheLevelOrItsOwnVehicle) {
    EXPECT_EQ(ProbeResult("result = tostring(IsDamageMsg())"), "false");
    Player()->SetDamageMessage(true);
    EXPECT_EQ(ProbeResult("result = tostring(IsDamageMsg())"), "true");
    level_->Player = nullptr;
    level_->DamageMessage = true;
    EXPECT_EQ(ProbeResult("result = tostring(IsDamageMsg())"), "true");
}

TEST_F(VehicleFunctionsTest, GloomOfTheVehicleHandedIn) {
    const CPRefPtr<CPPlayer> vehicle = Vehicle("tolmar", 2);
    vehicle->SetInGloom(true);
    const CPRefPtr<CPGameObject> notAVehicle(new CPGameObject("box"));
    // IsInGloom reads the flag only from a vehicle. A plain game object answers false.
    EXPECT_EQ(ProbeResult(Local("v", vehicle.Get()) + Local("b", notAVehicle.Get()) +
                          "result = tostring(IsInGloom(v)) .. tostring(IsInGloom(b))"),
              "truefalse");
}

// With three arguments the impulse is applied at the vehicle's position. With six, the first three
// are the point and the last three are the impulse.
TEST_F(VehicleFunctionsTest, PlayerImpulseTakesAPointOnlyWithFourOrMoreArguments) {
    const CPRefPtr<CPPlayer> player = Player();
    player->SetPosition(D3DXVECTOR3(5.0f, 6.0f, 7.0f));
    ProbeResult("PlayerApplyImpulse(1, 2, 3) PlayerApplyImpulse(10, 20, 30, 4, 5, 6)");
    const std::vector<Push> pushes = Pushes(*player);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].impulse, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(pushes[0].point, D3DXVECTOR3(5, 6, 7));
    EXPECT_EQ(pushes[1].impulse, D3DXVECTOR3(4, 5, 6));
    EXPECT_EQ(pushes[1].point, D3DXVECTOR3(10, 20, 30));
}

TEST_F(VehicleFunctionsTest, StopPlayerCarPushesAgainstItsVelocity) {
    const CPRefPtr<CPPlayer> player = Player();
    Drive(*player, {1.0f, -2.0f, 0.5f});
    ProbeResult("StopPlayerCar()");
    ASSERT_EQ(Pushes(*player).size(), 1u);
    // The impulse is -4 times the velocity (1, -2, 0.5) for this vehicle of mass 1.
    EXPECT_EQ(Pushes(*player)[0].impulse, D3DXVECTOR3(-4.0f, 8.0f, -2.0f));
}

TEST_F(VehicleFunctionsTest, JumpPushesAnyRigidBody) {
    const CPRefPtr<CPPlayer> vehicle = Vehicle("tolmar", 2, {1, 2, 3});
    // Jump applies its impulse at the vehicle's position (1, 2, 3). Only ApplyImpulse's impulse is
    // checked.
    ProbeResult(Local("v", vehicle.Get()) + "Jump(v, 0, 0, 9) ApplyImpulse(v, 1, 0, 0)");
    const std::vector<Push> pushes = Pushes(*vehicle);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].impulse, D3DXVECTOR3(0, 0, 9));
    EXPECT_EQ(pushes[0].point, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(pushes[1].impulse, D3DXVECTOR3(1, 0, 0));
}

// Model and faction bits of the thrown vehicle, then the expected upward impulse per unit of mass
// and the expected point's Y offset.
struct ThrowCase {
    const char* model;
    int32_t faction;
    float lift;
    float behind;
};

// Faction bits 1 and 5 both have the low bit set and get a push, while 2 and 0 do not. The lift
// and the offset depend on the model: dorvik_40_ gets 31.25 and 2, palen gets 62.5 and 1. The
// impulse is lift times the mass of 2, at height 1 of the position.
TEST_F(VehicleFunctionsTest, ThrowPlayerTipsOnlySunvaneVehicles) {
    const ThrowCase cases[] = {
        {"dorvik_40_", 1, 31.25f, 2.0f}, {"palen", 1, 62.5f, 1.0f}, {"palen", 5, 62.5f, 1.0f},
        {"quell_rs", 2, 0.0f, 0.0f},     {"palen", 0, 0.0f, 0.0f},
    };
    for (const ThrowCase& c : cases) {
        const CPRefPtr<CPPlayer> vehicle = Vehicle(c.model, c.faction, {0, 0, 1}, 2.0f);
        ProbeResult(Local("v", vehicle.Get()) + "ThrowPlayer(v)");
        const std::vector<Push> pushes = Pushes(*vehicle);
        // A failing row stops the whole test here, so later rows are not reported.
        ASSERT_EQ(pushes.size(), c.lift > 0.0f ? 1u : 0u) << c.model << c.faction;
        if (!pushes.empty()) {
            EXPECT_EQ(pushes[0].impulse, D3DXVECTOR3(0.0f, 0.0f, c.lift * 2.0f));
            ExpectNear(pushes[0].point, D3DXVECTOR3(0.0f, c.behind, 1.0f));
        }
    }
}

// The player and five tolmar opponents move at (0, 3, 4), which has length 5 and unit (0, 0.6,
// 0.8). Each faction-2 vehicle inside the zone is expected to take 72 against that unit, (0,
// -43.2, -57.6). Faction 1 at index 1, the one at x 20, and the sixth opponent take nothing. The
// undriven one takes a zero push.
TEST_F(VehicleFunctionsTest, CheckIntersectionPushesBackTheDuskvaneOnesInTheZone) {
    const CPRefPtr<CPPlayer> player = Player("quell_rs", 2);
    std::vector<CPRefPtr<CPPlayer>> listed;
    for (int i = 0; i < 6; ++i) {
        const bool far = i == 3;
        listed.push_back(Vehicle("tolmar", i == 1 ? 1 : 2, {far ? 20.0f : 1.0f, 0, 1}));
    }
    // listed[4] is left out of the driving loop below, so its velocity stays zero.
    CPRefPtr<CPPlayer> resting = listed[4];
    level_->Opponents.assign(listed.begin(), listed.end());
    for (const CPRefPtr<CPPlayer>& vehicle : {player, listed[0], listed[1], listed[2], listed[3], listed[5]}) {
        Drive(*vehicle, {0.0f, 3.0f, 4.0f});
    }
    ProbeResult("CheckIntersection(0, 0, 999, 5)");
    for (const CPRefPtr<CPPlayer>& vehicle : {player, listed[0], listed[2]}) {
        ASSERT_EQ(Pushes(*vehicle).size(), 1u);
        ExpectNear(Pushes(*vehicle)[0].impulse, D3DXVECTOR3(0.0f, -0.6f * 72.0f, -0.8f * 72.0f));
    }
    EXPECT_EQ(Pushes(*resting).size(), 1u);
    EXPECT_EQ(Pushes(*resting)[0].impulse, D3DXVECTOR3()) << "at rest";
    EXPECT_TRUE(Pushes(*listed[1]).empty()) << "Sunvane";
    EXPECT_TRUE(Pushes(*listed[3]).empty()) << "outside the zone";
    EXPECT_TRUE(Pushes(*listed[5]).empty()) << "the sixth of the list";
}

}  // namespace
}  // namespace vehicle_script_test
