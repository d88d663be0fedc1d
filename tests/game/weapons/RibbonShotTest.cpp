/*
 * Exercises the ribbon shots that kTable defines, tracers and gauss shots, on the shared
 * WeaponsTest fixture: each test loads the table, fires a weapon, advances the world with Pass and
 * reads the live shots back. The kind tests run once per KindCase and check the gap between head
 * and tail, the fade once the flight ends, and the quad that faces the eye. Impacts are counted as
 * live CPSimpleShot objects, because the "hit" weapon is a simple shot that stays where it lands.
 * Hits on level objects are observed through DamageRecorder controllers and the commands of test
 * scripts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "game/weapons/PGaussShot.h"
#include "game/weapons/PSimpleShot.h"
#include "game/weapons/PTrasser.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::TakeCommands;
using weapons_test::DamageRecorder;
using weapons_test::SideCase;
using weapons_test::WeaponsTest;

// Speed 100, damage 10, half width 0.5, impact weapon "hit" (a simple shot
// left where it lands, so its launches can be read); tracers push with 2.
constexpr const char* kTable =
    "hit simple mark.rdf;player;0;0;x;none\n"
    "tr trasser player;100;10;0.5;error.tga;simple.fx;5;hit;2;none\n"
    "etr trasser enemy;100;10;0.5;error.tga;simple.fx;5;hit;2;none\n"
    "gs gauss player;100;10;0.5;error.tga;simple.fx;5;hit;none\n"
    "egs gauss enemy;100;10;0.5;error.tga;simple.fx;5;hit;none\n"
    "short trasser player;100;10;0.5;error.tga;simple.fx;5;hit;none\n";

// One ribbon kind for the parameterised tests: a readable name for the test suffix, the weapon
// name in kTable, and the tail's expected share.
struct KindCase {
    std::string name;
    std::string weapon;
    // Tail distance over head distance while the head flies, and the tail's share of the speed
    // once fading: 0.2 makes a tracer's tail cover 2 units per 0.1 s pass.
    float tailFactor;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// The gauss shot's tail lags less (0.05 against 0.2), so its streak behind the head is longer.
const std::vector<KindCase> kKinds = {{"Tracer", "tr", 0.2f}, {"Gauss", "gs", 0.05f}};

class RibbonShotTest : public WeaponsTest {
protected:
    // A table that fails to load stops the test here rather than at a later Fire.
    void SetUp() override {
        WeaponsTest::SetUp();
        ASSERT_TRUE(Load(kTable));
    }

    // First live ribbon shot, or null once none is live; the tests use the null to see a shot
    // finish.
    CPRefPtr<CPRibbonShot> Shot() const {
        const std::vector<CPRefPtr<CPRibbonShot>> shots = Live<CPRibbonShot>();
        return shots.empty() ? nullptr : shots.front();
    }

    std::vector<CPRefPtr<CPSimpleShot>> Impacts() const { return Live<CPSimpleShot>(); }

    // Vertex 1 is the head-side corner (the eye test finds it at the head's x with u 1); its u0
    // follows the remaining streak as a share of the streak at impact.
    static float HeadU(const CPRibbonShot& shot) { return shot.GetRibbon()->GetWorldVertices().at(1).u0; }

    // Compares each component on its own, so a failure names the axis that differs.
    static void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    }
};

class RibbonKindTest : public RibbonShotTest, public ::testing::WithParamInterface<KindCase> {};

// Ten steps of 10 units in open ground, then one more passes the range.
TEST_P(RibbonKindTest, StreakGrowsUntilTheRangeThenFadesAfterAnUpwardImpact) {
    const KindCase& c = GetParam();
    Fire(c.weapon, D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(1, 0, 0));
    const CPRefPtr<CPRibbonShot> shot = Shot();
    ASSERT_TRUE(shot);
    // Fifteen passes of 0.1 s at speed 100 move the head 10 units each, to 150 units out, without
    // fading.
    for (int pass = 0; pass < 15; ++pass) {
        Pass(0.1f);
        // The tail stays at tailFactor of the head's distance, so the gap is the rest: a tracer 50
        // units out has a streak of 0.8 × 50 = 40.
        EXPECT_NEAR(shot->GetHead().x - shot->GetTail().x, (1.0f - c.tailFactor) * shot->GetHeadDistance(), 1e-3f);
    }
    EXPECT_FALSE(shot->IsFading());
    EXPECT_TRUE(Impacts().empty());
    // The sixteenth pass takes the head to x 160 and ends its flight; the impact weapon is
    // launched there, pointing up.
    Pass(0.1f);
    EXPECT_TRUE(shot->IsFading());
    ASSERT_EQ(Impacts().size(), 1u);
    ExpectNear(Impacts()[0]->GetLaunchPosition(), D3DXVECTOR3(160, 0, 1));
    ExpectNear(Impacts()[0]->GetLaunchDirection(), D3DXVECTOR3(0, 0, 1));

    // The tail catches up at its share of the speed.
    const float streak = shot->GetHeadDistance() - shot->GetTailDistance();
    // Passes for the tail to close the streak at tailFactor × 100 units/s: if the head stopped at
    // 160, a tracer's streak is 128 at 2 per pass, so 64, and a gauss shot's is 152 at 0.5 per
    // pass, so 304. The 1e-3 keeps float error from adding a pass.
    const int passes = static_cast<int>(std::ceil(streak / (100.0f * c.tailFactor * 0.1f) - 1e-3f));
    // All but the last of those passes must leave the same shot live.
    for (int pass = 1; pass < passes; ++pass) {
        Pass(0.1f);
        ASSERT_EQ(Shot(), shot) << pass;
    }
    // Before the final pass the head's u equals what is left of the streak over the streak at
    // impact, about 2 / 128 for a tracer.
    EXPECT_NEAR(HeadU(*shot), (shot->GetHeadDistance() - shot->GetTailDistance()) / streak, 1e-4f);
    Pass(0.1f);
    // The last pass closes the streak and the shot is no longer live.
    EXPECT_FALSE(Shot());
}

TEST_P(RibbonKindTest, RibbonFacesTheEyeAcrossTheStreak) {
    // The eye sits above the first 10-unit streak, so the ribbon lies flat in the XY plane, spread
    // across Y by the half width 0.5.
    world_.hasEye = true;
    world_.eye = D3DXVECTOR3(5, 0, 10);
    Fire(GetParam().weapon, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    Pass(0.1f);
    const std::vector<CPVertex>& corners = Shot()->GetRibbon()->GetWorldVertices();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_NEAR(corners[0].y, -0.5f, 1e-5f);
    // Corner 1 is the head end, 0.1 s × 100 = 10 units along X.
    EXPECT_NEAR(corners[1].x, 10.0f, 1e-5f);
    EXPECT_NEAR(corners[1].y, -0.5f, 1e-5f);
    EXPECT_NEAR(corners[2].y, 0.5f, 1e-5f);
    // u runs from 1 on the head side to 0 on the tail side.
    EXPECT_EQ(corners[1].u0, 1.0f);
    EXPECT_EQ(corners[3].u0, 0.0f);
}

class RibbonSideTest : public RibbonShotTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(RibbonSideTest, OnlyEnemyShotsHitThePlayerVehicle) { ExpectSide(GetParam(), 1); }

INSTANTIATE_TEST_SUITE_P(Kinds, RibbonKindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });
// Each player and enemy weapon in kTable once, with the side each one is expected to hit and ask
// about.
INSTANTIATE_TEST_SUITE_P(Sides, RibbonSideTest,
                         ::testing::Values(SideCase{"PlayerTracer", "tr", false, "player"},
                                           SideCase{"EnemyTracer", "etr", true, "interface"},
                                           SideCase{"PlayerGauss", "gs", false, "player"},
                                           SideCase{"EnemyGauss", "egs", true, "interface"}),
                         [](const ::testing::TestParamInfo<SideCase>& info) { return info.param.name; });

// The face at x 4.5 is met in the first step of 10: pushed along the
// flight, damaged along the flattened face normal, told once.
TEST_F(RibbonShotTest, TracerHitPushesAlongTheFlightAndStopsTheStreak) {
    const CPRefPtr<CPLuaScript> script = StartTestScript("crate", "Update()");
    // Centre x 5 and half size 0.5 put the crate's near face at x 4.5, inside the first 10-unit
    // step.
    const CPRefPtr<CPGameObject> crate = LevelObject("crate", D3DXVECTOR3(5, 0, 0.2f), 0.5f, true);
    crate->SetScript(script);
    DamageRecorder damage;
    // The recorder collects each damage call with its direction and amount.
    crate->SetEnemyController(&damage);
    Fire("tr", D3DXVECTOR3(0, 0, 0.3f), D3DXVECTOR3(1, 0, 0));
    Pass(0.1f);
    const CPRefPtr<CPRibbonShot> shot = Shot();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(shot->IsFading());
    ExpectNear(shot->GetHead(), D3DXVECTOR3(4.5f, 0, 0.3f));
    // The push of 2 from the tr line reaches the crate as velocity along +X, the flight direction.
    ExpectNear(Velocity(*crate), D3DXVECTOR3(2, 0, 0));
    ASSERT_EQ(damage.hits.size(), 1u);
    // Damage and the impact weapon both point back out of the face, along -X, not along the
    // flight.
    ExpectNear(damage.hits[0].direction, D3DXVECTOR3(-1, 0, 0));
    EXPECT_EQ(damage.hits[0].amount, 10.0f);
    // The crate's script receives exactly one command for the hit.
    EXPECT_EQ(TakeCommands(*script).size(), 1u);
    ASSERT_EQ(Impacts().size(), 1u);
    ExpectNear(Impacts()[0]->GetLaunchDirection(), D3DXVECTOR3(-1, 0, 0));
    // A hit in the first step leaves no streak to fade: the head's u is 0.
    EXPECT_EQ(HeadU(*shot), 1.0f);
    Pass(0.1f);
    EXPECT_EQ(HeadU(*shot), 0.0f);
    // The crate keeps a pointer to the local recorder; clearing it stops anything that outlives
    // this test from calling a destroyed object.
    crate->SetEnemyController(nullptr);
}

TEST_F(RibbonShotTest, GaussPiercesTwoObjectsInTwoStepsWithoutPushing) {
    DamageRecorder nearDamage, farDamage;
    // Faces at x 4.5 and 7.5, both within reach of the first 10-unit step.
    const CPRefPtr<CPGameObject> nearBox = LevelObject("near", D3DXVECTOR3(5, 0, 0), 0.5f, true);
    const CPRefPtr<CPGameObject> farBox = LevelObject("far", D3DXVECTOR3(8, 0, 0), 0.5f, true);
    nearBox->SetEnemyController(&nearDamage);
    farBox->SetEnemyController(&farDamage);
    Fire("gs", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    Pass(0.1f);
    EXPECT_EQ(nearDamage.hits.size(), 1u);
    EXPECT_TRUE(farDamage.hits.empty());
    // The first pass stops the head's distance at the near face, 4.5, while the head itself sits
    // 0.01 beyond it, so the next step starts past the near box and meets only the far one.
    EXPECT_NEAR(Shot()->GetHeadDistance(), 4.5f, 1e-4f);
    ExpectNear(Shot()->GetHead(), D3DXVECTOR3(4.51f, 0, 0));
    Pass(0.1f);
    EXPECT_EQ(nearDamage.hits.size(), 1u);
    EXPECT_EQ(farDamage.hits.size(), 1u);
    // Piercing does not end the flight, and each hit launches one impact.
    EXPECT_FALSE(Shot()->IsFading());
    EXPECT_EQ(Impacts().size(), 2u);
    // The gs line has no push value, so neither box moves.
    ExpectNear(Velocity(*nearBox), D3DXVECTOR3());
    ExpectNear(Velocity(*farBox), D3DXVECTOR3());
    nearBox->SetEnemyController(nullptr);
    farBox->SetEnemyController(nullptr);
}

TEST_F(RibbonShotTest, LineWithoutTheImpulseMakesNoTracer) {
    // The short line stops before the push field that trasser lines carry and yields no prototype,
    // while the gs line, just as long, yields one.
    EXPECT_EQ(weapons_->FindWeapon("short")->size(), 0u);
    EXPECT_EQ(weapons_->FindWeapon("gs")->size(), 1u);
}

TEST_F(RibbonShotTest, DamageOverrideStaysForLaterLaunches) {
    // The fourth argument overrides the damage 10 from the table.
    Fire("tr", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0), 3.0f);
    EXPECT_EQ(Shot()->GetDamage(), 3.0f);
    // One-second passes until the shot is gone, capped at 40 so a shot that never ends fails the
    // ASSERT instead of hanging.
    for (int pass = 0; pass < 40 && Shot(); ++pass) {
        Pass(1.0f);
    }
    ASSERT_FALSE(Shot());
    Fire("tr", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    // A launch without an override still reports 3: the override stays in effect for later
    // launches of the same weapon.
    EXPECT_EQ(Shot()->GetDamage(), 3.0f);
    // The new shot's head starts at the launch point.
    EXPECT_EQ(Shot()->GetHeadDistance(), 0.0f);
}

}  // namespace
