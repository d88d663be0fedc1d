/*
 * Checks the rival and vehicle functions that scripts call: the radar of entries around the
 * player, the searches for the nearest faction member, whether the first rival is far, a rival's
 * damage by model, and the ability, direction, speed and nitro calls on one vehicle.
 * RivalFunctionsTest builds on CarTest with a level that has cameras and a screen 800 pixels wide.
 * Listed appends entries to the level's Opponents list in order, Vehicle builds a CPPlayer with no
 * car, and SetPlayer sets the level's player vehicle. The parameterized suites lay out each case's
 * list and player, run the Lua call, and compare the handle, distance or screen position it
 * returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/PScriptHandles.h"
#include "game/puzzle/PLevel.h"
#include "game/vehicles/CarFixture.h"

namespace car_test {
namespace {

constexpr float kPi = plat::gfxx::D3DX_PI;
constexpr int32_t kScreenWidth = 800;

// The script's text that turns back into the object's handle.
std::string HandleOf(CPRefObject* object) { return "StringToPointer('" + CPScriptHandles::Format(object) + "')"; }

// std::stod throws if the global is not numeric text, which fails the test at that point.
double Global(const CPLuaScript& script, const char* name) { return std::stod(ScriptGlobal(script, name)); }

// A level with its cameras, in a game with cars, 800 pixels wide.
class RivalFunctionsTest : public CarTest {
protected:
    RivalFunctionsTest() {
        level_->CreateCameras();
        // Radar x positions are measured from this width, so the expected screen x is kScreenWidth
        // + c.x.
        g_Settings.screenWidth = kScreenWidth;
    }

    // A vehicle without a car; bits < 0 puts a plain object in the list.
    CPRefPtr<CPGameObject> Listed(const D3DXVECTOR3& position, int32_t bits, float damage = 0.0f,
                                  const std::string& model = std::string()) {
        CPRefPtr<CPGameObject> entry;
        // A plain CPGameObject has no faction, damage or model, so a search has to step over it.
        if (bits < 0) {
            entry = new CPGameObject("scenery");
        } else {
            entry = Vehicle(position, bits, damage, model);
        }
        entry->SetPosition(position);
        // The push order becomes the list index that NearestCase::found and the listed vector
        // refer to.
        level_->Opponents.push_back(entry);
        return entry;
    }

    // The vehicle is not added to any list, and having no car it answers the "no car" branches of
    // the speed and ability calls.
    static CPRefPtr<CPPlayer> Vehicle(const D3DXVECTOR3& position, int32_t bits, float damage = 0.0f,
                                      const std::string& model = std::string()) {
        CPRefPtr<CPPlayer> vehicle(new CPPlayer);
        vehicle->SetPosition(position);
        vehicle->SetFactionBits(bits);
        vehicle->SetDamage(damage);
        vehicle->SetModelName(model);
        return vehicle;
    }

    // Replaces any earlier player vehicle of the level.
    void SetPlayer(const D3DXVECTOR3& position, int32_t bits) { level_->PlayerVehicle = Vehicle(position, bits); }

    std::unique_ptr<CPLevel> level_ = std::make_unique<CPLevel>();
};

// ---- The radar.

struct RadarCase {
    const char* name;
    float heading;
    float levelSize;
    plat::gfxx::D3DXVECTOR2 offset;  // from the player
    int32_t playerBits;
    const char* model;
    float x;  // from the screen's right edge
    float y;
    bool ally;
};

void PrintTo(const RadarCase& c, std::ostream* out) { *out << c.name; }

class RadarTest : public RivalFunctionsTest, public testing::WithParamInterface<RadarCase> {};

TEST_P(RadarTest, PlacesTheEntryRoundThePlayer) {
    const RadarCase& c = GetParam();
    const D3DXVECTOR3 player(100.0f, 200.0f, 5.0f);
    SetPlayer(player, c.playerBits);
    // A level of 6000 gives half the pixels per unit of a level of 1000, so in LargerLevelsShrink
    // 600 units east land where 300 do in EastUnturned, at −59.
    level_->LevelSizeX = c.levelSize;
    // Heading pi/2 leaves north up the screen. Heading pi moves an entry 300 east to −109, 150,
    // the same place as an entry 300 south at pi/2.
    level_->GetCamera()->ZAngle = c.heading;
    // The radar's one entry is read from this table keyed by model name, placed at the player's
    // position plus the case's offset.
    gameData_.ModelValues[c.model] = {player.x + c.offset.x, player.y + c.offset.y};
    const CPRefPtr<CPLuaScript> script = RunProbe("n, t = GetAIPositions() x, y, ally = t[1], t[2], t[3]");
    // n counts the table's values, three for each entry (x, y, ally), so one entry gives 3.
    EXPECT_EQ(ScriptGlobal(*script, "n"), "3");
    // The cases put the player 109 pixels left of the right edge and 100 down. 300 units add 50
    // pixels, so east gives x −59 and south gives y 150. At 600 south y reaches 200 and stays. At
    // 603 south or 600 west the entry goes off to x +50, which is 850, while y is still worked out
    // (200.5). 6000 units east and north give 891 and −900, since there is no bound on those
    // sides.
    EXPECT_NEAR(Global(*script, "x"), kScreenWidth + c.x, 1e-3);
    EXPECT_NEAR(Global(*script, "y"), c.y, 1e-3);
    EXPECT_EQ(ScriptGlobal(*script, "ally"), c.ally ? "true" : "false");
}

// 300 units at the smallest scale of 1/3000 are 50 pixels; heading pi/2
// does not turn the picture.
INSTANTIATE_TEST_SUITE_P(
    Entries, RadarTest,
    testing::Values(RadarCase{"EastUnturned", kPi / 2, 1000.0f, {300.0f, 0.0f}, 1, "palen", -59.0f, 100.0f, true},
                    RadarCase{"HeadingPiTurnsAQuarter", kPi, 1000.0f, {300.0f, 0.0f}, 2, "palen", -109.0f, 150.0f,
                              false},
                    RadarCase{"SouthIsDownTheScreen", kPi / 2, 1000.0f, {0.0f, -300.0f}, 2, "tolmar", -109.0f, 150.0f,
                              true},
                    RadarCase{"BottomEdgeStays", kPi / 2, 1000.0f, {0.0f, -600.0f}, 3, "merrin_v", -109.0f, 200.0f,
                              false},
                    RadarCase{"PastTheBottomGoesOff", kPi / 2, 1000.0f, {0.0f, -603.0f}, 3, "quell_rs", 50.0f, 200.5f,
                              true},
                    RadarCase{"PastTheLeftGoesOff", kPi / 2, 1000.0f, {-600.0f, 0.0f}, 1, "tolmar", 50.0f, 100.0f,
                              false},
                    RadarCase{"NoRightOrTopBound", kPi / 2, 1000.0f, {6000.0f, 6000.0f}, 0, "palen", 891.0f, -900.0f,
                              false},
                    RadarCase{"LargerLevelsShrink", kPi / 2, 6000.0f, {600.0f, 0.0f}, 1, "dorvik_40_", -59.0f, 100.0f,
                              true}),
    [](const testing::TestParamInfo<RadarCase>& info) { return std::string(info.param.name); });

TEST_F(RivalFunctionsTest, RadarListsEveryEntryAsThreeKeys) {
    SetPlayer({}, 1);
    level_->GetCamera()->ZAngle = kPi / 2;
    gameData_.ModelValues["palen"] = {300.0f, 0.0f};
    gameData_.ModelValues["tolmar"] = {0.0f, -300.0f};
    const CPRefPtr<CPLuaScript> script = RunProbe(R"(
local n, t = GetAIPositions()
local keys = 0
for _ in pairs(t) do keys = keys + 1 end
local first = t[1] .. "," .. t[2] .. "," .. tostring(t[3])
local second = t[4] .. "," .. t[5] .. "," .. tostring(t[6])
if first > second then first, second = second, first end
result = n .. "|" .. keys .. "|" .. first .. "|" .. second
)");
    // Sorting the two triples as strings makes the check independent of the order the radar lists
    // them in. palen, 300 east, shows at 741, 100 (800 − 59) as an ally; tolmar, 300 south, shows
    // at 691, 150 and is not an ally.
    EXPECT_EQ(ScriptGlobal(*script, "result"), "6|6|691,150,false|741,100,true");

    gameData_.ModelValues.clear();
    // An empty model table still returns a count of 0 and an empty table, but with no player the
    // call returns nothing at all.
    EXPECT_EQ(ProbeResults("GetAIPositions()"), "0,{}");
    level_->PlayerVehicle = nullptr;
    EXPECT_EQ(ProbeResults("GetAIPositions()"), "") << "no player, no radar";
}

// ---- The nearest faction member to the origin.

constexpr int32_t kPlain = -1;
// kPlain marks a list entry as a plain object, kNone a search that should find nothing, and
// kPlayer, which is no list index any case uses, marks a search expected to find the player
// vehicle.
constexpr int32_t kNone = -1;
constexpr int32_t kPlayer = 100;

struct ListedCar {
    float x;
    int32_t bits;
    float damage;
};

struct NearestCase {
    const char* name;
    const char* function;
    std::vector<ListedCar> list;
    // The player is placed at (0, playerX, 0), so its distance from the origin equals playerX.
    int32_t playerBits;  // no player when negative
    float playerX;
    bool flag;
    int32_t found;  // list index, kPlayer or kNone
    float distance;
};

void PrintTo(const NearestCase& c, std::ostream* out) { *out << c.name; }

class NearestTest : public RivalFunctionsTest, public testing::WithParamInterface<NearestCase> {};

TEST_P(NearestTest, FindsTheNearestQualifyingVehicle) {
    const NearestCase& c = GetParam();
    std::vector<CPRefPtr<CPGameObject>> listed;
    for (const ListedCar& car : c.list) {
        // Alternate sides: equal x means equal distance.
        const float side = listed.size() % 2 == 0 ? 1.0f : -1.0f;
        listed.push_back(Listed(D3DXVECTOR3(side * car.x, 0.0f, 0.0f), car.bits, car.damage));
    }
    if (c.playerBits >= 0) {
        SetPlayer(D3DXVECTOR3(0.0f, c.playerX, 0.0f), c.playerBits);
    }
    // The flag is passed as a fourth argument only when the case sets it.
    const std::string call = std::string(c.function) + "(0, 0, 0" + (c.flag ? ", true)" : ")");
    const std::string result =
        ProbeResult("local x, y, z, v, d = " + call + " result = v and PointerToString(v) .. ',' .. d or 'none'");
    if (c.found == kNone) {
        EXPECT_EQ(result, "none");
        return;
    }
    CPRefObject* const expected =
        c.found == kPlayer ? level_->PlayerVehicle.Get() : listed[static_cast<size_t>(c.found)].Get();
    // The distance is compared as integer text, so the expected value is cut to an int before it
    // is formatted.
    EXPECT_EQ(result, CPScriptHandles::Format(expected) + "," + std::to_string(static_cast<int>(c.distance)));
}

// Read together, the cases show the following. A tie goes to the later entry, and the player wins
// only when strictly nearer. Damage 100 disqualifies a member and 99 does not. Faction 4 at damage
// 150 counts only with the flag. Without the flag only the first five entries are looked at, so a
// faction-1 car in sixth place is missed, and the flag reaches it. 10000 is in range and 10001 is
// not. The Duskvane search takes faction 2 even at damage 500, and looks at five entries even with
// the flag set.
INSTANTIATE_TEST_SUITE_P(
    Searches, NearestTest,
    testing::Values(
        NearestCase{"TieGoesToTheLaterVehicle", "GetNearestSunvanePlayer", {{10, 1, 0}, {10, 1, 0}}, -1, 0, false, 1,
                    10},
        NearestCase{"PlayerAtTheSameDistanceLoses", "GetNearestSunvanePlayer", {{10, 1, 0}}, 1, 10, false, 0, 10},
        NearestCase{"StrictlyNearerPlayerWins", "GetNearestSunvanePlayer", {{10, 1, 0}}, 1, 5, false, kPlayer, 5},
        NearestCase{"PlayerOfTheOtherSideIsSkipped", "GetNearestSunvanePlayer", {{10, 1, 0}}, 2, 5, false, 0, 10},
        NearestCase{"DestroyedMemberIsSkipped", "GetNearestSunvanePlayer", {{10, 1, 100}, {20, 1, 99}}, -1, 0, false,
                    1, 20},
        NearestCase{"FlagFindsDestroyedExtended", "GetNearestSunvanePlayer", {{10, 4, 150}}, -1, 0, true, 0, 10},
        NearestCase{"NoFlagNoExtended", "GetNearestSunvanePlayer", {{10, 4, 150}}, -1, 0, false, kNone, 0},
        NearestCase{"OnlyTheFirstFive",
                    "GetNearestSunvanePlayer",
                    {{1, kPlain, 0}, {1, 2, 0}, {1, 2, 0}, {1, kPlain, 0}, {1, 2, 0}, {10, 1, 0}},
                    -1,
                    0,
                    false,
                    kNone,
                    0},
        NearestCase{"FlagSearchesTwenty",
                    "GetNearestSunvanePlayer",
                    {{1, kPlain, 0}, {1, 2, 0}, {1, 2, 0}, {1, kPlain, 0}, {1, 2, 0}, {10, 1, 0}},
                    -1,
                    0,
                    true,
                    5,
                    10},
        NearestCase{"AtTheLimitFound", "GetNearestSunvanePlayer", {{10000, 1, 0}}, -1, 0, false, 0, 10000},
        NearestCase{"BeyondTheLimitNothing", "GetNearestSunvanePlayer", {{10001, 1, 0}}, 1, 10002, false, kNone, 0},
        NearestCase{"DuskvaneFindsDestroyed", "GetNearestDuskvanePlayer", {{10, 1, 0}, {20, 2, 500}}, -1, 0, false,
                    1, 20},
        NearestCase{"DuskvanePlayerStrictlyNearer", "GetNearestDuskvanePlayer", {{10, 2, 0}}, 2, 5, false, kPlayer,
                    5},
        NearestCase{"DuskvaneIgnoresTheFlag",
                    "GetNearestDuskvanePlayer",
                    {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {10, 2, 0}},
                    -1,
                    0,
                    true,
                    kNone,
                    0}),
    [](const testing::TestParamInfo<NearestCase>& info) { return std::string(info.param.name); });

// ---- The first rival's distance, a rival's damage.

TEST_F(RivalFunctionsTest, TheFirstVehicleIsFarOnlyBeyondAHundred) {
    EXPECT_EQ(ProbeResults("IsEnemyDistance()"), "false") << "no player";
    SetPlayer({}, 1);
    EXPECT_EQ(ProbeResults("IsEnemyDistance()"), "false") << "no vehicles";
    // √(60² + 80²) = 100 exactly, which is not yet far. Moving z to 80.5 takes it just past 100.
    // The second vehicle at 500 never makes the answer true, so only the first entry counts.
    const CPRefPtr<CPGameObject> first = Listed(D3DXVECTOR3(60.0f, 0.0f, 80.0f), 2);
    Listed(D3DXVECTOR3(500.0f, 0.0f, 0.0f), 2);
    EXPECT_EQ(ProbeResults("IsEnemyDistance()"), "false") << "exactly 100";
    first->SetPosition(D3DXVECTOR3(60.0f, 0.0f, 80.5f));
    EXPECT_EQ(ProbeResults("IsEnemyDistance()"), "true");
}

TEST_F(RivalFunctionsTest, DamageOfTheFirstVehicleOfTheTranslatedModel) {
    Listed({}, 1, 30.0f, "palen");
    Listed({}, 1, 50.0f, "palen");
    for (int i = 0; i < 4; ++i) {
        Listed({}, kPlain);
    }
    Listed({}, 2, 70.0f, "merrin_grand");
    // Both palen entries match, and the first listed one answers with 30 rather than the second's
    // 50.
    EXPECT_EQ(ProbeResults("GetAIDamage('palen_52')"), "30");
    EXPECT_EQ(ProbeResults("GetAIDamage('palen')"), "30") << "other names pass unchanged";
    // 'merrin_v' is answered by the entry whose model is "merrin_grand", found after four plain
    // objects.
    EXPECT_EQ(ProbeResults("GetAIDamage('merrin_v')"), "70") << "the whole list is walked";
    EXPECT_EQ(ProbeResults("GetAIDamage('quell_rs')"), "0");
    EXPECT_EQ(ProbeResults("GetAIDamage()"), "0");
}

// ---- A driven vehicle.

TEST_F(RivalFunctionsTest, AbilitiesDirectionAndSpeedOfAVehicle) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription);
    const std::string v = HandleOf(vehicle.Get());
    RunProbe("SetAbilitiesCountAI(" + v + ", 3.9)");
    // The stored count is cut toward zero: 3.9 gives 3 and −2.7 gives −2.
    EXPECT_EQ(ProbeResults("ActivateAbilitiesAI(" + v + ")"), "3");
    RunProbe("SetAbilitiesCountAI(" + v + ", -2.7)");
    EXPECT_EQ(ProbeResults("ActivateAbilitiesAI(" + v + ")"), "-2");

    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    plat::gfxx::D3DXQUATERNION turn;
    plat::gfxx::D3DXQuaternionRotationAxis(&turn, &up, kPi / 2);
    vehicle->SetRotation(turn);
    const CPRefPtr<CPLuaScript> script = RunProbe("x, y, z = GetPlayerDirectionAI(" + v + ")");
    EXPECT_NEAR(Global(*script, "x"), 1.0, 1e-6);
    EXPECT_NEAR(Global(*script, "y"), 0.0, 1e-6);
    EXPECT_NEAR(Global(*script, "z"), 0.0, 1e-6);

    Body(*vehicle).SetVelocity({3.0f, 4.0f, 0.0f});
    // One simulation step lets the car take up the velocity. The script's answer is compared with
    // the car's own GetSpeed rather than with the 5 that 3 and 4 would give.
    Steps(1);
    EXPECT_NEAR(std::stod(ProbeResults("GetPlayerSpeedAI(" + v + ")")), Car(*vehicle).GetSpeed(), 1e-6);
    EXPECT_GT(Car(*vehicle).GetSpeed(), 0.0f);

    const CPRefPtr<CPPlayer> carless = Vehicle({}, 1);
    // A CPPlayer without a car returns no speed, and its ability count reads as 0.
    EXPECT_EQ(ProbeResults("GetPlayerSpeedAI(" + HandleOf(carless.Get()) + ")"), "") << "no car, no speed";
    EXPECT_EQ(ProbeResults("ActivateAbilitiesAI(" + HandleOf(carless.Get()) + ")"), "0");
}

TEST_F(RivalFunctionsTest, NitroWithTheVehicleAloneCutsThrottleWithMore) {
    const CPRefPtr<CPPlayer> vehicle = MakeVehicle(kFullDescription);
    Car(*vehicle).SetNitroReserve(50.0f);
    const std::string v = HandleOf(vehicle.Get());
    // With a value, the throttle is cut but no nitro is requested.
    ProbeResult("PlayerNitroAI(" + v + ", 1.0)");
    EXPECT_TRUE(vehicle->IsThrottleCut());
    EXPECT_EQ(Car(*vehicle).GetNitroRequest(), 0.0f) << "the value does not switch the nitro on";

    const CPRefPtr<CPPlayer> other = MakeVehicle(kFullDescription);
    Car(*other).SetNitroReserve(50.0f);
    Car(*other).SetNitroRequest(1.0f);
    // Without a value, an existing request of 1.0 is cleared and the throttle is left alone.
    ProbeResult("PlayerNitroAI(" + HandleOf(other.Get()) + ")");
    EXPECT_EQ(Car(*other).GetNitroRequest(), 0.0f);
    EXPECT_FALSE(other->IsThrottleCut());
}

TEST_F(RivalFunctionsTest, AnObjectThatIsNoVehicleIsNoTarget) {
    const CPRefPtr<CPGameObject> object(new CPGameObject("crate"));
    const std::string o = HandleOf(object.Get());
    // Every call returns no values at all when its handle names an object that is not a vehicle.
    for (const std::string& call : {"SetAbilitiesCountAI(" + o + ", 3)", "ActivateAbilitiesAI(" + o + ")",
                                   "GetPlayerSpeedAI(" + o + ")", "GetPlayerDirectionAI(" + o + ")",
                                   "PlayerNitroAI(" + o + ", 1)"}) {
        EXPECT_EQ(ProbeResults(call), "") << call;
    }
}

}  // namespace
}  // namespace car_test
