/*
 * Tests the enemy controller as it drives an animated enemy model. The fixture builds the model
 * with six ten-frame animations, places the player's box ahead of it, and registers level, menu
 * and player scripts that record the commands they receive. Each test fills traits_ and then calls
 * Enemy() to build the controller over the model. It then fires the model's hooks (animation end,
 * animation report, damage) or advances GlobalTime and fills vertices. The effects are read back
 * from the weapons fixture's live shots, from the script commands taken with TakeCommands, and
 * from game data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Sound/NAudio.h"
#include "core/PScriptHandles.h"
#include "game/ai/PEnemyController.h"
#include "game/progress/PGameData.h"
#include "game/weapons/PSimpleShot.h"
#include "game/weapons/WeaponsFixture.h"
#include "scene/AnimationFixtures.h"
#include "scene/PAnimatedObject.h"
#include "scene/PAnimationRegistry.h"
#include "support/ScriptRun.h"

namespace weapons_test {
namespace {

// Every weapon the enemy fires, as a shot that stays live and shows where
// and where to it was fired.
constexpr const char* kEnemyWeapons =
    "trasser21 simple bullet.rdf;enemy;1;1;tag;none\n"
    "trasser22 simple bullet.rdf;enemy;1;1;tag;none\n"
    "trasser23 simple bullet.rdf;enemy;1;1;tag;none\n"
    "srocket2 simple bullet.rdf;enemy;1;1;tag;none\n"
    "plazma_shot2 simple bullet.rdf;enemy;1;1;tag;none\n"
    "rocket_exp2 simple bullet.rdf;enemy;1;1;tag;none\n"
    "gib1 simple bullet.rdf;enemy;1;1;tag;none\n"
    "gib2 simple bullet.rdf;enemy;1;1;tag;none\n"
    "blood1 simple bullet.rdf;enemy;1;1;tag;none\n"
    "oil1 simple bullet.rdf;enemy;1;1;tag;none\n";

// An enemy model with the attack and death animations (each ten frames of
// 0.1 s) at (0, 0, 0) facing +y, the player's scripted box 1.5 ahead of
// it, a level script and the "gamemenu" script that keep what they are
// told, and game data.
class EnemyControllerTest : public WeaponsTest {
protected:
    // The weapon table is loaded before anything else so that every shot name the enemy fires
    // resolves; the ASSERT ends the setup if loading fails. Each animation gets its own reader
    // over ten frames and is registered under "enemy&" plus its name.
    void SetUp() override {
        WeaponsTest::SetUp();
        ASSERT_TRUE(Load(kEnemyWeapons));
        model_ = new CPGameObject(CPGameObject::KindAnimatedMesh, "enemy");
        CPRefPtr<CPAnimatedObject> animated(new CPAnimatedObject);
        animated->SetOwner(model_.Get());
        for (const char* name : {"melee1", "melee2", "fire_in", "fire", "fire_out", "death1"}) {
            scene_test::BytesReader reader(scene_test::AnimationBytes(scene_test::Frames(10)));
            animated->AddAnimation(name, registry_.GetAnimation(std::string("enemy&") + name, reader.Get(), 0));
        }
        model_->SetRenderable(animated);
        model_->UpdateTransform();
        // The box at (0, 1.5, 1.5) is what the enemy aims at; the aiming tests take (0, 1.5, 1.8)
        // as the target point.
        world_.player = LevelObject("player", {0.0f, 1.5f, 1.5f});
        world_.player->SetScript(playerScript_);
        scripts_.AddScript(level_, {"level"});
        scripts_.AddScript(menu_, {});
        scripts_.AddScript(playerScript_, {});
        // Health 10 and reward 25 are the figures the damage and reward tests count from. The
        // tests read attacks[0]'s 3.0 and 4.0 back as the melee push and damage, and attacks[2]'s
        // (0.5, 1, 1) as the muzzle offset, selected by the last argument of PlayAnimation (2 or
        // 3).
        traits_.typeName = "ghoul";
        traits_.health = 10.0f;
        traits_.reward = 25;
        traits_.meleeCount = 2;
        traits_.attacks[0] = {2, {0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 3.0f, 4.0f, 5};
        traits_.attacks[1] = {1, {0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.0f, 6.0f, 5};
        traits_.attacks[2] = {3, {0.5f, 1.0f, 1.0f}, {}, 0.0f, 0.0f, 2};
    }

    // The controller is dropped while the model it registered with still exists; the model goes
    // next, and the base fixture is torn down last.
    void TearDown() override {
        enemy_.reset();
        model_ = nullptr;
        WeaponsTest::TearDown();
    }

    // Each call builds a new controller from the current traits_ and replaces the one held before.
    // That is why every test changes traits_ before calling this.
    CPEnemyController& Enemy() {
        enemy_ = std::make_unique<CPEnemyController>(model_, traits_);
        return *enemy_;
    }

    CPAnimatedObject& Animated() const { return static_cast<CPAnimatedObject&>(*model_->GetRenderable()); }

    // Counts live shots by name, so a weapon that fires several shots of one name counts each of
    // them.
    size_t Count(const std::string& weapon) const {
        const std::vector<std::string> names = LiveNames();
        return static_cast<size_t>(std::count(names.begin(), names.end(), weapon));
    }

    // Every hit lands at (1, 2, 3) along +z. The hit-effect test expects the effect to start at
    // that point and fly along -z, scaled by the damage.
    void Hit(float damage, int32_t noEffect = 0, bool special = false) {
        model_->SendDamage({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}, damage, noEffect, special);
    }

    CPAnimationRegistry registry_;
    CPRefPtr<CPLuaScript> level_ = StartTestScript("level", "while true do Update() end");
    CPRefPtr<CPLuaScript> menu_ = StartTestScript("gamemenu", "while true do Update() end");
    CPRefPtr<CPLuaScript> playerScript_ = StartTestScript("player", "while true do Update() end");
    CPGameData gameData_;
    CPRefPtr<CPGameObject> model_;
    EnemyTraits traits_;
    std::unique_ptr<CPEnemyController> enemy_;
};

// Enemy() is never called here, so the model has no controller and each hook must do nothing: no
// shots and no level commands.
TEST_F(EnemyControllerTest, AnObjectWithoutAControllerIgnoresTheHooks) {
    model_->SendDamage({}, {}, 50.0f, 0, false);
    model_->ControllerOnAnimationEnd();
    model_->ControllerOnAnimationReport();
    model_->SetControllerFlagRandomly(true);
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    EXPECT_TRUE(scene_test::TakeCommands(*level_).empty());
}

// The model is switched to melee2 behind the controller's back, 0.35 s into fire_in. A plain
// replay of fire_in leaves it alone, and only the forced replay (third argument true) restarts it.
TEST_F(EnemyControllerTest, PlaysAnAnimationAgainOnlyWhenAskedTo) {
    CPEnemyController& enemy = Enemy();
    enemy.PlayAnimation("fire_in", true, false, 1);
    EXPECT_EQ(Animated().GetCurrentName(), "fire_in");
    GlobalTime += 0.35;
    AnimationRequest other;
    other.name = "melee2";
    Animated().Start(other, true);
    enemy.PlayAnimation("fire_in", true, false, 1);
    EXPECT_EQ(Animated().GetCurrentName(), "melee2") << "already its animation";
    enemy.PlayAnimation("fire_in", true, true, 1);
    EXPECT_EQ(Animated().GetCurrentName(), "fire_in");
}

// Melee animations chain into a random melee while they end; the fire loop
// runs from "fire_in" until "fire_out" ends it in the attack state.
TEST_F(EnemyControllerTest, ChainsItsAttackAnimations) {
    CPEnemyController& enemy = Enemy();
    enemy.SetStateValue(CPEnemyController::kStateAttack, 11);
    enemy.PlayAnimation("melee1", true, true, 2);
    // Seeding with 4 and drawing once predicts the melee the controller will pick. Reseeding with
    // 4 makes the controller's own draw yield that same value.
    plat::SeedRand(4);
    const int32_t first = plat::Rand() % 2 + 1;
    plat::SeedRand(4);
    model_->ControllerOnAnimationEnd();
    EXPECT_EQ(enemy.GetAnimation(), "melee" + std::to_string(first));
    EXPECT_EQ(Animated().GetCurrentName(), enemy.GetAnimation());
    EXPECT_EQ(enemy.GetAttackRounds(), 1);

    // The fire loop: the end of fire_in starts fire and sets firing. Each end of fire replays fire
    // and counts a round, so rounds go from 1 to 2. The end of fire_out clears firing and keeps
    // the attack state value 11 set above.
    enemy.PlayAnimation("fire_in", true, true, 1);
    model_->ControllerOnAnimationEnd();
    EXPECT_EQ(enemy.GetAnimation(), "fire");
    EXPECT_TRUE(enemy.IsFiring());
    model_->ControllerOnAnimationEnd();
    EXPECT_EQ(enemy.GetAnimation(), "fire");
    EXPECT_EQ(enemy.GetAttackRounds(), 2);
    enemy.PlayAnimation("fire_out", true, true, 1);
    model_->ControllerOnAnimationEnd();
    EXPECT_FALSE(enemy.IsFiring());
    EXPECT_EQ(enemy.GetState(), 11);

    // Once death1 ends, the model stops being collidable.
    enemy.PlayAnimation("death1", true, true, 1);
    model_->ControllerOnAnimationEnd();
    EXPECT_FALSE(model_->IsCollidable()) << "the dead are not hit";
}

// Through the animation itself: each loop of "melee1" reports its attack
// frame, and when its two plays end the next melee starts at once.
TEST_F(EnemyControllerTest, TheModelsAnimationDrivesTheChain) {
    CPEnemyController& enemy = Enemy();
    enemy.PlayAnimation("melee1", true, true, 2);
    std::vector<CPVertex> vertices(3);
    std::vector<uint16_t> indices(3);
    // 25 passes of 0.1 s add up to 2.5 s. That is longer than two plays of the ten-frame melee1 (2
    // × 1.0 s), so the report and end hooks fire from the animation itself.
    for (int pass = 0; pass < 25; ++pass) {
        GlobalTime += 0.1;
        Animated().FillVertices(vertices.data(), indices.data(), 0, 0);
    }
    EXPECT_GE(enemy.GetAttackRounds(), 1);
    EXPECT_FALSE(Animated().IsStopped()) << "the next melee plays";
    EXPECT_EQ(Animated().GetCurrentName(), enemy.GetAnimation());
    EXPECT_GE(scene_test::TakeCommands(*playerScript_).size(), 2u) << "a blow a loop";
}

// The pass where "fire_in" ends and the controller starts "fire" from the
// end hook still writes every vertex and index it announced.
TEST_F(EnemyControllerTest, EveryPassWritesWhatItsCountsAnnounced) {
    // Each pass sizes fresh buffers from the counts announced before FillVertices. Every vertex is
    // marked with x = -99 and every index with 0xFFFF, so any slot left unwritten by the pass that
    // switches from fire_in to fire shows up.
    CPEnemyController& enemy = Enemy();
    enemy.PlayAnimation("fire_in", true, true, 1);
    constexpr float kUnwritten = -99.0f;
    for (int pass = 0; pass < 25; ++pass) {
        GlobalTime += 0.1;
        CPVertex blank{};
        blank.x = kUnwritten;
        std::vector<CPVertex> vertices(static_cast<size_t>(Animated().GetVertexCount()), blank);
        std::vector<uint16_t> indices(static_cast<size_t>(Animated().GetIndexCount()), 0xFFFF);
        Animated().FillVertices(vertices.data(), indices.data(), 0, 0);
        for (const CPVertex& vertex : vertices) {
            EXPECT_NE(vertex.x, kUnwritten) << "pass " << pass << " drew a stale vertex";
        }
        for (const uint16_t index : indices) {
            EXPECT_NE(index, 0xFFFF) << "pass " << pass << " drew a stale index";
        }
    }
    EXPECT_EQ(enemy.GetAnimation(), "fire") << "the chain went on";
}

// With the enemy at the origin facing +y, the report of melee1 reaches the player: it sends damage
// 4 and pushes along +y by 3. After the enemy moves to (0, -5, 0), the same report reaches no one
// and sends nothing.
TEST_F(EnemyControllerTest, AMeleeBlowPushesAndHurtsThePlayerItReaches) {
    CPEnemyController& enemy = Enemy();
    enemy.PlayAnimation("melee1", true, true, 2);
    model_->ControllerOnAnimationReport();
    EXPECT_EQ(scene_test::TakeCommands(*playerScript_), std::vector<std::string>{"damage(4.00)"});
    const D3DXVECTOR3 pushed = Velocity(*world_.player);
    EXPECT_NEAR(pushed.y, 3.0f, 1e-4f) << "push 3 along +y on a body of mass 1";

    enemy.GetFrame().SetPosition(0.0f, -5.0f, 0.0f);
    model_->ControllerOnAnimationReport();
    EXPECT_TRUE(scene_test::TakeCommands(*playerScript_).empty()) << "out of reach";
}

// An up axis of -x is a quarter turn counterclockwise, (x, y) → (-y, x). The muzzle offset (0.5,
// 1, 1) therefore lands at (-1, 0.5, 1), and the shot aims from there at (0, 1.5, 1.8).
TEST_F(EnemyControllerTest, TheAttackVectorsTurnWithTheEnemy) {
    traits_.weapon = "plasma";
    CPEnemyController& enemy = Enemy();
    enemy.GetFrame().SetUpAxis(D3DXVECTOR3(-1.0f, 0.0f, 0.0f));
    enemy.PlayAnimation("fire", true, true, 3);
    model_->ControllerOnAnimationReport();
    const std::vector<CPRefPtr<CPSimpleShot>> shots = Live<CPSimpleShot>();
    ASSERT_EQ(shots.size(), 1u);
    const D3DXVECTOR3 muzzle = shots[0]->GetLaunchPosition();
    EXPECT_NEAR(muzzle.x, -1.0f, 1e-5f) << "a quarter turn: (0.5, 1) becomes (-1, 0.5)";
    EXPECT_NEAR(muzzle.y, 0.5f, 1e-5f);
    EXPECT_NEAR(muzzle.z, 1.0f, 1e-5f);
    D3DXVECTOR3 aim = D3DXVECTOR3(0.0f, 1.5f, 1.8f) - muzzle;
    plat::gfxx::D3DXVec3Normalize(&aim, &aim);
    const D3DXVECTOR3 direction = shots[0]->GetLaunchDirection();
    EXPECT_NEAR(direction.x, aim.x, 1e-5f);
    EXPECT_NEAR(direction.y, aim.y, 1e-5f);
    EXPECT_NEAR(direction.z, aim.z, 1e-5f);
}

// reports is how many report hooks are fired; shots lists the names of the live shots expected, in
// order.
struct FireCase {
    const char* name;
    const char* weapon;
    int reports;
    std::vector<std::string> shots;
};

void PrintTo(const FireCase& c, std::ostream* out) { *out << c.name; }

class EnemyFires : public EnemyControllerTest, public testing::WithParamInterface<FireCase> {};

TEST_P(EnemyFires, ItsWeaponsShots) {
    const FireCase& c = GetParam();
    traits_.weapon = c.weapon;
    CPEnemyController& enemy = Enemy();
    enemy.PlayAnimation("fire", true, true, 3);
    for (int i = 0; i < c.reports; ++i) {
        model_->ControllerOnAnimationReport();
    }
    std::vector<std::string> names = LiveNames();
    // The rocket weapon's third shot may be either name, so it is checked on its own and renamed
    // "third" before the whole list is compared.
    if (std::string(c.weapon) == "rocket") {
        ASSERT_EQ(names.size(), 3u);
        EXPECT_TRUE(names[2] == "srocket2" || names[2] == "plazma_shot2") << names[2];
        names[2] = "third";
    }
    EXPECT_EQ(names, c.shots);
}

// Shotgun fires eight trasser23 shots per report. Rocket fires plazma_shot2 twice and then one of
// two names on its third report. An unknown weapon name such as "claws" fires nothing.
INSTANTIATE_TEST_SUITE_P(
    Enemy, EnemyFires,
    testing::Values(FireCase{"Shotgun", "shotgun", 1, std::vector<std::string>(8, "trasser23")},
                    FireCase{"HeavyGun", "hmgun", 1, {"trasser22"}},
                    FireCase{"LightGun", "lgun", 1, {"trasser21"}},
                    FireCase{"MachineGun", "mgun", 1, {"trasser21"}},
                    FireCase{"Plasma", "plasma", 1, {"plazma_shot2"}},
                    FireCase{"RocketEveryThird", "rocket", 3, {"plazma_shot2", "plazma_shot2", "third"}},
                    FireCase{"NoWeapon", "claws", 1, {}}),
    [](const testing::TestParamInfo<FireCase>& info) { return std::string(info.param.name); });

// All eight shotgun shots are measured against the aim from the first shot's launch point. The
// angle is taken from a dot product clamped to 1 so that acos stays defined, and each angle must
// stay within 0.4 rad plus a small tolerance.
TEST_F(EnemyControllerTest, SpreadShotsLeanNoFurtherThanTheirSpread) {
    traits_.weapon = "shotgun";
    CPEnemyController& enemy = Enemy();
    enemy.PlayAnimation("fire", true, true, 3);
    model_->ControllerOnAnimationReport();
    const std::vector<CPRefPtr<CPSimpleShot>> shots = Live<CPSimpleShot>();
    ASSERT_EQ(shots.size(), 8u);
    D3DXVECTOR3 aim = D3DXVECTOR3(0.0f, 1.5f, 1.8f) - shots[0]->GetLaunchPosition();
    plat::gfxx::D3DXVec3Normalize(&aim, &aim);
    for (const CPRefPtr<CPSimpleShot>& shot : shots) {
        const D3DXVECTOR3 direction = shot->GetLaunchDirection();
        EXPECT_LE(std::acos(std::min(1.0f, plat::gfxx::D3DXVec3Dot(&direction, &aim))), 0.4f + 1e-4f);
    }
}

// With the explosion weapon, the report spawns only rocket_exp2 and sends no blow to the player.
// The enemy takes the dead state value 40 and tells the level of its death just once; a second
// report adds nothing.
TEST_F(EnemyControllerTest, AnExplodingEnemyBlowsItselfUpInsteadOfStriking) {
    traits_.weapon = "explosion";
    CPEnemyController& enemy = Enemy();
    enemy.SetStateValue(CPEnemyController::kStateDead, 40);
    enemy.PlayAnimation("melee1", true, true, 1);
    model_->ControllerOnAnimationReport();
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"rocket_exp2"});
    EXPECT_TRUE(scene_test::TakeCommands(*playerScript_).empty());
    EXPECT_EQ(enemy.GetState(), 40);
    EXPECT_EQ(scene_test::TakeCommands(*level_), std::vector<std::string>{"enemy_death(ghoul|0.00|0.00|0.00)"});
    model_->ControllerOnAnimationReport();
    EXPECT_TRUE(scene_test::TakeCommands(*level_).empty()) << "its death is told once";
}

// health is the value expected after one hit of 3 from the starting 10, either 7 or unchanged.
struct DamageCase {
    const char* name;
    const char* hitEffect;
    bool special;
    float health;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class EnemyDamage : public EnemyControllerTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(EnemyDamage, CountsSpecialDamageOnlyForOil) {
    const DamageCase& c = GetParam();
    traits_.hitEffect = c.hitEffect;
    CPEnemyController& enemy = Enemy();
    Hit(3.0f, 0, c.special);
    EXPECT_FLOAT_EQ(enemy.GetHealth(), c.health);
    // A hit-effect shot appears only when the hit actually lowered health.
    EXPECT_EQ(Count(c.hitEffect), c.health < 10.0f ? 1u : 0u);
}

// Special damage is ignored for blood and counted for oil; plain damage counts for both.
INSTANTIATE_TEST_SUITE_P(Enemy, EnemyDamage,
                         testing::Values(DamageCase{"BloodPlain", "blood1", false, 7.0f},
                                         DamageCase{"BloodSpecial", "blood1", true, 10.0f},
                                         DamageCase{"OilPlain", "oil1", false, 7.0f},
                                         DamageCase{"OilSpecial", "oil1", true, 7.0f}),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The hit effect starts at the hit point and flies along -normal × damage: (0, 0, 1) × -3 gives
// (0, 0, -3).
TEST_F(EnemyControllerTest, TheHitEffectFliesAgainstTheBlowScaledByTheDamage) {
    Enemy();
    Hit(3.0f);
    const std::vector<CPRefPtr<CPSimpleShot>> shots = Live<CPSimpleShot>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->GetLaunchPosition(), D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(shots[0]->GetLaunchDirection(), D3DXVECTOR3(0.0f, 0.0f, -3.0f));
    // A noEffect of 1 spawns no second effect, so the count stays at one.
    Hit(1.0f, 1);
    EXPECT_EQ(Live<CPSimpleShot>().size(), 1u) << "no effect asked";
}

// A hit of 10 leaves health at exactly 0, and that counts as death. It pays 100 + 25 = 125, counts
// one kill, and tells both the menu and the level.
TEST_F(EnemyControllerTest, DyingAtExactlyNoHealthPaysTheRewardOnce) {
    gameData_.Money = 100.0f;
    CPEnemyController& enemy = Enemy();
    enemy.SetStateValue(CPEnemyController::kStateDead, 40);
    Hit(10.0f, 1);
    EXPECT_TRUE(enemy.IsRewardPaid());
    EXPECT_FLOAT_EQ(gameData_.Money, 125.0f);
    EXPECT_EQ(gameData_.Kills, 1);
    EXPECT_EQ(enemy.GetState(), 40);
    EXPECT_EQ(scene_test::TakeCommands(*menu_), std::vector<std::string>{"change_money(125.00)"});
    EXPECT_EQ(scene_test::TakeCommands(*level_), std::vector<std::string>{"enemy_death(ghoul|0.00|0.00|0.00)"});
    // The next hit takes health to -5, but the reward and the death report are not repeated.
    Hit(5.0f, 1);
    EXPECT_FLOAT_EQ(enemy.GetHealth(), -5.0f);
    EXPECT_FLOAT_EQ(gameData_.Money, 125.0f);
    EXPECT_TRUE(scene_test::TakeCommands(*menu_).empty());
    EXPECT_TRUE(scene_test::TakeCommands(*level_).empty());
}

// While damage is ignored, a hit of 50 leaves health at 10. With the death report suppressed, a
// lethal hit still pays the reward but sends the level nothing.
TEST_F(EnemyControllerTest, IgnoringDamageOrASuppressedReportKeepItQuiet) {
    CPEnemyController& enemy = Enemy();
    enemy.SetIgnoresDamage(true);
    Hit(50.0f);
    EXPECT_FLOAT_EQ(enemy.GetHealth(), 10.0f);
    enemy.SetIgnoresDamage(false);
    enemy.SetDeathReportSuppressed(true);
    Hit(50.0f, 1);
    EXPECT_TRUE(enemy.IsRewardPaid());
    EXPECT_TRUE(scene_test::TakeCommands(*level_).empty());
}

// bursts says whether a lethal hit should scatter gibs given the gib flag and the hit effect.
struct GibCase {
    const char* name;
    uint8_t gib;
    const char* hitEffect;
    bool bursts;
};

void PrintTo(const GibCase& c, std::ostream* out) { *out << c.name; }

class EnemyGibs : public EnemyControllerTest, public testing::WithParamInterface<GibCase> {};

TEST_P(EnemyGibs, BurstOnlyWithTheFlagAndBlood) {
    const GibCase& c = GetParam();
    traits_.hitEffect = c.hitEffect;
    traits_.gibHeight = 2.0f;
    // At (3, 0, 0) with gibHeight 2, every gib should start at (3, 0, 2).
    model_->SetPosition(D3DXVECTOR3(3.0f, 0.0f, 0.0f));
    // Twelve seeds cover the random gib count. Each round clears the shots, shows the model again
    // and builds a fresh controller before a lethal hit of 20.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        plat::SeedRand(seed);
        weapons_->ClearShots();
        model_->SetVisible(true);
        Enemy().SetGibFlag(c.gib);
        Hit(20.0f, 1);
        const size_t gibs = Count("gib1") + Count("gib2");
        if (!c.bursts) {
            EXPECT_EQ(gibs, 0u);
            EXPECT_TRUE(model_->IsVisible());
            continue;
        }
        // A burst throws between five and nine gibs, each with a unit direction, and hides the
        // model.
        EXPECT_GE(gibs, 5u);
        EXPECT_LE(gibs, 9u);
        EXPECT_FALSE(model_->IsVisible());
        for (const CPRefPtr<CPSimpleShot>& shot : Live<CPSimpleShot>()) {
            EXPECT_EQ(shot->GetLaunchPosition(), D3DXVECTOR3(3.0f, 0.0f, 2.0f));
            const D3DXVECTOR3 direction = shot->GetLaunchDirection();
            EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&direction), 1.0f, 1e-4f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Enemy, EnemyGibs,
                         testing::Values(GibCase{"FlagAndBlood", 1, "blood1", true},
                                         GibCase{"BloodWithoutFlag", 0, "blood1", false},
                                         GibCase{"FlagAndOil", 1, "oil1", false}),
                         [](const testing::TestParamInfo<GibCase>& info) { return std::string(info.param.name); });

// A melee count of 0 is raised to 1, so the chain from melee1 can only pick melee1 again.
TEST_F(EnemyControllerTest, MeleeCountsOutsideOneToThreeAreKeptInside) {
    traits_.meleeCount = 0;
    CPEnemyController& enemy = Enemy();
    EXPECT_EQ(enemy.GetTraits().meleeCount, 1);
    enemy.PlayAnimation("melee1", true, true, 1);
    model_->ControllerOnAnimationEnd();
    EXPECT_EQ(enemy.GetAnimation(), "melee1");
}

// The controller registers itself with the model when built and clears that link when destroyed.
TEST_F(EnemyControllerTest, LetsGoOfItsModelWhenItGoes) {
    Enemy();
    EXPECT_EQ(model_->GetEnemyController(), enemy_.get());
    enemy_.reset();
    EXPECT_EQ(model_->GetEnemyController(), nullptr);
}

}  // namespace
}  // namespace weapons_test
