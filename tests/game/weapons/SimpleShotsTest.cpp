/*
 * Tests the simple shot and the particle weapons (sparks and the blood and oil splashes) on the
 * plain WeaponsTest fixture: each test loads a one-line table, fires, and reads the rendered
 * objects, the live shots or the particles. Sparks and splashes put their particles in at launch
 * and leave the live list after one pass, while simple shots stay live until ClearShots.
 * Randomness is checked by reseeding with plat::SeedRand and comparing two runs, and spark spread
 * by measuring angles with the helpers at the top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "game/weapons/PSimpleShot.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using weapons_test::WeaponsTest;

// Copy of v scaled to unit length.
D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
    D3DXVECTOR3 n;
    plat::gfxx::D3DXVec3Normalize(&n, &v);
    return n;
}

float Length(const D3DXVECTOR3& v) { return plat::gfxx::D3DXVec3Length(&v); }

// Angle in radians between two directions of any length; the dot of the unit vectors is capped at
// 1 because rounding can push it just over, and acos would then give NaN.
float AngleBetween(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 ua = Unit(a);
    const D3DXVECTOR3 ub = Unit(b);
    return std::acos(std::min(1.0f, plat::gfxx::D3DXVec3Dot(&ua, &ub)));
}

TEST_F(WeaponsTest, SimpleShotStaysLiveAndIsDrawnEveryPassUntilTheLevelStops) {
    // Enemy side, numbers 1.5 and 2.5, text tag, no sound.
    ASSERT_TRUE(Load("gun simple bullet.rdf;enemy;1.5;2.5;tag;none\n"));
    for (int i = 0; i < 3; ++i) {
        Fire("gun");
    }
    // Only the shots hold the loaded model now.
    CollectGarbage();
    for (int pass = 0; pass < 2; ++pass) {
        Pass(0.02f);
        ASSERT_EQ(weapons_->GetLiveShots().size(), 3u);
        // The render block for the model's material lists the objects drawn this pass; three shots
        // give three objects.
        const CPIVBlock* const block = render_->GetRenderBlock()->FindBlock(models_.material.Get());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetObjects().size(), 3u) << "pass " << pass;
        // After a Frame, the second pass checks that the three shots are drawn again.
        Frame();
    }
    // ClearShots removes shots that would otherwise stay live.
    weapons_->ClearShots();
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
}

TEST_F(WeaponsTest, SimpleShotCloneCarriesTheModelAndTheParameters) {
    ASSERT_TRUE(Load("gun simple bullet.rdf;enemy;1.5;2.5;tag;none\n"));
    Fire("gun");
    const CPRefPtr<CPSimpleShot> shot = Live<CPSimpleShot>().at(0);
    EXPECT_EQ(shot->GetRenderable()->GetMaterial(), models_.material);
    // The enemy side makes it a non-player shot; the two numbers and the text come straight from
    // the line.
    EXPECT_FALSE(shot->IsPlayerShot());
    EXPECT_EQ(shot->GetFirstNumber(), 1.5f);
    EXPECT_EQ(shot->GetSecondNumber(), 2.5f);
    EXPECT_EQ(shot->GetText(), "tag");
    EXPECT_STREQ(shot->GetShotKind(), "simple");
    // Relaunch stores a new launch position and damage override on the same shot.
    shot->Relaunch(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(2, 0, 0), 4.0f);
    EXPECT_EQ(shot->GetLaunchPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(shot->GetDamageOverride(), 4.0f);
}

TEST_F(WeaponsTest, SparksWithNoParticlesStillSoundAndFinishAtOnce) {
    // A count of 0 sparks, with boom.wav as the sound.
    ASSERT_TRUE(Load("sparks sparks spark;0;0.1;10;30;1;0.5;boom.wav\n"));
    Fire("sparks");
    EXPECT_TRUE(Particles("spark").empty());
    // Launch put in no particles yet started the sound, and one pass then ends the shot.
    const CPRefPtr<CPShot> shot = weapons_->GetLiveShots().front();
    EXPECT_TRUE(shot->GetLaunchSound()->IsPlaying());
    Pass(0.02f);
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
}

struct ConeCase {
    std::string name;
    D3DXVECTOR3 direction;
    float cone;
};

void PrintTo(const ConeCase& c, std::ostream* out) { *out << c.name; }

class SparksConeTest : public WeaponsTest, public ::testing::WithParamInterface<ConeCase> {};

// Speed 10 and lifetime 0.5 each vary from 1.0 to 1.4 times.
TEST_P(SparksConeTest, ThrowsEverySparkWithinTheConeAboutTheDirection) {
    const ConeCase& c = GetParam();
    // Forty sparks, size 0.1, speed 10, the case's cone in degrees, lifetime 0.5, no sound.
    ASSERT_TRUE(Load("sparks sparks spark;40;0.1;10;" + std::to_string(c.cone) + ";1;0.5;none\n"));
    Fire("sparks", D3DXVECTOR3(1, 2, 3), c.direction);
    const std::vector<QuadParticle> sparks = Particles("spark");
    ASSERT_EQ(sparks.size(), 40u);
    for (const QuadParticle& spark : sparks) {
        // Each spark lies within the cone converted to radians.
        EXPECT_LE(AngleBetween(spark.velocity, c.direction), plat::gfxx::D3DXToRadian(c.cone) + 1e-3f);
        EXPECT_GE(Length(spark.velocity), 10.0f - 1e-4f);
        // Speed 10 scaled by 1.0 to 1.4 gives 10 to 14.
        EXPECT_LE(Length(spark.velocity), 14.0f + 1e-4f);
        EXPECT_GE(spark.life, 0.5f);
        // Lifetime 0.5 scaled the same way gives 0.5 to 0.7.
        EXPECT_LE(spark.life, 0.7f + 1e-6f);
        EXPECT_EQ(spark.position, D3DXVECTOR3(1, 2, 3));
        // Gravity of 9 acts along -Z on every spark.
        EXPECT_EQ(spark.acceleration, D3DXVECTOR3(0, 0, -9));
        EXPECT_EQ(spark.size, 0.1f);
        EXPECT_TRUE(spark.fade);
    }
}

// Zero cones along X and along Z both ways, then wide cones about a diagonal and about -Z.
INSTANTIATE_TEST_SUITE_P(Cones, SparksConeTest,
                         ::testing::Values(ConeCase{"StraightAlongX", {3, 0, 0}, 0.0f},
                                           ConeCase{"StraightDownZ", {0, 0, -1}, 0.0f},
                                           ConeCase{"StraightUpZ", {0, 0, 2}, 0.0f},
                                           ConeCase{"WideAboutADiagonal", {0, 1, 1}, 30.0f},
                                           ConeCase{"WideDownZ", {0, 0, -1}, 45.0f}),
                         [](const ::testing::TestParamInfo<ConeCase>& info) { return info.param.name; });

TEST_F(WeaponsTest, OneSeedGivesTheSameSparks) {
    ASSERT_TRUE(Load("sparks sparks spark;5;0.1;10;60;0;0.5;none\n"));
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run) {
        // Clearing first makes Particles return only this run's sparks.
        particles_->ClearAll();
        // The same seed before each launch must give the same random speeds and lives.
        plat::SeedRand(11);
        Fire("sparks", D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
        std::vector<float> values;
        for (const QuadParticle& spark : Particles("spark")) {
            values.insert(values.end(), {spark.velocity.x, spark.velocity.y, spark.velocity.z, spark.life});
        }
        runs.push_back(values);
    }
    // Five sparks with four values each.
    EXPECT_EQ(runs[0].size(), 20u);
    EXPECT_EQ(runs[0], runs[1]);
}

// Spread 0 keeps every ray on the launch direction; along a ray the spots
// shrink.
TEST_F(WeaponsTest, SplashWithoutSpreadLaysShrinkingTrailsAlongTheDirection) {
    // Spread, the last field, is 0.
    ASSERT_TRUE(Load("blood blood blood;x;4;0.5;1;0\n"));
    const D3DXVECTOR3 from(1, 1, 0);
    const D3DXVECTOR3 direction(0, 2, 0);
    Fire("blood", from, direction);
    const std::vector<QuadParticle> spots = Particles("blood");
    ASSERT_FALSE(spots.empty());
    float previousDistance = 0.0f;
    float previousSize = 1e9f;
    for (const QuadParticle& spot : spots) {
        const D3DXVECTOR3 offset = spot.position - from;
        EXPECT_NEAR(offset.x, 0.0f, 1e-5f);
        EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
        EXPECT_GE(offset.y, 0.0f);
        // A spot no nearer than the one before continues the same trail and must not be larger; a
        // nearer one starts a new trail and is not compared.
        if (offset.y >= previousDistance) {
            EXPECT_LE(spot.size, previousSize) << "spots shrink along a trail";
        }
        previousDistance = offset.y;
        previousSize = spot.size;
        EXPECT_GE(spot.life, 20.0f);
        EXPECT_LE(spot.life, 25.0f);
        EXPECT_EQ(spot.acceleration, D3DXVECTOR3(0, 0, -9));
        EXPECT_LE(spot.size, 1.0f);
        EXPECT_TRUE(spot.fade);
    }
    // A splash makes no sound, and like sparks it leaves the live list after one pass.
    EXPECT_FALSE(weapons_->GetLiveShots().front()->GetLaunchSound()) << "a splash is silent";
    Pass(0.02f);
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
}

TEST_F(WeaponsTest, OilAndBloodSplashAlikeForEqualParameters) {
    // The blood and oil lines differ only in weapon kind and text.
    ASSERT_TRUE(Load("blood blood scorch;x;3;0.5;1;40\noil oil scorch;y;3;0.5;1;40\n"));
    std::vector<std::vector<float>> runs;
    for (const char* weapon : {"blood", "oil"}) {
        particles_->ClearAll();
        // Reseeding with 5 before each launch lets the two runs be compared value by value.
        plat::SeedRand(5);
        Fire(weapon, D3DXVECTOR3(), D3DXVECTOR3(1, 0, 0));
        std::vector<float> values;
        for (const QuadParticle& spot : Particles("scorch")) {
            values.insert(values.end(), {spot.position.x, spot.position.y, spot.velocity.x, spot.velocity.z, spot.size});
        }
        runs.push_back(values);
    }
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(WeaponsTest, SplashThatCannotStepMakesNoPrototype) {
    // blood asks for 3 rays with a step field of 0 and is refused.
    ASSERT_TRUE(Load("blood blood scorch;x;3;0.5;0;40\nnone blood scorch;x;0;0;0;0\n"));
    EXPECT_TRUE(weapons_->FindWeapon("blood")->empty());
    EXPECT_EQ(weapons_->FindWeapon("none")->size(), 1u) << "no rays need no steps";
}

}  // namespace
