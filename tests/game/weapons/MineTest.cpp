/*
 * Checks mines and electromagnetic pulses through the weapons fixture. Each test fires a weapon,
 * advances time with Pass, and then reads the live shots by name, whether a mine is still in the
 * physics world, and what its explosion or pulse did. MineTest turns physics on and installs
 * MineModels, which gives the two catalogued mine models a box body and gives the pulse model an
 * animated child. It also adds catalogue records before loading the weapon table. The
 * parameterised suites run one sequence over several kinds, and PrintTo gives each case its
 * readable name. EmpTest adds a Pulse helper for the light, damage, lifetime and animation checks.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "game/progress/PGameData.h"
#include "game/weapons/PEmp.h"
#include "game/weapons/PExplosion.h"
#include "game/weapons/PMine.h"
#include "scene/PAnimatedObject.h"
#include "scene/PAnimation.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;
using scene_test::TakeCommands;
using weapons_test::DamageRecorder;
using weapons_test::FakeModels;
using weapons_test::WeaponsTest;

// Size 4 (reach 6) and damage factor 10, living one second; a mine set off
// 2 away from an object deals it 40.
constexpr const char* kBoom = "boom s_explosion error.tga;;;0;0;10;1;1;1;4;0;0;0;1,1,1;fire;0;smoke;0;scorch;none\n";

// Fuse 3 s. "tmine" and "umine" have catalogue records with a trigger
// radius of 3 and models with a body; "bare" has neither.
constexpr const char* kMines =
    "tmine mine boom;3;timer;none\n"
    "umine mine boom;3;wait;none\n"
    "bare mine boom;3;timer;none\n";

// Radius 10, damage factor 2, colour (0.1, 0.05, 0), lasting 0.5 s.
// "flash" lasts no time at all.
constexpr const char* kPulse =
    "pulse emp pulse;2;0.1,0.05,0;10;0.5;none\n"
    "flash emp pulse;2;1,1,1;10;0;none\n";

// The fake models, with a box body of mass 1 for the names listed, and for
// "pulse.rdf" an animated part that knows "idle" and "exp".
class MineModels : public ModelLoader {
public:
    // Keeps only a reference, so the FakeModels it wraps must outlive this loader; the fixture's
    // models_ is built first, in the base class.
    explicit MineModels(FakeModels& models) : models_(models) {}

    // Loads through the fake models, then decorates the result: it adds a unit box body when the
    // name is in bodies, and an animated child for "pulse.rdf".
    CPRefPtr<CPGameObject> LoadModel(const std::string& name, int32_t layer) override {
        CPRefPtr<CPGameObject> model = models_.LoadModel(name, layer);
        // "bare.rdf" is not in the set, so the "bare" mine has no physic data, as
        // MineWithoutARecordWatchesOnlyItsOwnSpot expects.
        if (bodies.count(name) != 0) {
            CPRefPtr<CPPhysicData> data(new CPPhysicData(model.Get()));
            data->SetBoxMass(1.0f, 1.0f, 1.0f, 1.0f);
            data->AddBoxGeometry(D3DXVECTOR3(), plat::gfxx::D3DXQUATERNION(0, 0, 0, 1), 1.0f, 1.0f, 1.0f, 1.0f);
            model->SetPhysicData(data);
        }
        if (name == "pulse.rdf") {
            model->AddChild(AnimatedPart());
        }
        return model;
    }

    // Public, so a test can change which model names get a body.
    std::set<std::string> bodies{"tmine.rdf", "umine.rdf"};

private:
    // Gives the pulse model the "exp" animation that ModelPlaysItsBurstAnimationAndIsNotStatic
    // expects to find playing on its first child.
    static CPRefPtr<CPGameObject> AnimatedPart() {
        CPRefPtr<CPGameObject> part(new CPGameObject(CPGameObject::KindAnimatedMesh, "wave"));
        CPRefPtr<CPAnimatedObject> animated(new CPAnimatedObject);
        animated->AddAnimation("idle", CPRefPtr<CPAnimation>(new CPAnimation("pulse&idle.bin")));
        animated->AddAnimation("exp", CPRefPtr<CPAnimation>(new CPAnimation("pulse&exp.bin")));
        animated->SetOwner(part.Get());
        part->SetRenderable(animated);
        return part;
    }

    FakeModels& models_;
};

class MineTest : public WeaponsTest {
protected:
    // Order matters: physics is started and the loader installed before Load, so the prototypes
    // built from the table get these models and bodies.
    void SetUp() override {
        WeaponsTest::SetUp();
        Physics();
        weapons_->SetModelLoader(&mineModels_);
        for (const char* name : {"tmine", "umine"}) {
            // Only "tmine" and "umine" get a record; the 3.0 in it is the trigger radius that
            // GetTriggerRadius later reports, while "bare" keeps 0.
            gameData_.MineCatalogue.Add({name, 50, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f}, "", 1, ""});
        }
        // The mine lines name "boom" as their explosion, so the three tables are loaded as one
        // text.
        ASSERT_TRUE(Load(std::string(kBoom) + kMines + kPulse));
    }

    // Returns the last live mine, which is the one this call just laid.
    CPRefPtr<CPMine> Lay(const std::string& weapon, const D3DXVECTOR3& at = {},
                         const D3DXVECTOR3& throw_ = D3DXVECTOR3()) {
        Fire(weapon, at, throw_);
        return Live<CPMine>().back();
    }

    // An object with a rigid body that an enemy controller drives.
    CPRefPtr<CPGameObject> Enemy(const D3DXVECTOR3& at, DamageRecorder& controller) {
        const CPRefPtr<CPGameObject> enemy = LevelObject("enemy", at);
        enemy->SetEnemyController(&controller);
        return enemy;
    }

    // A mine counts as out of the physics only when it has no body and the physics world no longer
    // lists it as active.
    bool InPhysics(const CPMine& mine) const {
        return (mine.GetPhysicData() && mine.GetPhysicData()->HasBody()) || physics_->IsActiveObject(mine);
    }

    CPGameData gameData_;
    MineModels mineModels_{models_};
};

struct FuseCase {
    std::string name;
    std::string weapon;
    bool explodes;
};

void PrintTo(const FuseCase& c, std::ostream* out) { *out << c.name; }

class MineFuseTest : public MineTest, public ::testing::WithParamInterface<FuseCase> {};

// With a 3 s fuse, two 1 s passes leave the mine lying and the third ends it. The timed kinds,
// with or without a body, leave a "boom" at the lay point, facing straight up. The untimed kind
// just vanishes.
TEST_P(MineFuseTest, FuseRunningOutEndsTheMineExplodingOnlyWhenTimed) {
    const FuseCase& c = GetParam();
    const CPRefPtr<CPMine> mine = Lay(c.weapon, D3DXVECTOR3(1, 2, 0));
    EXPECT_EQ(InPhysics(*mine), c.weapon != "bare");
    Pass(1.0f);
    Pass(1.0f);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{c.weapon});
    Pass(1.0f);
    EXPECT_FALSE(InPhysics(*mine));
    if (!c.explodes) {
        EXPECT_TRUE(LiveNames().empty());
        return;
    }
    ASSERT_EQ(LiveNames(), std::vector<std::string>{"boom"});
    EXPECT_EQ(Live<CPExplosion>()[0]->GetLaunchPosition(), D3DXVECTOR3(1, 2, 0));
    EXPECT_EQ(Live<CPExplosion>()[0]->GetLaunchDirection(), D3DXVECTOR3(0, 0, 1));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MineFuseTest,
                         ::testing::Values(FuseCase{"Timed", "tmine", true}, FuseCase{"Untimed", "umine", false},
                                           FuseCase{"TimedWithoutBody", "bare", true}),
                         [](const ::testing::TestParamInfo<FuseCase>& info) { return info.param.name; });

// Set off by an enemy, the explosion's launch direction is (0, 0, 5), not the (0, 0, 1) that comes
// from a fuse running out.
TEST_F(MineTest, EnemyWithinTheTriggerRadiusSetsItOffAtOnce) {
    DamageRecorder near;
    Enemy(D3DXVECTOR3(3.4f, 0, 0), near);
    const CPRefPtr<CPMine> mine = Lay("umine");
    EXPECT_EQ(mine->GetTriggerRadius(), 3.0f);
    Pass(0.01f);
    ASSERT_EQ(LiveNames(), std::vector<std::string>{"boom"});
    EXPECT_EQ(Live<CPExplosion>()[0]->GetLaunchDirection(), D3DXVECTOR3(0, 0, 5));
    EXPECT_FALSE(InPhysics(*mine));
}

// 29 passes of 0.1 s make 2.9 s, just short of the 3 s fuse. The enemy at 3.6 is out of reach and
// the player's car at the mine's own spot does not count, so the mine stays.
TEST_F(MineTest, PlayersVehicleAndEnemiesOutOfReachLeaveItLying) {
    DamageRecorder far;
    Enemy(D3DXVECTOR3(3.6f, 0, 0), far);
    world_.player = scene_test::BoxObject("car", D3DXVECTOR3());
    world_.player->UpdateTransform();
    Lay("tmine");
    for (int pass = 0; pass < 29; ++pass) {
        Pass(0.1f);
    }
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"tmine"});
}

// Without a record the radius is 0: only an enemy standing on it counts.
TEST_F(MineTest, MineWithoutARecordWatchesOnlyItsOwnSpot) {
    // The first mine lies 0.4 from the enemy and goes off. After the level is cleared, an enemy
    // 1.0 away does not set off the second mine.
    DamageRecorder onTop, beside;
    Enemy(D3DXVECTOR3(0, 0, 0), onTop);
    const CPRefPtr<CPMine> mine = Lay("bare", D3DXVECTOR3(0.4f, 0, 0));
    EXPECT_EQ(mine->GetTriggerRadius(), 0.0f);
    EXPECT_FALSE(mine->GetPhysicData());
    Pass(0.01f);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"boom"});

    world_.objects.clear();
    Enemy(D3DXVECTOR3(1.0f, 0, 0), beside);
    Lay("bare");
    Pass(0.01f);
    // The first "boom" lives one second, so it is still listed next to the untouched second mine.
    EXPECT_EQ(LiveNames(), (std::vector<std::string>{"boom", "bare"}));
}

TEST_F(MineTest, DirectionIsTheThrowAndTheMineLiesUpright) {
    // The throw vector becomes the mine's velocity unchanged, and the rotation is the identity in
    // both cases.
    const CPRefPtr<CPMine> thrown = Lay("tmine", D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(Velocity(*thrown), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(thrown->GetRotation(), plat::gfxx::D3DXQUATERNION(0, 0, 0, 1));
    const CPRefPtr<CPMine> dropped = Lay("tmine", D3DXVECTOR3(5, 0, 1), D3DXVECTOR3());
    EXPECT_EQ(Velocity(*dropped), D3DXVECTOR3());
    EXPECT_EQ(dropped->GetPosition(), D3DXVECTOR3(5, 0, 1));
}

// The body carries the mine; it goes off where it lies, and a mine laid
// again from the pool gets a new body.
TEST_F(MineTest, ExplodesWhereItsBodyCarriedIt) {
    DamageRecorder enemy;
    const CPRefPtr<CPMine> mine = Lay("tmine");
    // Moving the rigid body and syncing copies that place onto the mine, so the enemy at x 22 is
    // within reach of x 20.
    mine->GetPhysicData()->GetRigidBody()->SetPos({20.0f, 0.0f, 0.5f});
    physics_->SyncObjects();
    Enemy(D3DXVECTOR3(22, 0, 0), enemy);
    Pass(0.01f);
    ASSERT_EQ(Live<CPExplosion>().size(), 1u);
    EXPECT_EQ(Live<CPExplosion>()[0]->GetLaunchPosition(), D3DXVECTOR3(20, 0, 0.5f));

    // Laying again hands back the same pooled object, with a fresh body and its timer reset to 0.
    EXPECT_EQ(Lay("tmine", D3DXVECTOR3(-9, 0, 0)), mine);
    EXPECT_TRUE(mine->GetPhysicData()->HasBody());
    EXPECT_EQ(mine->GetTimer(), 0.0f);
}

TEST_F(MineTest, LevelStopTakesLiveMinesOutOfThePhysics) {
    const CPRefPtr<CPMine> mine = Lay("tmine");
    // ClearShots removes the live mine from the physics and leaves exactly one release queued.
    weapons_->ClearShots();
    EXPECT_FALSE(InPhysics(*mine));
    EXPECT_EQ(physics_->GetPendingReleaseCount(), 1u);
}

TEST_F(MineTest, NoLevelMeansTheFuseAlone) {
    // With no world, no enemy can be found. The untimed mine still ends once its 3 s fuse has
    // passed, and no explosion follows.
    weapons_->SetWorld(nullptr);
    Lay("umine");
    Pass(2.0f);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"umine"});
    Pass(1.0f);
    EXPECT_TRUE(LiveNames().empty());
}

// Every kind, set off by the object it reaches, tells the object's script
// of the hit once: the mines through their explosion, the pulse itself.
struct HitCase {
    std::string name;
    std::string weapon;
    std::string report;
};

void PrintTo(const HitCase& c, std::ostream* out) { *out << c.name; }

class MineHitTest : public MineTest, public ::testing::WithParamInterface<HitCase> {};

// Twenty passes of 0.25 s make 5 s, long enough for every kind to go off and end. The enemy stands
// 2 away, so each mine's blast reports 40, and the pulse reports 16 = 2 × (10 − 2).
TEST_P(MineHitTest, TargetsScriptHearsOfTheHitOnce) {
    const HitCase& c = GetParam();
    DamageRecorder controller;
    const CPRefPtr<CPLuaScript> script = StartTestScript("wreck", "Update()");
    Enemy(D3DXVECTOR3(2, 0, 0), controller)->SetScript(script);
    Fire(c.weapon);
    for (int pass = 0; pass < 20; ++pass) {
        Pass(0.25f);
    }
    EXPECT_TRUE(LiveNames().empty());
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{c.report});
    EXPECT_EQ(controller.hits.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MineHitTest,
                         ::testing::Values(HitCase{"TimedMine", "tmine", "damage(40.00)"},
                                           HitCase{"UntimedMine", "umine", "damage(40.00)"},
                                           HitCase{"Pulse", "pulse", "damage(16.00)"}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return info.param.name; });

class EmpTest : public MineTest {
protected:
    // Fires "pulse" and returns the newest live pulse; by default it points straight up.
    CPRefPtr<CPEmp> Pulse(const D3DXVECTOR3& at = {}, const D3DXVECTOR3& direction = {0, 0, 1}) {
        Fire("pulse", at, direction);
        return Live<CPEmp>().back();
    }
};

// The colour (0.1, 0.05, 0) times 20 gives (2, 1, 0). The light sits at the position plus half the
// direction: (1, 2, 3) + (0, 2, 0) = (1, 4, 3). The prototype's range of 30 becomes 300 once the
// pulse is fired.
TEST_F(EmpTest, ShinesItsColourTwentyFoldFromHalfItsDirectionAhead) {
    const auto& prototype = dynamic_cast<const CPEmp&>(*weapons_->FindWeapon("pulse")->front());
    EXPECT_EQ(prototype.GetLight().Range, 30.0f);
    const CPRefPtr<CPEmp> pulse = Pulse(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 4, 0));
    const plat::gfx::D3DLIGHT9& light = pulse->GetLight();
    EXPECT_EQ(light.Type, plat::gfx::D3DLIGHT_POINT);
    EXPECT_EQ((D3DXVECTOR4(light.Diffuse.r, light.Diffuse.g, light.Diffuse.b, light.Diffuse.a)),
              D3DXVECTOR4(2, 1, 0, 1));
    EXPECT_EQ((D3DXVECTOR4(light.Specular.r, light.Specular.g, light.Specular.b, light.Specular.a)),
              D3DXVECTOR4(2, 1, 0, 1));
    EXPECT_EQ(light.Ambient.a, 0.0f);
    EXPECT_EQ(light.Range, 300.0f);
    EXPECT_EQ((D3DXVECTOR3(light.Attenuation0, light.Attenuation1, light.Attenuation2)), D3DXVECTOR3(0, 0.5f, 0));
    EXPECT_EQ((D3DXVECTOR3(light.Position.x, light.Position.y, light.Position.z)), D3DXVECTOR3(1, 4, 3));
    EXPECT_EQ(pulse->GetPosition(), D3DXVECTOR3(1, 2, 3));
}

struct PulseDamageCase {
    std::string name;
    D3DXVECTOR3 at;
    float half;
    float amount;
    D3DXVECTOR3 direction;
};

void PrintTo(const PulseDamageCase& c, std::ostream* out) { *out << c.name; }

class PulseDamageTest : public EmpTest, public ::testing::WithParamInterface<PulseDamageCase> {};

// The cases fit damage = 2 × (10 − distance to the centre): 4 away gives 12, (3, 0, 4) at distance
// 5 gives 10, and the centre gives 20. The direction points back horizontally, so a target
// straight above or at the centre gets zero.
TEST_P(PulseDamageTest, NearerObjectsTakeMoreAndAreToldTheWayBack) {
    const PulseDamageCase& c = GetParam();
    DamageRecorder controller;
    LevelObject("target", c.at, c.half, false)->SetEnemyController(&controller);
    Pulse();
    ASSERT_EQ(controller.hits.size(), 1u);
    EXPECT_FLOAT_EQ(controller.hits[0].amount, c.amount);
    EXPECT_EQ(controller.hits[0].direction, c.direction);
    EXPECT_FALSE(controller.hits[0].silent);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, PulseDamageTest,
    ::testing::Values(PulseDamageCase{"FourAway", {0, 4, 0}, 0.5f, 12.0f, {0, -1, 0}},
                      PulseDamageCase{"UpAndAcross", {3, 0, 4}, 0.5f, 10.0f, {-1, 0, 0}},
                      PulseDamageCase{"BeyondTheRadiusButTouching", {10.5f, 0, 0}, 1.0f, 0.0f, {-1, 0, 0}},
                      PulseDamageCase{"AtTheCentre", {0, 0, 0}, 0.5f, 20.0f, {0, 0, 0}},
                      PulseDamageCase{"StraightAbove", {0, 0, 3}, 0.5f, 14.0f, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<PulseDamageCase>& info) { return info.param.name; });

// The first pass adds the light. Filling the frame list makes the next pass skip the light while
// the pulse lives on. After the next Frame, the third pass lights again, and the 0.6 s total
// outlasts the 0.5 s duration.
TEST_F(EmpTest, LightsEveryPassOfItsDurationWhileTheListHasRoom) {
    const CPRefPtr<CPEmp> pulse = Pulse();
    Pass(0.2f);
    EXPECT_EQ(render_->GetLightCount(), 1u);
    Frame();
    // AddFrameLight keeps accepting lights until the list is full.
    while (render_->AddFrameLight(plat::gfx::D3DLIGHT9{})) {
    }
    Pass(0.2f);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"pulse"}) << "a full list leaves the light out only";
    Frame();
    Pass(0.2f);
    EXPECT_EQ(render_->GetLightCount(), 1u);
    EXPECT_TRUE(LiveNames().empty());
}

// With zero duration, a single pass both adds the light and ends the shot.
TEST_F(EmpTest, DurationZeroShinesOnceAndEnds) {
    Fire("flash");
    Pass(0.01f);
    EXPECT_EQ(render_->GetLightCount(), 1u);
    EXPECT_TRUE(LiveNames().empty());
}

TEST_F(EmpTest, ModelPlaysItsBurstAnimationAndIsNotStatic) {
    const CPRefPtr<CPEmp> pulse = Pulse();
    EXPECT_FALSE(pulse->IsStatic());
    const auto* animated = dynamic_cast<const CPAnimatedObject*>(pulse->GetChildren().at(0)->GetRenderable().Get());
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->GetCurrentName(), "exp");
}

// The target is within reach, but with no world set, the pulse finds nothing to damage.
TEST_F(EmpTest, NoLevelDamagesNothing) {
    DamageRecorder controller;
    LevelObject("target", D3DXVECTOR3(1, 0, 0), 0.5f, false)->SetEnemyController(&controller);
    weapons_->SetWorld(nullptr);
    Pulse();
    EXPECT_TRUE(controller.hits.empty());
}

}  // namespace
