/*
 * Checks the lightning bolt: started from a script or from Start, stepped one Advance at a time,
 * it strikes level objects, fires the sparks impact weapon and draws a band facing the eye. The
 * fixture loads the impact line and sets DeltaTime to 0.25, so with speed 10 each Advance moves
 * the head 2.5 units. The tests read the head, the band's vertices, the live impacts and the
 * commands a crate's script receives.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "core/PScriptHandles.h"
#include "game/weapons/PLightning.h"
#include "game/weapons/PSimpleShot.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using scene_test::TakeCommands;
using weapons_test::WeaponsTest;

// The impact weapon is a simple shot left where it lands, so its launches
// can be read.
constexpr const char* kTable = "sparks simple mark.rdf;player;0;0;x;none\n";

class LightningTest : public WeaponsTest {
protected:
    // DeltaTime 0.25 at speed 10 is the 2.5-unit step every reach and strike number below comes
    // from.
    void SetUp() override {
        WeaponsTest::SetUp();
        ASSERT_TRUE(Load(kTable));
        DeltaTime = 0.25f;
    }

    // Impacts are the live simple shots, that is, the sparks the lightning fires when it strikes.
    std::vector<CPRefPtr<CPSimpleShot>> Impacts() const { return Live<CPSimpleShot>(); }

    static void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }

    // The at call throws std::out_of_range if the band has fewer vertices than index.
    static D3DXVECTOR3 Corner(const CPLightning& lightning, size_t index) {
        const CPVertex& corner = lightning.GetBand()->GetWorldVertices().at(index);
        return {corner.x, corner.y, corner.z};
    }
};

TEST_F(LightningTest, ScriptStartsTheFixedLightningAndReleasesItOnce) {
    // A short wave file is written first so the bolt's launch sound can load.
    const std::string wave = wavebytes::Riff(wavebytes::Fmt(1, 16, 22050) + wavebytes::Chunk("data", "abcd"));
    WriteBytes("data/sounds/morvath.wav", Bytes(wave));
    const CPRefPtr<CPLuaScript> script =
        RunProbe("bolt = StartLighting(\"crack\", 1, 2, 3, 0, 1, 0)\nresult = PointerToString(bolt)");
    // The script hands back the bolt as a string handle; std::stoi turns it into the integer the
    // handle table looks up.
    CPLightning* const lightning = CPScriptHandles::Find<CPLightning>(std::stoi(ScriptGlobal(*script, "result")));
    ASSERT_NE(lightning, nullptr);
    EXPECT_EQ(lightning->GetWeaponName(), "crack");
    EXPECT_EQ(lightning->GetSpeed(), 10.0f);
    EXPECT_EQ(lightning->GetHalfWidth(), 1.5f);
    EXPECT_EQ(lightning->GetImpactWeapon(), "sparks");
    EXPECT_EQ(lightning->GetDamageOverride(), CPLightning::kStartDamage);
    ExpectNear(lightning->GetHead(), D3DXVECTOR3(1, 2, 3));
    ExpectNear(lightning->GetLaunchDirection(), D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(lightning->GetLaunchSoundName(), "morvath.wav");
    EXPECT_TRUE(lightning->GetLaunchSound());
    EXPECT_FALSE(lightning->IsSound2D());
    ASSERT_TRUE(lightning->GetBand()->GetMaterial());
    EXPECT_EQ(lightning->GetBand()->GetMaterial()->GetLayer(), 103);
    // Lightning does not clone, so it cannot be a pooled table prototype.
    EXPECT_TRUE(lightning->Clone() == nullptr);
    EXPECT_EQ(CPScriptHandles::ScriptReferences(lightning), 1);

    const int32_t handle = CPScriptHandles::HandleOf(lightning);
    const CPRefPtr<CPLuaScript> step =
        RunProbe("result = UpdateTrasser(StringToPointer(\"" + std::to_string(handle) + "\"))");
    EXPECT_EQ(ScriptGlobal(*step, "result"), "1") << "the script steps its lightning";
    // Release runs twice on the same handle; after garbage collection the handle finds nothing,
    // while the test name holds that the bolt was released only once.
    RunProbe("local bolt = StringToPointer(\"" + std::to_string(handle) + "\")\nRelease(bolt)\nRelease(bolt)");
    CollectGarbage();
    EXPECT_EQ(CPScriptHandles::Find<CPLightning>(handle), nullptr);
}

struct ReachCase {
    std::string name;
    D3DXVECTOR3 direction;
    D3DXVECTOR3 lastHead;
};

void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }

class LightningReachTest : public LightningTest, public ::testing::WithParamInterface<ReachCase> {};

// Speed 10 in steps of 2.5: eight steps reach 20 units, the ninth is past.
TEST_P(LightningReachTest, SpentAfterTwoSecondsWhereverItPoints) {
    const ReachCase& c = GetParam();
    const CPRefPtr<CPLightning> lightning = CPLightning::Start("crack", D3DXVECTOR3(), c.direction);
    CPRefPtr<CPGameObject> struck;
    for (int pass = 0; pass < 8; ++pass) {
        ASSERT_EQ(lightning->Advance(struck), CPLightning::kMovedOn) << pass;
    }
    ExpectNear(lightning->GetHead(), c.lastHead);
    EXPECT_EQ(lightning->Advance(struck), CPLightning::kSpent);
    EXPECT_EQ(lightning->Advance(struck), CPLightning::kSpent);
    EXPECT_FALSE(lightning->Update());
    EXPECT_FALSE(struck);
}

INSTANTIATE_TEST_SUITE_P(Directions, LightningReachTest,
                         ::testing::Values(ReachCase{"Ahead", D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(20, 0, 0)},
                                           ReachCase{"Still", D3DXVECTOR3(), D3DXVECTOR3()}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return info.param.name; });

// The face at x 4.5 is met by the second step, from the head at 2.5: the
// impact leaves from there along the face normal, every time it is
// advanced again, while the crate's script hears of the damage once.
TEST_F(LightningTest, StrikeFiresTheImpactAtTheUnmovedHeadAndDamagesOnce) {
    // The crate at x 5 with half size 0.5 has its near face at 4.5. The first step covers 0 to 2.5
    // and the second, from 2.5 to 5, meets that face.
    const CPRefPtr<CPLuaScript> script = StartTestScript("crate", "Update()");
    const CPRefPtr<CPGameObject> crate = LevelObject("crate", D3DXVECTOR3(5, 0, 0), 0.5f, false);
    crate->SetScript(script);
    const CPRefPtr<CPLightning> lightning = CPLightning::Start("crack", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    CPRefPtr<CPGameObject> struck;
    EXPECT_EQ(lightning->Advance(struck), CPLightning::kMovedOn);
    EXPECT_TRUE(Impacts().empty());
    EXPECT_EQ(lightning->Advance(struck), CPLightning::kStruck);
    EXPECT_EQ(struck, crate);
    // The head stays at 2.5 on a strike, so the impact launches from there along the face normal,
    // -X.
    ExpectNear(lightning->GetHead(), D3DXVECTOR3(2.5f, 0, 0));
    ASSERT_EQ(Impacts().size(), 1u);
    ExpectNear(Impacts()[0]->GetLaunchPosition(), D3DXVECTOR3(2.5f, 0, 0));
    ExpectNear(Impacts()[0]->GetLaunchDirection(), D3DXVECTOR3(-1, 0, 0));

    // Clearing struck shows that each further Advance strikes again and fires another impact.
    struck = nullptr;
    EXPECT_EQ(lightning->Advance(struck), CPLightning::kStruck);
    EXPECT_EQ(struck, crate);
    EXPECT_EQ(Impacts().size(), 2u);
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"damage(10.00)"});
    // The world is asked once per Advance, three in all, though damage is sent only once.
    EXPECT_EQ(world_.asked, (std::vector<std::string>{"object", "object", "object"}));
}

TEST_F(LightningTest, ObjectWithoutScriptLeavesThePlaceEmpty) {
    LevelObject("rock", D3DXVECTOR3(2, 0, 0), 0.5f, false);
    const CPRefPtr<CPLightning> lightning = CPLightning::Start("crack", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    CPRefPtr<CPGameObject> struck;
    // The rock's face at 1.5 lies inside the first step, so it strikes, but with no script the
    // struck place is left empty.
    EXPECT_EQ(lightning->Advance(struck), CPLightning::kStruck);
    EXPECT_FALSE(struck);
    EXPECT_EQ(Impacts().size(), 1u);
}

// The width lies across both the band and the line of sight.
TEST_F(LightningTest, BandFacesTheEye) {
    world_.hasEye = true;
    world_.eye = D3DXVECTOR3(3, 4, 12);
    const CPRefPtr<CPLightning> lightning = CPLightning::Start("crack", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
    CPRefPtr<CPGameObject> struck;
    ASSERT_EQ(lightning->Advance(struck), CPLightning::kMovedOn);
    // Corner 1 minus the head gives the band's half-width vector; it must be 1.5 long and at right
    // angles to both the sight line and the bolt.
    const D3DXVECTOR3 side = Corner(*lightning, 1) - lightning->GetHead();
    const D3DXVECTOR3 sight = world_.eye - lightning->GetTail();
    const D3DXVECTOR3 along = lightning->GetHead() - lightning->GetTail();
    EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&side), 1.5f, 1e-4f);
    EXPECT_NEAR(plat::gfxx::D3DXVec3Dot(&side, &sight), 0.0f, 1e-4f);
    EXPECT_NEAR(plat::gfxx::D3DXVec3Dot(&side, &along), 0.0f, 1e-4f);
    ExpectNear(Corner(*lightning, 0), lightning->GetTail() + side);
    ExpectNear(Corner(*lightning, 2), lightning->GetHead() - side);
    ExpectNear(Corner(*lightning, 3), lightning->GetTail() - side);
    // The band's U coordinate runs from 0 on corner 3 to 1 on corner 1, across the width.
    EXPECT_EQ(lightning->GetBand()->GetWorldVertices()[1].u0, 1.0f);
    EXPECT_EQ(lightning->GetBand()->GetWorldVertices()[3].u0, 0.0f);
    EXPECT_FALSE(lightning->IsGeometryChanged());
}

}  // namespace
