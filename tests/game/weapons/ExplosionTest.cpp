/*
 * Tests an explosion weapon read from one table line: it is built as a group of three stacked
 * flip-book sprites plus a glow sprite and a point light. It plays its frames at the table's rate
 * and ends the pass after the last one, then can be launched again from the pool. When fired it
 * pushes, damages and sets alight objects by the reach left at their distance, and throws debris
 * shots and particle bursts. Line builds the table row, and FireBoom fires it upward and returns
 * the newest explosion. The s_explosion and s_explosion1 types differ in flames and in whether a
 * script hears the damage.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "game/weapons/PExplosion.h"
#include "game/weapons/PSimpleShot.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;
using weapons_test::DamageRecorder;
using weapons_test::WeaponsTest;

// Size 4 (reach 6), push factor 3, damage factor 10, a 4 x 2 flip-book at
// 16 frames a second, three sprites stepping by 1 in size and 0.5 in depth.
std::string Line(const std::string& type, const std::string& debris = "", float rate = 16.0f) {
    // The debris field is a comma list of weapon names fired from the blast; the rate goes through
    // std::to_string, so it is written with six decimals.
    return "boom " + type + " error.tga;" + debris + ";spare;2;3;10;4;2;" + std::to_string(rate) +
           ";4;3;1;0.5;1,0.5,0;fire;2;smoke;3;scorch;none\n";
}

class ExplosionTest : public WeaponsTest {
protected:
    CPRefPtr<CPExplosion> FireBoom(const D3DXVECTOR3& at = {}) {
        Fire("boom", at, D3DXVECTOR3(0, 0, 1));
        return Live<CPExplosion>().back();
    }

    // Rounds to three decimals so that faded light colours compare exactly.
    static float Near(float value) { return std::round(value * 1000.0f) / 1000.0f; }

    // Objects in these tests have flames ready; starting them uses them up.
    static bool Burnt(const CPGameObject& object) { return object.GetFlameType() < 0; }
};

TEST_F(ExplosionTest, BuildsStackedSpritesAndAGlow) {
    ASSERT_TRUE(Load(Line("s_explosion")));
    const CPRefPtr<CPExplosion> boom = FireBoom();
    EXPECT_EQ(boom->GetKind(), CPGameObject::KindGroup);
    const std::vector<CPRefPtr<CPGameObject>>& children = boom->GetChildren();
    ASSERT_EQ(children.size(), 4u);
    // Sprite half sizes start at the size 4 and fall by the step of 1; depths rise by 0.5.
    const float sizes[] = {4.0f, 3.0f, 2.0f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(children[i]->GetName(), "explosion");
        EXPECT_EQ(children[i]->GetKind(), CPGameObject::KindSprite);
        EXPECT_EQ(children[i]->GetPosition(), D3DXVECTOR3(0, 0, 0.5f * static_cast<float>(i)));
        EXPECT_EQ(boom->GetSprites()[i]->GetHalfSize(), sizes[i]);
        EXPECT_EQ(children[i]->GetRenderable().Get(), boom->GetSprites()[i].Get());
    }
    // With size 4 the glow sits 10 up with half size 7, and the light's range is 12 with linear
    // attenuation of 1/12.
    EXPECT_EQ(children[3]->GetPosition(), D3DXVECTOR3(0, 0, 10));
    EXPECT_EQ(boom->GetGlowSprite()->GetHalfSize(), 7.0f);
    EXPECT_EQ(children[3]->GetRenderable().Get(), boom->GetGlowSprite().Get());
    const plat::gfx::D3DLIGHT9& light = boom->GetLight();
    EXPECT_EQ(light.Type, plat::gfx::D3DLIGHT_POINT);
    EXPECT_EQ(light.Range, 12.0f);
    EXPECT_EQ(light.Attenuation1, 1.0f / 12.0f);
}

TEST_F(ExplosionTest, ClonesShareTheSpriteAnglesButOwnTheirSprites) {
    ASSERT_TRUE(Load(Line("s_explosion")));
    const CPRefPtr<CPExplosion> first = FireBoom();
    const CPRefPtr<CPExplosion> second = FireBoom();
    // The prototype is the first pooled instance of the weapon; its sprite angles are the ones
    // every clone copies.
    const auto& prototype = dynamic_cast<const CPExplosion&>(*weapons_->FindWeapon("boom")->front());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first->GetSprites()[i]->GetAngle(), prototype.GetSprites()[i]->GetAngle());
        EXPECT_EQ(second->GetSprites()[i]->GetAngle(), prototype.GetSprites()[i]->GetAngle());
        EXPECT_NE(first->GetSprites()[i], second->GetSprites()[i]);
        EXPECT_EQ(first->GetChildren()[i]->GetRenderable().Get(), first->GetSprites()[i].Get());
    }
    // The angles differ within one stack, while the sprite objects themselves are never shared
    // between clones.
    EXPECT_NE(first->GetSprites()[0]->GetAngle(), first->GetSprites()[1]->GetAngle());
    EXPECT_NE(first->GetGlowSprite(), second->GetGlowSprite());
}

TEST_F(ExplosionTest, RunsThroughTheFlipBookAndEndsAfterItsLastFrame) {
    ASSERT_TRUE(Load(Line("s_explosion")));
    const CPRefPtr<CPExplosion> boom = FireBoom();
    // At 16 frames a second each 0.0625 s pass moves one frame through the 4 x 2 = 8 frames, so
    // the frame index equals the pass count.
    for (int pass = 0; pass < 8; ++pass) {
        EXPECT_EQ(boom->GetCurrentFrame(), pass);
        Pass(0.0625f);
        ASSERT_EQ(weapons_->GetLiveShots().size(), 1u) << "pass " << pass;
        if (pass == 5) {
            EXPECT_EQ(boom->GetSprites()[2]->GetTextureRect(), D3DXVECTOR4(0.25f, 0.5f, 0.5f, 1.0f));
        }
    }
    Pass(0.0625f);
    EXPECT_TRUE(weapons_->GetLiveShots().empty()) << "the first pass after 0.5 s ends it";

    Fire("boom");
    // The ended explosion is reused rather than rebuilt. Relaunching resets it to frame 0 and
    // shows its glow again.
    EXPECT_EQ(Live<CPExplosion>().at(0), boom) << "launched again from the pool";
    EXPECT_EQ(boom->GetCurrentFrame(), 0);
    EXPECT_TRUE(boom->GetChildren()[3]->IsVisible());
}

// The table refuses a rate of 0 or less, which would leave the explosion
// standing until the level stops; the slowest rate it takes still ends the
// flip-book within a day.
TEST_F(ExplosionTest, AtTheSlowestFrameRateItEndsWithinADay) {
    // At 0.0001 frames a second the 8 frames take 80000 s: still live after 23 one-hour passes,
    // gone after the 24th, within a day's 86400 s.
    ASSERT_TRUE(Load(Line("s_explosion", "", 0.0001f)));
    FireBoom();
    for (int hour = 0; hour < 23; ++hour) {
        Pass(3600.0f);
    }
    EXPECT_EQ(weapons_->GetLiveShots().size(), 1u) << "8 frames take 80000 s";
    Pass(3600.0f);
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
}

TEST_F(ExplosionTest, GlowAndLightFlashForTheFirstFourTenths) {
    // At 1 frame a second the flip-book outlasts the flash, so only the glow and light change
    // here.
    ASSERT_TRUE(Load(Line("s_explosion", "", 1.0f)));
    const CPRefPtr<CPExplosion> boom = FireBoom();
    Pass(0.2f);
    EXPECT_EQ(boom->GetGlowSprite()->GetColour(), 0xFFFFFFFFu);
    EXPECT_EQ(render_->GetLightCount(), 1u);
    // Frame starts a new render frame, so the light must be added again each frame to count.
    Frame();

    Pass(0.2f);
    EXPECT_EQ(boom->GetGlowSprite()->GetColour(), 0x80FFFFFFu) << "alpha 128 at 0.2 s";
    // The light colour 1, 0.5, 0 is scaled by the same half as the glow alpha.
    EXPECT_EQ(Near(boom->GetLight().Diffuse.r), 0.5f);
    EXPECT_EQ(Near(boom->GetLight().Diffuse.g), 0.25f);
    EXPECT_EQ(Near(boom->GetLight().Specular.r), 0.5f);
    Frame();

    Pass(0.1f);
    Frame();
    Pass(0.1f);
    EXPECT_FALSE(boom->GetChildren()[3]->IsVisible());
    EXPECT_EQ(render_->GetLightCount(), 0u);
}

TEST_F(ExplosionTest, FullLightListLeavesTheLightOutButTheFlashStillFades) {
    ASSERT_TRUE(Load(Line("s_explosion", "", 1.0f)));
    const CPRefPtr<CPExplosion> boom = FireBoom();
    Pass(0.2f);
    Frame();
    // Fills the frame's light list until AddFrameLight refuses, so the explosion finds no room.
    while (render_->AddFrameLight(plat::gfx::D3DLIGHT9{})) {
    }
    Pass(0.1f);
    EXPECT_EQ(render_->GetLightCount(), plat::gfx::kMaxLights);
    EXPECT_EQ(boom->GetGlowSprite()->GetColour(), 0x80FFFFFFu);
}

TEST_F(ExplosionTest, TurnsItsStackTowardTheCamera) {
    ASSERT_TRUE(Load(Line("s_explosion")));
    world_.hasEye = true;
    // With the eye level with the blast at height 5, the stack's up axis must turn to point along
    // +x toward it.
    world_.eye = D3DXVECTOR3(10, 0, 5);
    const CPRefPtr<CPExplosion> boom = FireBoom(D3DXVECTOR3(0, 0, 5));
    Pass(0.01f);
    plat::gfxx::D3DXMATRIX turn;
    plat::gfxx::D3DXMatrixRotationQuaternion(&turn, &boom->GetRotation());
    const D3DXVECTOR3 up(0, 0, 1);
    D3DXVECTOR3 facing;
    plat::gfxx::D3DXVec3TransformNormal(&facing, &up, &turn);
    EXPECT_NEAR(facing.x, 1.0f, 1e-5f);
    EXPECT_NEAR(facing.z, 0.0f, 1e-5f);
    const plat::gfxx::D3DXMATRIX& last = boom->GetChildren()[2]->GetWorldMatrix();
    // The third sprite, 1 deep in the stack, ends 1 unit toward the eye.
    EXPECT_NEAR(last._41, 1.0f, 1e-5f) << "the last sprite stands nearest the eye";
}

// At distance 2 the reach left is 4: damage 40 and a push of 12 away; at
// 6.5 with bounds reaching in, damage 0 and a pull of 1.5; at the centre a
// push straight up.
TEST_F(ExplosionTest, PushesAndDamagesByTheReachLeft) {
    ASSERT_TRUE(Load(Line("s_explosion")));
    DamageRecorder nearDamage, farDamage, centreDamage, looseDamage;
    const CPRefPtr<CPGameObject> nearBox = LevelObject("near", D3DXVECTOR3(2, 0, 0));
    // The far box's bounds of 1 reach in to 5.5, leaving a reach of 0.5, which times push factor 3
    // gives the 1.5.
    const CPRefPtr<CPGameObject> farBox = LevelObject("far", D3DXVECTOR3(6.5f, 0, 0), 1.0f);
    const CPRefPtr<CPGameObject> centreBox = LevelObject("centre", D3DXVECTOR3(0, 0, 0));
    // Passing false leaves this object without a rigid body.
    const CPRefPtr<CPGameObject> loose = LevelObject("loose", D3DXVECTOR3(0, 3, 0), 0.5f, false);
    // At 20 the object is beyond the reach of 6, so it neither burns nor is hit.
    const CPRefPtr<CPGameObject> outside = LevelObject("outside", D3DXVECTOR3(20, 0, 0));
    for (const CPRefPtr<CPGameObject>& object : world_.objects) {
        object->SetFlameType(0);
    }
    nearBox->SetEnemyController(&nearDamage);
    farBox->SetEnemyController(&farDamage);
    centreBox->SetEnemyController(&centreDamage);
    loose->SetEnemyController(&looseDamage);

    FireBoom();
    EXPECT_EQ(Velocity(*nearBox), D3DXVECTOR3(12, 0, 0));
    ASSERT_EQ(nearDamage.hits.size(), 1u);
    EXPECT_EQ(nearDamage.hits[0].amount, 40.0f);
    // The damage direction points from the box back toward the blast; at the centre it is zero.
    EXPECT_EQ(nearDamage.hits[0].direction, D3DXVECTOR3(-1, 0, 0));
    EXPECT_FALSE(nearDamage.hits[0].silent);

    EXPECT_EQ(Velocity(*farBox), D3DXVECTOR3(-1.5f, 0, 0));
    ASSERT_EQ(farDamage.hits.size(), 1u);
    EXPECT_EQ(farDamage.hits[0].amount, 0.0f);

    // Reach 6 left at the centre gives 6 x 3 = 18 straight up and 6 x 10 = 60 damage.
    EXPECT_EQ(Velocity(*centreBox), D3DXVECTOR3(0, 0, 18));
    ASSERT_EQ(centreDamage.hits.size(), 1u);
    EXPECT_EQ(centreDamage.hits[0].amount, 60.0f);
    EXPECT_EQ(centreDamage.hits[0].direction, D3DXVECTOR3(0, 0, 0));

    EXPECT_TRUE(looseDamage.hits.empty()) << "no rigid body, no push or damage";
    for (const CPRefPtr<CPGameObject>& object : {nearBox, farBox, centreBox, loose}) {
        EXPECT_TRUE(Burnt(*object)) << object->GetName() << " in reach catches fire";
    }
    EXPECT_FALSE(Burnt(*outside));
}

// One explosion type, whether it sets objects alight and whether the target's script gets a damage
// command.
struct VariantCase {
    std::string name;
    std::string type;
    bool flames;
    bool scriptHearsDamage;
};

void PrintTo(const VariantCase& c, std::ostream* out) { *out << c.name; }

class ExplosionVariantTest : public ExplosionTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(ExplosionVariantTest, FlamesAndTheDamageCommandFollowTheVariant) {
    const VariantCase& c = GetParam();
    ASSERT_TRUE(Load(Line(c.type)));
    const CPRefPtr<CPLuaScript> script = StartTestScript("crate", "Update()");
    DamageRecorder damage;
    const CPRefPtr<CPGameObject> crate = LevelObject("crate", D3DXVECTOR3(0, 2, 0));
    crate->SetScript(script);
    crate->SetEnemyController(&damage);
    // The player, 2 away, is burnt or spared by the same rule as the crate.
    world_.player = scene_test::BoxObject("car", D3DXVECTOR3(-2, 0, 0));
    world_.player->UpdateTransform();
    world_.player->SetFlameType(0);
    crate->SetFlameType(0);

    FireBoom();
    // The crate, 2 from the blast, has reach 4 left, so the script hears damage of 40 with two
    // decimals.
    EXPECT_EQ(scene_test::TakeCommands(*script),
              c.scriptHearsDamage ? std::vector<std::string>{"damage(40.00)"} : std::vector<std::string>{});
    ASSERT_EQ(damage.hits.size(), 1u) << "a controller takes the damage either way";
    EXPECT_EQ(damage.hits[0].silent, !c.scriptHearsDamage);
    EXPECT_EQ(Burnt(*world_.player), c.flames);
    EXPECT_EQ(Burnt(*crate), c.flames);
}

INSTANTIATE_TEST_SUITE_P(Variants, ExplosionVariantTest,
                         ::testing::Values(VariantCase{"Burning", "s_explosion", true, true},
                                           VariantCase{"Quiet", "s_explosion1", false, false}),
                         [](const ::testing::TestParamInfo<VariantCase>& info) { return info.param.name; });

TEST_F(ExplosionTest, ThePlayersVehicleIsNeitherPushedNorDamaged) {
    ASSERT_TRUE(Load(Line("s_explosion")));
    world_.player = LevelObject("car", D3DXVECTOR3(2, 0, 0));
    // With the level list emptied, the player's vehicle is the only object the blast can reach.
    world_.objects.clear();
    DamageRecorder damage;
    world_.player->SetEnemyController(&damage);
    world_.player->SetFlameType(0);
    FireBoom();
    EXPECT_EQ(Velocity(*world_.player), D3DXVECTOR3());
    EXPECT_TRUE(damage.hits.empty());
    EXPECT_TRUE(Burnt(*world_.player)) << "but it catches fire";
}

TEST_F(ExplosionTest, ThrowsItsBurstsAndDebris) {
    // The debris list names chip twice, so two chip shots are fired alongside the explosion.
    ASSERT_TRUE(Load(Line("s_explosion", "chip,chip") + "chip simple bullet.rdf;player;0;0;x;none\n"));
    const D3DXVECTOR3 centre(1, 2, 3);
    FireBoom(centre);
    EXPECT_EQ(LiveNames(), (std::vector<std::string>{"chip", "chip", "boom"}));
    for (const CPRefPtr<CPSimpleShot>& chip : Live<CPSimpleShot>()) {
        // Chips start half a unit above the centre, each at a speed between 1.6 and 2.4.
        EXPECT_EQ(chip->GetLaunchPosition(), D3DXVECTOR3(1, 2, 3.5f));
        const float speed = plat::gfxx::D3DXVec3Length(&chip->GetLaunchDirection());
        EXPECT_GE(speed, 1.6f - 1e-5f);
        EXPECT_LE(speed, 2.4f + 1e-5f);
    }
    // The table asks for 2 fire, 3 smoke and 1 scorch particles, and the counts below check each
    // burst.
    const std::vector<QuadParticle> fire = Particles("fire");
    ASSERT_EQ(fire.size(), 2u);
    for (const QuadParticle& flame : fire) {
        const D3DXVECTOR3 offset = flame.position - centre;
        EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&offset), 3.6f, 1e-4f);
        EXPECT_EQ(flame.size, 0.7f);
    }
    const std::vector<QuadParticle> smoke = Particles("smoke");
    ASSERT_EQ(smoke.size(), 3u);
    for (const QuadParticle& puff : smoke) {
        EXPECT_LE(std::fabs(puff.position.x - centre.x), 1.0f);
        EXPECT_EQ(puff.acceleration, D3DXVECTOR3(0, 0, -2));
    }
    const std::vector<QuadParticle> scorch = Particles("scorch");
    ASSERT_EQ(scorch.size(), 1u);
    EXPECT_EQ(scorch[0].position, centre);
    EXPECT_EQ(scorch[0].size, 8.0f);
    EXPECT_EQ(scorch[0].life, 30.0f);
}

}  // namespace
