/*
 * Checks the three gib weapon kinds the table lines build: gib explosions with their flip-book
 * sprites and launched pieces, plain gibs, and trail gibs. The fixture swaps in a model loader
 * whose models are unit boxes with bodies, and adds the particle and particle-system definitions
 * the gib lines name. Each test loads table lines through the fixture, fires, and steps passes. It
 * then reads the shot's motions, the particles dropped, the impulses the fake dynamics recorded,
 * and whether the gib is in the world and the physics. Refused lines, pooling, level stop and
 * script hits are covered too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "WeaponsFixture.h"
#include "game/weapons/PGib.h"
#include "game/weapons/PGib1.h"
#include "game/weapons/PGibExplosion.h"
#include "platform/physics/Simulator.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;
using weapons_test::WeaponsTest;

// The explosion items after the gib list: size 4, damage factor 10, a 4 x
// 2 flip-book at 16 frames a second, the given sprite count.
std::string Blast(int sprites = 3) {
    // The trailing newline ends the table line, so callers can append another weapon line after
    // it, as the plain/bare and script-hit tests do.
    return "error.tga;;spare;2;3;10;4;2;16;4;" + std::to_string(sprites) + ";1;0.5;1,0.5,0;fire;2;smoke;0;;none\n";
}

// Every model is a box of half extent 0.5 with a body of mass 2.
class BoxModels : public weapons_test::FakeModels {
public:
    // Each loaded model gets a centred bounding box of half extent 0.5 and physics whose box mass
    // and geometry both use full size 1 and mass 2, so the ground-clearance numbers in the
    // placement cases follow from these sizes.
    CPRefPtr<CPGameObject> LoadModel(const std::string& name, int32_t layer) override {
        CPRefPtr<CPGameObject> model = FakeModels::LoadModel(name, layer);
        model->SetBoundingVolume(CPBoundingVolume(D3DXVECTOR3(), D3DXVECTOR3(0.5f, 0.5f, 0.5f)));
        model->SetShadow(false);
        CPRefPtr<CPPhysicData> data(new CPPhysicData(model.Get()));
        data->SetBoxMass(1.0f, 1.0f, 1.0f, 2.0f);
        data->AddBoxGeometry(D3DXVECTOR3(), D3DXQUATERNION(0, 0, 0, 1), 1.0f, 1.0f, 1.0f, 2.0f);
        model->SetPhysicData(data);
        model->UpdateTransform();
        return model;
    }
};

// Fixture shared by every gib test; the parameterised suites below derive from it so they get the
// same definitions and box models.
class GibTest : public WeaponsTest {
protected:
    // The order matters: the base setup comes first, the two particle files are rewritten, and
    // only then is the manager ended and begun again, so the restarted manager reads the added
    // gib1, trail and system definitions.
    void SetUp() override {
        WeaponsTest::SetUp();
        // The trail particles and the gib's emitters join the fixture's
        // definitions.
        WriteBytes("data/particles.dat", Bytes(std::string(kParticles) +
                                               "gib1 error.tga simple.fx 1 1 1 0 0 \"\"\n"
                                               "trail error.tga simple.fx 1 1 1 0 0 \"\"\n"));
        WriteBytes("data/particlesystems.dat", Bytes("smoke_system smoke 1 0.3 0 1 2 90 0 0 1 0 0 -1 0.5 0.5 0.1\n"
                                                     "dust_system puff 1 0.3 0 1 2 90 0 0 1 0 0 -1 0.5 0.5 0.1\n"));
        particles_->End();
        ASSERT_TRUE(particles_->Begin());
        // The loader is installed before any Load call, so every gib model built from a table line
        // comes from boxes_.
        boxes_.material = Material(20);
        weapons_->SetModelLoader(&boxes_);
        Physics();
    }

    // A gib of lifetime 2 and a trail gib with trail interval 0.1 and
    // variety 1, living 10 s.
    bool LoadGibs(const std::string& more = "") {
        // Extra lines in more are appended after the two gib lines, so one table can also carry
        // the explosion and flash weapons the hit suite fires.
        return Load("chunk gib crate.rdf;0.5;smoke_system,dust_system;2\n"
                    "bit gib1 shard.rdf;7;trail;0.4;0.6;0.1;1;10\n" +
                    more);
    }

    // Returns the newest live shot of type Shot, which relies on Fire leaving the shot it just
    // launched last in that list.
    template <class Shot>
    CPRefPtr<Shot> Throw(const std::string& weapon, const D3DXVECTOR3& at, const D3DXVECTOR3& direction) {
        Fire(weapon, at, direction);
        return Live<Shot>().back();
    }

    // The reference dynamic_cast throws std::bad_cast if the simulator's dynamics are not the fake
    // one, so the impulse checks fail loudly instead of reading a wrong object.
    plat::physics::FakeDynamics& Kit() {
        return dynamic_cast<plat::physics::FakeDynamics&>(Physics().GetSimulator().GetDynamics());
    }

    // In the world with a body, or wholly out of both.
    void ExpectThrown(const CPGameObject& gib, bool thrown) {
        EXPECT_EQ(gib.IsAdded(), thrown);
        EXPECT_EQ(gib.GetPhysicData()->HasBody(), thrown);
        EXPECT_EQ(Physics().IsActiveObject(gib), thrown);
    }

    static void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-4f) {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }

    static float Length(const D3DXVECTOR3& v) { return plat::gfxx::D3DXVec3Length(&v); }

    // Kept as a member because weapons_ holds only a pointer to it, so it has to outlive every
    // load in the test.
    BoxModels boxes_;
};

// Passes of 0.03 s: the flip-book ends in the 18th pass; every second pass
// gathers more than 0.04 s and drops a "gib1" at each gib.
TEST_F(GibTest, GibExplosionThrowsItsGibsWhileTheFlipBookRuns) {
    ASSERT_TRUE(Load("gibs g_explosion head,arm,leg;" + Blast()));
    const D3DXVECTOR3 centre(1, 2, 3);
    // The eye sits 10 units along Z from the blast centre.
    world_.hasEye = true;
    world_.eye = centre + D3DXVECTOR3(0, 0, 10);
    const CPRefPtr<CPGibExplosion> blast = Throw<CPGibExplosion>("gibs", centre, D3DXVECTOR3(0, 0, 1));
    const std::vector<CPRefPtr<CPGameObject>>& children = blast->GetChildren();
    // Children are ordered gibs first, then the sprites, then the glow, so the indices 0 to 2 used
    // below are the gibs.
    ASSERT_EQ(children.size(), 7u) << "three gibs, three sprites, the glow";
    EXPECT_EQ(children[0]->GetName(), "head.rdf");
    EXPECT_EQ(children[2]->GetName(), "leg.rdf");
    EXPECT_EQ(children[3]->GetRenderable().Get(), blast->GetSprites()[0].Get());
    ASSERT_EQ(blast->GetMotions().size(), 3u);
    // Each launched gib starts at the centre with a speed between 2.5 and 5.5, an X spin within 5
    // and a Z angle within a quarter turn.
    for (const CPGibExplosion::GibMotion& motion : blast->GetMotions()) {
        EXPECT_EQ(motion.offset, D3DXVECTOR3());
        EXPECT_GE(Length(motion.velocity), 2.5f - 1e-5f);
        EXPECT_LE(Length(motion.velocity), 5.5f + 1e-5f);
        EXPECT_LE(std::fabs(motion.spin.x), 5.0f);
        EXPECT_LE(std::fabs(motion.angles.z), plat::gfxx::D3DX_PI / 2.0f);
    }
    // A copy of the launch motions, because the loop compares each pass against the starting
    // velocity, angles and spin.
    const std::vector<CPGibExplosion::GibMotion> start = blast->GetMotions();

    int passes = 0;
    while (!weapons_->GetLiveShots().empty() && passes < 40) {
        Pass(0.03f);
        ++passes;
        const float t = 0.03f * static_cast<float>(passes);
        for (size_t i = 0; i < 3; ++i) {
            const CPGibExplosion::GibMotion& motion = blast->GetMotions()[i];
            // Motion is linear with no pull: after pass 2, t is 0.06, so the offset must be
            // velocity times 0.06 and the angles must be start plus spin times 0.06.
            ExpectNear(motion.offset, start[i].velocity * t);
            ExpectNear(motion.angles, start[i].angles + start[i].spin * t);
            EXPECT_EQ(children[i]->GetPosition(), motion.offset);
        }
        // Three gib1 particles come every second pass: passes 1, 2, 3 and 4 expect 0, 3, 3 and 6,
        // since passes / 2 is integer division.
        ASSERT_EQ(Particles("gib1").size(), 3u * static_cast<size_t>(passes / 2)) << "pass " << passes;
        if (passes == 2) {
            for (size_t i = 0; i < 3; ++i) {
                // Child positions are offsets from the blast, so both the dropped particle and the
                // world matrix's translation row land at centre plus offset.
                ExpectNear(Particles("gib1")[i].position, centre + blast->GetMotions()[i].offset);
                const plat::gfxx::D3DXMATRIX& placed = children[i]->GetWorldMatrix();
                ExpectNear(D3DXVECTOR3(placed._41, placed._42, placed._43), centre + blast->GetMotions()[i].offset);
            }
        }
    }
    EXPECT_EQ(passes, 18);
    EXPECT_EQ(Particles("gib1").front().size, 0.15f);
    EXPECT_EQ(Particles("gib1").front().life, 0.3f);
}

// The same draws before the bursts: with one seed both explosions throw
// their flames alike and damage alike.
TEST_F(GibTest, GibExplosionWithoutGibsIsAPlainExplosion) {
    // The bare weapon is a gib explosion with an empty gib list before the shared blast items, set
    // beside a plain explosion built from the same items.
    ASSERT_TRUE(Load("plain s_explosion " + Blast() + "bare g_explosion ;" + Blast()));
    weapons_test::DamageRecorder damage;
    LevelObject("crate", D3DXVECTOR3(2, 0, 0))->SetEnemyController(&damage);
    std::vector<int> lifetimes;
    for (const char* weapon : {"plain", "bare"}) {
        // The same seed before each fire makes both explosions draw the same random numbers, which
        // the position, growth and damage comparisons depend on.
        plat::SeedRand(11);
        Fire(weapon, D3DXVECTOR3(), D3DXVECTOR3(0, 0, 1));
        const CPRefPtr<CPExplosion> blast = Live<CPExplosion>().back();
        // Four children, three sprites and the glow, since the bare explosion has no gibs to add.
        EXPECT_EQ(blast->GetChildren().size(), 4u) << weapon;
        int passes = 0;
        while (!weapons_->GetLiveShots().empty() && passes < 40) {
            Pass(0.03f);
            ++passes;
        }
        lifetimes.push_back(passes);
    }
    EXPECT_EQ(lifetimes[0], lifetimes[1]);
    const std::vector<QuadParticle> fire = Particles("fire");
    // Each explosion bursts 2 fire particles, so indices 0 and 2 are the first of each blast and 1
    // and 3 the second.
    ASSERT_EQ(fire.size(), 4u);
    EXPECT_EQ(fire[0].position, fire[2].position);
    EXPECT_EQ(fire[1].growth, fire[3].growth);
    ASSERT_EQ(damage.hits.size(), 2u);
    EXPECT_EQ(damage.hits[0].amount, damage.hits[1].amount);
    // Without gibs nothing drops gib1 particles.
    EXPECT_TRUE(Particles("gib1").empty());
}

TEST_F(GibTest, GibExplosionCloneHasAMotionPerGibAndItsOwnFlipBookSprites) {
    ASSERT_TRUE(Load("gibs g_explosion head,arm;" + Blast()));
    const CPRefPtr<CPGibExplosion> blast = Throw<CPGibExplosion>("gibs", D3DXVECTOR3(), D3DXVECTOR3(0, 0, 1));
    // The prototype is the first entry registered under the weapon name, the object the live blast
    // was cloned from.
    const auto& prototype = dynamic_cast<const CPGibExplosion&>(*weapons_->FindWeapon("gibs")->front());
    EXPECT_EQ(blast->GetMotions().size(), 2u);
    // Two gibs, three sprites and the glow make six children, so the sprites sit at indices 2 to
    // 4.
    ASSERT_EQ(blast->GetChildren().size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(blast->GetChildren()[2 + i]->GetRenderable().Get(), blast->GetSprites()[i].Get());
        // The clone's sprites are distinct from the prototype's, so advancing one flip-book leaves
        // the other untouched.
        EXPECT_NE(blast->GetSprites()[i], prototype.GetSprites()[i]);
    }
    // At 16 frames a second, 0.3125 s is exactly 5 frames, and the extra 0.01 s brings it to 5.16,
    // inside frame 5 without reaching 6.
    Pass(0.3125f);
    Pass(0.01f);
    for (const CPRefPtr<CPSprite>& sprite : blast->GetSprites()) {
        // Frame 5 of a 4 by 2 grid is column 5 % 4 = 1 and row 5 / 4 = 1, giving u from 0.25 to
        // 0.5 and v from 0.5 to 1.
        EXPECT_EQ(sprite->GetTextureRect(), D3DXVECTOR4(0.25f, 0.5f, 0.5f, 1.0f)) << "frame 5";
    }
}

// Passes of 0.5 s: ages 0.5, 1, 1.5 and 2 keep it, the pass that finds 2
// still adds; the next one ends it.
TEST_F(GibTest, GibIsThrownAsARigidParticleAndLeavesAfterItsLifetime) {
    ASSERT_TRUE(LoadGibs());
    const D3DXVECTOR3 at(1, 2, 3);
    // The direction is passed through as the impulse unchanged, which the check below reads from
    // the fake dynamics.
    const CPRefPtr<CPGib> gib = Throw<CPGib>("chunk", at, D3DXVECTOR3(0, 3, 0));
    EXPECT_EQ(gib->GetShotKind(), std::string("gib"));
    ExpectThrown(*gib, true);
    EXPECT_TRUE(gib->GetPhysicData()->GetRigidBody()->IsParticle());
    EXPECT_EQ(gib->GetPosition(), at);
    ASSERT_EQ(Kit().Impulses().size(), 1u);
    EXPECT_EQ(Kit().Impulses()[0].impulse, (plat::physics::Vec3{0, 3, 0}));
    const plat::physics::Vec3& point = Kit().Impulses()[0].point;
    // The impulse point may lie up to 0.1 from the launch point on each axis.
    ExpectNear(D3DXVECTOR3(point.x, point.y, point.z), at, 0.1f + 1e-5f);

    // The gib's last child carries the running particle system built from its table line.
    const CPRefPtr<CPGameObject> system = gib->GetChildren().back();
    EXPECT_EQ(system->GetKind(), CPGameObject::KindParticles);
    ASSERT_TRUE(system->GetParticleSystem());
    EXPECT_TRUE(system->GetParticleSystem()->IsRunning()) << "it goes on around the gib";
    EXPECT_EQ(gib->GetParticleSystems(), (std::vector<std::string>{"smoke_system", "dust_system"}));
    // The 0.5 is the second item of the chunk line; the last item, 2, is the lifetime checked by
    // the passes below.
    EXPECT_EQ(gib->GetEmissionInterval(), 0.5f);

    for (int pass = 1; pass <= 5; ++pass) {
        Pass(0.5f);
        ASSERT_EQ(Live<CPGib>().size(), 1u) << "pass " << pass;
    }
    EXPECT_EQ(gib->GetAge(), 2.5f);
    Pass(0.5f);
    EXPECT_TRUE(Live<CPGib>().empty());
    ExpectThrown(*gib, false);
    EXPECT_FALSE(system->GetParticleSystem()->IsRunning());

    // The pool hands back the same object for the next throw, with its age reset to 0 and put back
    // into the world and physics.
    const CPRefPtr<CPGib> again = Throw<CPGib>("chunk", at, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(again, gib) << "thrown again from the pool";
    EXPECT_EQ(again->GetAge(), 0.0f);
    ExpectThrown(*gib, true);
}

TEST_F(GibTest, ZeroDirectionLeavesTheGibAtRestWhereItWasLaunched) {
    ASSERT_TRUE(LoadGibs());
    const CPRefPtr<CPGib> gib = Throw<CPGib>("chunk", D3DXVECTOR3(4, 5, 6), D3DXVECTOR3());
    EXPECT_EQ(gib->GetPosition(), D3DXVECTOR3(4, 5, 6));
    // A zero direction gives no impulse speed, so the gib rests exactly where it was launched.
    EXPECT_EQ(Velocity(*gib), D3DXVECTOR3());
}

struct PlacementCase {
    std::string name;
    float launchHeight;
    float placedHeight;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class GibPlacementTest : public GibTest, public ::testing::WithParamInterface<PlacementCase> {};

// Half extent 0.5 on Z; the impulse still strikes around the launch point.
TEST_P(GibPlacementTest, TrailGibBoxClearsTheGround) {
    const PlacementCase& c = GetParam();
    ASSERT_TRUE(LoadGibs());
    const CPRefPtr<CPGib1> gib = Throw<CPGib1>("bit", D3DXVECTOR3(1, 1, c.launchHeight), D3DXVECTOR3(1, 0, 0));
    EXPECT_FLOAT_EQ(gib->GetPosition().z, c.placedHeight);
    ASSERT_EQ(Kit().Impulses().size(), 1u);
    // Even when the box is lifted, the impulse strikes within 0.1 of the launch height, not the
    // raised one.
    EXPECT_NEAR(Kit().Impulses()[0].point.z, c.launchHeight, 0.1f + 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Heights, GibPlacementTest,
                         ::testing::Values(PlacementCase{"LowLaunchIsRaised", 0.2f, 0.51f},
                                           PlacementCase{"BelowGroundIsRaised", -3.0f, 0.51f},
                                           PlacementCase{"BoxOnTheGroundStays", 0.5f, 0.5f},
                                           PlacementCase{"HighLaunchStays", 3.0f, 3.0f}),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// Interval 0.1 at 0.03 s a pass: a particle every fourth pass, the time
// beyond the interval dropped; none while the gib is below the ground.
TEST_F(GibTest, TrailGibDropsItsTrailAboveTheGroundOnly) {
    // The time gathered runs 0.03, 0.06, 0.09, 0.12, so pass 4 drops a particle and resets; the
    // leftover 0.02 is lost, and the next comes only at pass 8.
    ASSERT_TRUE(LoadGibs());
    const CPRefPtr<CPGib1> gib = Throw<CPGib1>("bit", D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(0, 0, 1));
    std::vector<size_t> counts;
    for (int pass = 0; pass < 8; ++pass) {
        Pass(0.03f);
        counts.push_back(Particles("trail").size());
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 1, 1, 1, 1, 2}));
    for (const QuadParticle& particle : Particles("trail")) {
        EXPECT_EQ(particle.position, D3DXVECTOR3(0, 0, 2));
        // Sizes and lives run from the table's 0.4 and 0.6 up to a fifth more, 0.48 and 0.72.
        EXPECT_GE(particle.size, 0.4f);
        EXPECT_LE(particle.size, 0.48f + 1e-5f);
        EXPECT_GE(particle.life, 0.6f);
        EXPECT_LE(particle.life, 0.72f + 1e-5f);
        EXPECT_EQ(particle.velocity.x, 0.0f) << "variety 1";
        EXPECT_EQ(particle.velocity.y, 0.0f);
    }
    // With the gib moved below the ground, eight more passes add no trail particles, so the count
    // stays 2.
    gib->SetPosition(D3DXVECTOR3(0, 0, -0.5f));
    for (int pass = 0; pass < 8; ++pass) {
        Pass(0.03f);
    }
    EXPECT_EQ(Particles("trail").size(), 2u);
}

struct RefusedCase {
    std::string name;
    std::string line;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class GibRefusedTest : public GibTest, public ::testing::WithParamInterface<RefusedCase> {};

// Each refused line still registers its name, but with no prototype, so firing it launches nothing
// and no live shot appears.
TEST_P(GibRefusedTest, LineMakesNoPrototype) {
    ASSERT_TRUE(Load(GetParam().line));
    const std::vector<CPRefPtr<CPShot>>* shots = weapons_->FindWeapon("bad");
    ASSERT_NE(shots, nullptr);
    EXPECT_TRUE(shots->empty());
    Fire("bad");
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, GibRefusedTest,
                         ::testing::Values(RefusedCase{"NoTrailVariety", "bad gib1 shard.rdf;7;trail;0.4;0.6;0.1;0;10\n"},
                                           RefusedCase{"ShortTrailLine", "bad gib1 shard.rdf;7;trail\n"},
                                           RefusedCase{"GibExplosionWithoutFlipBook", "bad g_explosion head;x\n"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// ClearShots takes both gibs out of the world and the kit, and their two bodies wait in the
// physics' pending release count.
TEST_F(GibTest, LevelStopTakesLiveGibsOutOfTheWorldAndTheKit) {
    ASSERT_TRUE(LoadGibs());
    const CPRefPtr<CPGib> gib = Throw<CPGib>("chunk", D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 0, 1));
    const CPRefPtr<CPGib1> bit = Throw<CPGib1>("bit", D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 0, 1));
    weapons_->ClearShots();
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    ExpectThrown(*gib, false);
    ExpectThrown(*bit, false);
    EXPECT_EQ(Physics().GetPendingReleaseCount(), 2u);
}

struct HitCase {
    std::string name;
    std::string weapon;
    std::vector<std::string> commands;
};

void PrintTo(const HitCase& c, std::ostream* out) { *out << c.name; }

class ShotHitTest : public GibTest, public ::testing::WithParamInterface<HitCase> {};

// Fired at a scripted crate and run to their end: the blast tells the
// crate's script once; gibs and the flash strike nothing.
TEST_P(ShotHitTest, TargetScriptHearsOfTheHitOnce) {
    const HitCase& c = GetParam();
    ASSERT_TRUE(LoadGibs("gibs g_explosion head;" + Blast() + "flash super bang;none\n"));
    const CPRefPtr<CPLuaScript> script = StartTestScript("crate", "Update()");
    LevelObject("crate", D3DXVECTOR3(0, 2, 1))->SetScript(script);
    Fire(c.weapon, D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 2, 0));
    for (int pass = 0; pass < 150 && !weapons_->GetLiveShots().empty(); ++pass) {
        Pass(0.1f);
    }
    EXPECT_TRUE(weapons_->GetLiveShots().empty());
    // Only the gib explosion sends a damage command; the gibs and the flash leave the script's
    // command list empty.
    EXPECT_EQ(scene_test::TakeCommands(*script), c.commands);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShotHitTest,
                         ::testing::Values(HitCase{"GibExplosion", "gibs", {"damage(40.00)"}},
                                           HitCase{"Gib", "chunk", {}}, HitCase{"TrailGib", "bit", {}},
                                           HitCase{"Super", "flash", {}}),
                         [](const ::testing::TestParamInfo<HitCase>& info) { return info.param.name; });

}  // namespace
