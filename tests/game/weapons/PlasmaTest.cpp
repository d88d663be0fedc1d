/*
 * Checks plasma charges and plasma bolts. A charge is fired with a carrier through Carry. On each
 * pass it draws its sprites toward its centre, fades them in and steps a flip-book texture, and
 * once charged it fires its named weapon from where the carrier now is. A bolt steps at its speed
 * with one light child and a square that faces the eye. On a hit it pushes, damages and tells the
 * target's script once, then fires its hit weapon. The "hit" simple shots stay where they land, so
 * Impacts reads where each one was launched. Table lines that are cut short or carry bad values
 * leave an empty prototype pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "game/weapons/PPlazma.h"
#include "game/weapons/PSPlazma.h"
#include "game/weapons/PSimpleShot.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::TakeCommands;
using weapons_test::DamageRecorder;
using weapons_test::SideCase;
using weapons_test::WeaponsTest;

// "hit" is a simple shot left where it lands, so its launches can be read.
// Bolts fly at 40 with damage 7; "gun" is a charge that fires a bolt.
constexpr const char* kTable =
    "hit simple mark.rdf;player;0;0;x;none\n"
    "charge plazma 1.0;2.0;4;0;simple.fx;error.tga;0.5;2;2;0.25;hit;none\n"
    "flip plazma 10;2.0;1;0;simple.fx;error.tga;0.5;2;2;0.25;hit;none\n"
    "gun plazma 0.5;2.0;3;0;simple.fx;error.tga;0.5;1;1;0.25;bolt;none\n"
    "bolt s_plazma player;40;7;0.5;error.tga;simple.fx;5;1;0.5;0.25;10;0.1;hit;none\n"
    "ebolt s_plazma enemy;40;7;0.5;error.tga;simple.fx;5;1;0.5;0.25;10;0.1;hit;none\n"
    "short plazma 1.0;2.0;4;0;simple.fx;error.tga;0.5;2;2;0.25;hit\n"
    "nocharge plazma 0;2.0;4;0;simple.fx;error.tga;0.5;2;2;0.25;hit;none\n"
    "noframe plazma 1.0;2.0;4;0;simple.fx;error.tga;0.5;2;2;0;hit;none\n"
    "norows plazma 1.0;2.0;4;0;simple.fx;error.tga;0.5;2;0;0.25;hit;none\n"
    "nosprites plazma 1.0;2.0;-1;0;simple.fx;error.tga;0.5;2;2;0.25;hit;none\n"
    "shortbolt s_plazma player;40;7;0.5;error.tga;simple.fx;5;1;0.5;0.25;10;0.1;hit\n";

class PlasmaTest : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        ASSERT_TRUE(Load(kTable));
        // Each test gets a fresh carrier at the origin with its transform already computed, so the
        // launch points that follow from it start from a known place.
        carrier_ = new CPGameObject("carrier");
        carrier_->UpdateTransform();
    }

    void TearDown() override {
        // Drops the test's reference to the carrier before the base fixture tears down.
        carrier_ = nullptr;
        WeaponsTest::TearDown();
    }

    void Carry(const std::string& weapon, const D3DXVECTOR3& position, const D3DXVECTOR3& direction) {
        weapons_->Fire(weapon, position, direction, -1.0f, carrier_);
    }

    // Returns the first live charge, or null once none is left.
    CPRefPtr<CPPlazma> Charge() const {
        const std::vector<CPRefPtr<CPPlazma>> charges = Live<CPPlazma>();
        return charges.empty() ? nullptr : charges.front();
    }

    CPRefPtr<CPSPlazma> Bolt() const {
        const std::vector<CPRefPtr<CPSPlazma>> bolts = Live<CPSPlazma>();
        return bolts.empty() ? nullptr : bolts.front();
    }

    std::vector<CPRefPtr<CPSimpleShot>> Impacts() const { return Live<CPSimpleShot>(); }

    static void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }

    // Reads the translation from the fourth row of the world matrix.
    static D3DXVECTOR3 Translation(const CPGameObject& object) {
        const plat::gfxx::D3DXMATRIX& world = object.GetWorldMatrix();
        return {world._41, world._42, world._43};
    }

    CPRefPtr<CPGameObject> carrier_;
};

// Charge time 1 and radius 2 at passes of 0.25: the third pass shows the
// cloud at half its radius and alpha 255 - trunc(127.5); the fifth fires.
TEST_F(PlasmaTest, ChargeDrawsTogetherFadesInAndFiresOnceCharged) {
    Carry("charge", D3DXVECTOR3(), D3DXVECTOR3(0, -1, 0));
    const CPRefPtr<CPPlazma> charge = Charge();
    ASSERT_TRUE(charge);
    ASSERT_EQ(charge->GetSprites().size(), 4u);
    const float radii[] = {2.0f, 1.5f, 1.0f, 0.5f};
    const uint32_t alphas[] = {0, 64, 128, 192};
    for (int pass = 0; pass < 4; ++pass) {
        Pass(0.25f);
        for (size_t i = 0; i < 4; ++i) {
            const D3DXVECTOR3& at = charge->GetChildren()[i]->GetPosition();
            EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&at), radii[pass], 1e-4f) << pass;
            // The colour keeps white in the low three bytes and puts the fade-in alpha in the top
            // byte.
            EXPECT_EQ(charge->GetSprites()[i]->GetColour(), (alphas[pass] << 24) | 0x00FFFFFFu) << pass;
        }
        EXPECT_TRUE(Impacts().empty());
    }
    // The elapsed time reaches exactly 1.0 after four passes, yet the charge fires only on the
    // fifth pass.
    EXPECT_EQ(charge->GetElapsed(), 1.0f);
    Pass(0.25f);
    EXPECT_FALSE(Charge());
    ASSERT_EQ(Impacts().size(), 1u);
    // Once the charge has fired, it no longer holds its carrier.
    EXPECT_FALSE(charge->GetCarrier());
}

TEST_F(PlasmaTest, FlipBookLoops) {
    Carry("flip", D3DXVECTOR3(), D3DXVECTOR3(0, -1, 0));
    const CPRefPtr<CPPlazma> charge = Charge();
    // The texture steps through the four half-size cells of a 2 × 2 grid, then wraps back to the
    // first cell.
    const std::vector<D3DXVECTOR3> corners = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0.5f, 0.5f, 0},
                                              {0, 0, 0}, {0.5f, 0, 0}};
    for (const D3DXVECTOR3& corner : corners) {
        Pass(0.25f);
        const plat::gfxx::D3DXVECTOR4 rect = charge->GetSprites().front()->GetTextureRect();
        EXPECT_EQ(rect.x, corner.x);
        EXPECT_EQ(rect.y, corner.y);
        EXPECT_EQ(rect.z, corner.x + 0.5f);
    }
}

// Fired without a carrier, the charge ends on its first pass and fires nothing.
TEST_F(PlasmaTest, ChargeWithoutCarrierEndsWithoutFiring) {
    Fire("charge", D3DXVECTOR3(), D3DXVECTOR3(0, -1, 0));
    ASSERT_TRUE(Charge());
    Pass(0.25f);
    EXPECT_FALSE(Charge());
    EXPECT_TRUE(Impacts().empty());
}

TEST_F(PlasmaTest, LevelStopLetsGoOfTheCarrier) {
    Carry("charge", D3DXVECTOR3(), D3DXVECTOR3(0, -1, 0));
    const CPRefPtr<CPPlazma> charge = Charge();
    ASSERT_EQ(charge->GetCarrier(), carrier_);
    weapons_->ClearShots();
    EXPECT_FALSE(charge->GetCarrier());
}

// Launched a unit below the carrier's centre along its -Y; the carrier then
// moves to x 20 and turns a quarter about Z, so -Y becomes +X.
TEST_F(PlasmaTest, ShotLeavesFromTheMovedAndTurnedCarrier) {
    carrier_->SetPosition(D3DXVECTOR3(10, 0, 0));
    carrier_->UpdateTransform();
    Carry("charge", D3DXVECTOR3(0, -1, 0), D3DXVECTOR3(0, -1, 0));
    Pass(0.25f);
    // After one pass the charge sits at the carrier's place (10, 0, 0) plus its offset (0, −1, 0).
    ExpectNear(Translation(*Charge()), D3DXVECTOR3(10, -1, 0));
    carrier_->SetPosition(D3DXVECTOR3(20, 0, 0));
    carrier_->SetRotation(scene_test::RotationZ(0.5f * plat::gfxx::D3DX_PI));
    carrier_->UpdateTransform();
    for (int pass = 0; pass < 4; ++pass) {
        Pass(0.25f);
    }
    ASSERT_FALSE(Charge());
    ASSERT_EQ(Impacts().size(), 1u);
    // The offset (0, −1, 0), turned a quarter about Z, becomes (1, 0, 0); added to the carrier's
    // new place (20, 0, 0), it gives (21, 0, 0).
    ExpectNear(Impacts()[0]->GetLaunchPosition(), D3DXVECTOR3(21, 0, 0));
    ExpectNear(Impacts()[0]->GetLaunchDirection(), D3DXVECTOR3(1, 0, 0));
}

struct BrokenCase {
    std::string name;
    std::string weapon;
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class PlasmaBrokenLineTest : public PlasmaTest, public ::testing::WithParamInterface<BrokenCase> {};

// The name of each broken line is still known, but its pool is empty, so firing it makes no shot.
TEST_P(PlasmaBrokenLineTest, MakesNoPrototype) {
    ASSERT_NE(weapons_->FindWeapon(GetParam().weapon), nullptr);
    EXPECT_TRUE(weapons_->FindWeapon(GetParam().weapon)->empty());
    Fire(GetParam().weapon);
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, PlasmaBrokenLineTest,
                         ::testing::Values(BrokenCase{"ChargeMissingSound", "short"},
                                           BrokenCase{"ZeroChargeTime", "nocharge"},
                                           BrokenCase{"ZeroFrameTime", "noframe"},
                                           BrokenCase{"NoRows", "norows"},
                                           BrokenCase{"NegativeSprites", "nosprites"},
                                           BrokenCase{"BoltMissingSound", "shortbolt"}),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

// At 40 units a second over 0.025 s the bolt steps 1.0 a pass, its light
// with it, its square along the flight and across the line of sight.
TEST_F(PlasmaTest, BoltStepsAtItsSpeedCarryingItsLightAndFacingTheEye) {
    // With an eye set, the square is turned toward it. The bolt asks the world about the "player"
    // side once per pass, which the asked list records three times.
    world_.hasEye = true;
    world_.eye = D3DXVECTOR3(2, 5, 3);
    Fire("bolt", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    const CPRefPtr<CPSPlazma> bolt = Bolt();
    ASSERT_TRUE(bolt);
    for (int pass = 1; pass <= 3; ++pass) {
        Pass(0.025f);
        ExpectNear(bolt->GetHead(), D3DXVECTOR3(static_cast<float>(pass), 0, 0));
        ExpectNear(Translation(*bolt->GetLightObject()), bolt->GetHead());
    }
    const std::vector<CPVertex>& corners = bolt->GetSquare()->GetWorldVertices();
    ASSERT_EQ(corners.size(), 4u);
    const D3DXVECTOR3 c0(corners[0].x, corners[0].y, corners[0].z);
    const D3DXVECTOR3 c1(corners[1].x, corners[1].y, corners[1].z);
    const D3DXVECTOR3 c2(corners[2].x, corners[2].y, corners[2].z);
    // The first edge runs one unit along the flight. The second edge is a unit long, across the
    // line of sight, and has no x part.
    ExpectNear(c1 - c0, D3DXVECTOR3(1, 0, 0));
    const D3DXVECTOR3 side = c1 - c2;
    const D3DXVECTOR3 sight = world_.eye - bolt->GetHead();
    EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&side), 1.0f, 1e-4f);
    EXPECT_NEAR(plat::gfxx::D3DXVec3Dot(&side, &sight), 0.0f, 1e-4f);
    EXPECT_NEAR(side.x, 0.0f, 1e-4f);
    EXPECT_EQ(corners[0].v0, 1.0f);
    EXPECT_EQ(corners[2].u0, 1.0f);
    EXPECT_EQ(world_.asked, (std::vector<std::string>{"player", "player", "player"}));
}

// Nothing in the way: the fourth step of 40 passes 150 units and ends the
// bolt with its hit weapon pointing up.
TEST_F(PlasmaTest, BoltThatMeetsNothingEndsAfterItsRange) {
    Fire("bolt", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    for (int pass = 0; pass < 3; ++pass) {
        Pass(1.0f);
    }
    ASSERT_TRUE(Bolt());
    EXPECT_TRUE(Impacts().empty());
    Pass(1.0f);
    EXPECT_FALSE(Bolt());
    ASSERT_EQ(Impacts().size(), 1u);
    // The impact lands where the fourth step ends (160), not at the 150-unit range.
    ExpectNear(Impacts()[0]->GetLaunchPosition(), D3DXVECTOR3(160, 0, 0));
    ExpectNear(Impacts()[0]->GetLaunchDirection(), D3DXVECTOR3(0, 0, 1));
}

// Pass(10.0f) ends the first two bolts, and the third reuses one of them from the pool of two.
// Each of the three still has exactly one child, a light named "light", so reuse adds no second
// light.
TEST_F(PlasmaTest, EveryBoltHasOneLightChild) {
    Fire("bolt");
    Fire("bolt");
    Pass(10.0f);
    Fire("bolt");
    const std::vector<CPRefPtr<CPSPlazma>> bolts = Live<CPSPlazma>();
    ASSERT_EQ(bolts.size(), 1u);
    const std::vector<CPRefPtr<CPShot>>* const pool = weapons_->FindWeapon("bolt");
    ASSERT_EQ(pool->size(), 2u);
    for (const CPRefPtr<CPShot>& shot : {pool->front(), pool->back(), CPRefPtr<CPShot>(bolts.front())}) {
        ASSERT_EQ(shot->GetChildren().size(), 1u);
        EXPECT_EQ(shot->GetChildren().front()->GetKind(), CPGameObject::KindLight);
        EXPECT_EQ(shot->GetChildren().front()->GetName(), "light");
    }
    EXPECT_EQ(bolts.front()->GetLightObject(), bolts.front()->GetChildren().front());
}

class BoltSideTest : public PlasmaTest, public ::testing::WithParamInterface<SideCase> {};

// Steps of 4: the second meets the vehicle.
TEST_P(BoltSideTest, OnlyEnemyBoltsHitThePlayerVehicle) { ExpectSide(GetParam(), 2); }

INSTANTIATE_TEST_SUITE_P(Sides, BoltSideTest,
                         ::testing::Values(SideCase{"Player", "bolt", false, "player"},
                                           SideCase{"Enemy", "ebolt", true, "interface"}),
                         [](const ::testing::TestParamInfo<SideCase>& info) { return info.param.name; });

struct HitCase {
    std::string name;
    bool rigid;
    D3DXVECTOR3 velocity;
};

void PrintTo(const HitCase& c, std::ostream* out) { *out << c.name; }

class BoltHitTest : public PlasmaTest, public ::testing::WithParamInterface<HitCase> {};

// Steps of 4: the second meets the face at x 4.5. The crate is pushed along
// the flight when it has a body, damaged from the way the bolt came and
// told once, and the hit weapon stands off the face.
TEST_P(BoltHitTest, HitPushesDamagesAndFiresTheHitWeapon) {
    // At 40 units a second, a 0.1 s pass is a step of 4. The second step, to x 8, crosses the
    // crate's face at x 4.5 (centre 5, half size 0.5). The impact keeps the bolt's height of 0.3
    // and points back along −X.
    const HitCase& c = GetParam();
    const CPRefPtr<CPLuaScript> script = StartTestScript("crate", "Update()");
    const CPRefPtr<CPGameObject> crate = LevelObject("crate", D3DXVECTOR3(5, 0, 0.2f), 0.5f, c.rigid);
    crate->SetScript(script);
    DamageRecorder damage;
    crate->SetEnemyController(&damage);
    Fire("bolt", D3DXVECTOR3(0, 0, 0.3f), D3DXVECTOR3(1, 0, 0));
    Pass(0.1f);
    ASSERT_TRUE(Bolt());
    Pass(0.1f);
    EXPECT_FALSE(Bolt());
    if (c.rigid) {
        ExpectNear(Velocity(*crate), c.velocity);
    }
    ASSERT_EQ(damage.hits.size(), 1u);
    EXPECT_EQ(damage.hits[0].amount, 7.0f);
    ExpectNear(damage.hits[0].direction, D3DXVECTOR3(-1, 0, 0));
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"damage(7.00)"});
    ASSERT_EQ(Impacts().size(), 1u);
    ExpectNear(Impacts()[0]->GetLaunchPosition(), D3DXVECTOR3(4.5f, 0, 0.3f));
    ExpectNear(Impacts()[0]->GetLaunchDirection(), D3DXVECTOR3(-1, 0, 0));
    // Clears the pointer so the crate keeps no link to the local recorder after the test body
    // returns.
    crate->SetEnemyController(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Targets, BoltHitTest,
                         ::testing::Values(HitCase{"Rigid", true, D3DXVECTOR3(50, 0, 0)},
                                           HitCase{"WithoutBody", false, D3DXVECTOR3()}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return info.param.name; });

// The charge's bolt reaches the crate: its script hears of it once.
TEST_F(PlasmaTest, ChargedBoltReportsItsHitOnce) {
    const CPRefPtr<CPLuaScript> script = StartTestScript("crate", "Update()");
    // "gun" charges for 0.5 s and then fires a "bolt". Twenty passes of 0.1 s give it time to
    // charge, fly and hit the crate 5 away.
    const CPRefPtr<CPGameObject> crate = LevelObject("crate", D3DXVECTOR3(5, 0, 0), 0.5f, true);
    crate->SetScript(script);
    Carry("gun", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    for (int pass = 0; pass < 20; ++pass) {
        Pass(0.1f);
    }
    EXPECT_FALSE(Charge());
    EXPECT_FALSE(Bolt());
    EXPECT_EQ(Impacts().size(), 1u);
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"damage(7.00)"});
}

}  // namespace
