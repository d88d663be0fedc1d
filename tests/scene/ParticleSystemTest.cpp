/*
 * Drives CPParticleSystem one pass at a time against a CPParticlesManager built from particle
 * files written into a scratch folder. It checks emission timing, the cap on very long passes,
 * lifetimes, chained emitters, where particles appear and which way they head, damage and burning,
 * the cone of directions, direction normalisation and cloning. Emissions are counted as living
 * particles of a definition, since those particles outlive every test. Pass sets the global
 * DeltaTime and calls Update. Systems built through System are held until TearDown, which also
 * drops the manager and restores DeltaTime before collecting garbage.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>
#include <vector>

#include "ParticleData.h"
#include "SceneObjects.h"
#include "core/FrameValues.h"
#include "core/PScriptHandles.h"
#include "platform/Random.h"
#include "scene/PMeshLibrary.h"
#include "scene/PParticlesManager.h"
#include "scene/PRenderObject.h"
#include "script/PScriptManager.h"
#include "support/ScriptRun.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

constexpr float kPi = 3.14159265f;

// Emitters spawn "spark", "smoke" or "star" particles that live long, so
// the particles of a definition count its emissions.
const char* const kParticles =
    "spark error.tga simple.fx 1 1 1 0 0\nsmoke error.tga simple.fx 1 1 1 0 0\nstar error.tga simple.fx 1 1 1 0 0\n";

class ParticleSystemTest : public ::testing::Test {
protected:
    // A fixed seed makes the random positions and cone directions the same on every run.
    void SetUp() override { plat::SeedRand(3); }

    void TearDown() override {
        systems_.clear();
        manager_ = nullptr;
        DeltaTime = savedDelta_;
        CollectGarbage();
    }

    // Only the particle and emitter files are chosen here; the spot and flame files keep the
    // defaults of ParticleFiles.
    void Begin(const char* systems) {
        scene_test::ParticleFiles files;
        files.particles = kParticles;
        files.systems = systems;
        files.Write();
        manager_ = new CPParticlesManager;
        ASSERT_TRUE(manager_->Begin());
    }

    // The system is begun and kept alive in systems_, so a test may let its own pointer go.
    CPRefPtr<CPParticleSystem> System(std::vector<std::string> names, CPGameObject* owner = nullptr) {
        CPRefPtr<CPParticleSystem> system(new CPParticleSystem(owner, std::move(names)));
        system->Begin();
        systems_.push_back(system);
        return system;
    }

    static void Pass(CPParticleSystem& system, float seconds) {
        DeltaTime = seconds;
        system.Update();
    }

    std::vector<QuadParticle> Particles(const char* name) const {
        return scene_test::Living(*manager_->FindDefinition(name));
    }

    ScratchFolder folder_;
    CPScriptManager scripts_;
    CPRefPtr<CPParticlesManager> manager_;

private:
    std::vector<CPRefPtr<CPParticleSystem>> systems_;
    // Read when the fixture is built, before any test changes DeltaTime.
    float savedDelta_ = DeltaTime;
};

// Life 100, speed 2 along (0, 0, 1), no spread, and a spawn box of 1, 2, 3.
const char* const kSparks = "sparks spark 100 0.5 0 0 2 0 0 0 1 0 0 0 1 2 3\n";

// accumulator is the time expected to be left over once all passes have run.
struct TimingCase {
    std::string name;
    float interval;
    std::vector<float> passes;
    size_t emissions;
    float accumulator;
};

void PrintTo(const TimingCase& c, std::ostream* out) { *out << c.name; }

class EmissionTimingTest : public ParticleSystemTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(EmissionTimingTest, EmitsByTheFrameTime) {
    const TimingCase& c = GetParam();
    Begin(kSparks);
    const CPRefPtr<CPParticleSystem> system = System({"sparks"});
    system->SetEmissionInterval(c.interval);
    float total = 0.0f;
    for (const float seconds : c.passes) {
        Pass(*system, seconds);
        total += seconds;
    }
    EXPECT_EQ(Particles("spark").size(), c.emissions);
    EXPECT_NEAR(system->GetAccumulator(), c.accumulator, 1e-5f);
    EXPECT_NEAR(system->GetElapsed(), total, 1e-5f) << "elapsed grows by the frame time";
}

INSTANTIATE_TEST_SUITE_P(
    ParticleSystem, EmissionTimingTest,
    ::testing::Values(TimingCase{"TwoInAPassOf1_2", 0.5f, {1.2f}, 2, 0.2f},
                      TimingCase{"NoneWhenThePassEqualsTheInterval", 0.5f, {0.5f}, 0, 0.5f},
                      TimingCase{"TheRestCarriesOver", 0.5f, {0.3f, 0.3f}, 1, 0.1f},
                      TimingCase{"IntervalZeroOncePerPass", 0.0f, {1.0f, 0.5f}, 2, 0.0f},
                      TimingCase{"NegativeIntervalOncePerPass", -1.0f, {3.0f}, 1, 0.0f},
                      TimingCase{"IntervalZeroWithoutTimeEmitsNothing", 0.0f, {0.0f}, 0, 0.0f}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return info.param.name; });

// A pass far longer than the interval (the process stopped) spawns a
// second's worth of one emitter at the shortest interval and passes over
// the rest whole; the time still counts towards the lifetime.
struct BacklogCase {
    std::string name;
    std::vector<std::string> emitters;
    float interval;
    float lifetime;
    float frame;
    size_t emissions;
    bool ended;
};

void PrintTo(const BacklogCase& c, std::ostream* out) { *out << c.name; }

class BacklogTest : public ParticleSystemTest, public ::testing::WithParamInterface<BacklogCase> {};

TEST_P(BacklogTest, ALongPassEmitsNoMoreThanASecondsWorth) {
    const BacklogCase& c = GetParam();
    Begin("sparks spark 100 0.5 0 0 2 0 0 0 1 0 0 0 1 2 3\nsmoke smoke 100 0.5 0 0 2 0 0 0 1 0 0 0 0 0 0\n"
          "star star 100 0.5 0 0 2 0 0 0 1 0 0 0 0 0 0\n");
    const CPRefPtr<CPParticleSystem> system = System(c.emitters);
    system->SetEmissionInterval(c.interval);
    system->SetLifetime(c.lifetime);
    Pass(*system, c.frame);
    EXPECT_EQ(Particles("spark").size(), c.emissions);
    // Whatever the frame, the accumulator ends below the interval, and elapsed still counts the
    // whole frame.
    EXPECT_LT(system->GetAccumulator(), c.interval);
    EXPECT_NEAR(system->GetElapsed(), c.frame, c.frame * 1e-6f);
    EXPECT_EQ(system->IsKilled(), c.ended);
}

// The count is 1000 for intervals of 1.0 and 0.5 alike, so the cap does not scale with the
// interval; a chain of three emitters gives 333.
INSTANTIATE_TEST_SUITE_P(ParticleSystem, BacklogTest,
                         ::testing::Values(BacklogCase{"AFrameOfDays", {"sparks"}, 1.0f, -1.0f, 1e5f, 1000, false},
                                           BacklogCase{"AFrameOfCenturies", {"sparks"}, 0.5f, -1.0f, 1e10f, 1000, false},
                                           BacklogCase{"ALifetimeTheFrameSpans", {"sparks"}, 1.0f, 5000.0f, 1e5f, 1000,
                                                       true},
                                           BacklogCase{"AChainOfThreeAThirdAsOften", {"sparks", "smoke", "star"}, 1.0f,
                                                       -1.0f, 1e5f, 333, false}),
                         [](const ::testing::TestParamInfo<BacklogCase>& info) { return info.param.name; });

TEST_F(ParticleSystemTest, ALifetimeEndsTheSystemAfterTheEmissionThatPassesIt) {
    Begin(kSparks);
    const CPRefPtr<CPParticleSystem> system = System({"sparks"});
    system->SetEmissionInterval(1.0f);
    system->SetLifetime(3.0f);
    // The first pass leaves 1.0, which is not above the interval, so it emits nothing; passes two
    // to four emit once each. Elapsed is 3 after pass three and the system still runs, but 4 after
    // pass four exceeds the lifetime of 3.
    for (int pass = 1; pass <= 3; ++pass) {
        Pass(*system, 1.0f);
        EXPECT_TRUE(system->IsRunning()) << "pass " << pass;
    }
    Pass(*system, 1.0f);
    EXPECT_FALSE(system->IsRunning());
    EXPECT_TRUE(system->IsKilled());
    EXPECT_EQ(Particles("spark").size(), 3u) << "a pass equal to the interval emits nothing";

    const CPRefPtr<CPParticleSystem> burst = System({"sparks"});
    burst->SetEmissionInterval(1.0f);
    burst->SetLifetime(3.0f);
    // 5.5 s emits at 5.5, 4.5, 3.5, 2.5 and 1.5, five sparks on top of the earlier three, although
    // the lifetime runs out partway through.
    Pass(*burst, 5.5f);
    EXPECT_TRUE(burst->IsKilled());
    EXPECT_EQ(Particles("spark").size(), 8u) << "every emission due in that pass still happens";
}

TEST_F(ParticleSystemTest, EmittersChainIntoOneSpawn) {
    Begin("a spark 100 0.5 0 0 2 0 0 0 1 0 0 0 0 0 0\nb smoke 100 0.5 0 0 2 0 0 0 1 0 0 0 1 1 1\n"
          "c star 100 0.5 0 0 2 0 0 0 1 0 0 0 1 1 1\n");
    const CPRefPtr<CPParticleSystem> system = System({"a", "b", "c"});
    Pass(*system, 0.6f);
    ASSERT_EQ(Particles("spark").size(), 1u);
    EXPECT_TRUE(Particles("smoke").empty()) << "the rest wait for half a life";
    const QuadParticle head = Particles("spark").front();
    // One spawn carries the whole chain: the spark holds smoke's follow-up, which holds star's,
    // and nothing lies past that.
    ASSERT_TRUE(head.followUp);
    EXPECT_EQ(head.followUp->name, "smoke");
    ASSERT_TRUE(head.followUp->followUp);
    EXPECT_EQ(head.followUp->followUp->name, "star");
    EXPECT_FALSE(head.followUp->followUp->followUp);
}

TEST_F(ParticleSystemTest, ParticlesAppearInTheBoxAroundTheOwner) {
    // Both emitters head along +x at speed 2 with a box of 1, 2, 3.
    Begin("a spark 100 0.5 0 0 2 0 1 0 0 0 0 0 1 2 3\nb smoke 100 0.5 0 0 2 0 1 0 0 0 0 0 1 2 3\n");
    const CPRefPtr<CPParticleSystem> loose = System({"a"});
    loose->SetEmissionInterval(0.01f);
    Pass(*loose, 1.0f);
    // An interval of 0.01 over one second gives about a hundred samples, enough to reach close to
    // the box edges.
    ASSERT_GE(Particles("spark").size(), 99u);
    D3DXVECTOR3 largest;
    for (const QuadParticle& p : Particles("spark")) {
        largest = D3DXVECTOR3(std::max(largest.x, std::fabs(p.position.x)), std::max(largest.y, std::fabs(p.position.y)),
                              std::max(largest.z, std::fabs(p.position.z)));
    }
    EXPECT_LE(largest.x, 1.0f);
    EXPECT_LE(largest.y, 2.0f);
    EXPECT_LE(largest.z, 3.0f);
    EXPECT_GT(largest.x, 0.8f) << "the box is filled";
    EXPECT_GT(largest.z, 2.4f);
    manager_->ClearAll();

    const CPRefPtr<CPGameObject> owner(new CPGameObject("torch"));
    owner->SetPosition(D3DXVECTOR3(10, 20, 30));
    owner->SetRotation(scene_test::RotationZ(kPi / 2));
    owner->UpdateTransform();
    const CPRefPtr<CPParticleSystem> held = System({"a", "b"}, owner.Get());
    Pass(*held, 0.6f);
    ASSERT_EQ(Particles("spark").size(), 1u);
    const QuadParticle p = Particles("spark").front();
    EXPECT_NEAR(p.position.x, 10.0f, 1.0f);
    EXPECT_NEAR(p.position.y, 20.0f, 2.0f);
    EXPECT_NEAR(p.position.z, 30.0f, 3.0f);
    EXPECT_NEAR(p.velocity.x, 0.0f, 1e-5f) << "turned with the owner from +x to +y";
    EXPECT_NEAR(p.velocity.y, 2.0f, 1e-5f);
    ASSERT_TRUE(p.followUp);
    EXPECT_LE(std::fabs(p.followUp->position.y), 2.0f) << "a follow-up keeps the offset alone";
}

TEST_F(ParticleSystemTest, EveryEmissionDamagesTheScriptedAncestorAndHalfTheLifetimeBurnsIt) {
    Begin(kSparks);
    const CPRefPtr<CPLuaScript> script = StartTestScript("crate", "Update()");
    const CPRefPtr<CPGameObject> crate(new CPGameObject(CPGameObject::KindMesh, "crate"));
    crate->SetScript(script);
    const CPRefPtr<CPRenderObject> part(new CPRenderObject(crate.Get()));
    crate->SetRenderable(part);
    const CPRefPtr<CPMaterial> burnt(new CPMaterial(1, nullptr, nullptr));
    crate->SetBurnMaterial(burnt);
    const CPRefPtr<CPGameObject> flame(new CPGameObject(CPGameObject::KindParticles, "flame"));
    crate->AddChild(flame);
    const CPRefPtr<CPParticleSystem> system = System({"sparks"}, flame.Get());
    system->SetEmissionInterval(1.0f);
    system->SetLifetime(4.0f);

    // 1.5 s gives one emission, and damage(0.00) reaches the crate's script even though the system
    // sits on its flame child; no damage was set, hence 0.00. Elapsed 1.5 is still short of half
    // the lifetime of 4.
    Pass(*system, 1.5f);
    EXPECT_EQ(scene_test::TakeCommands(*script), std::vector<std::string>{"damage(0.00)"});
    EXPECT_EQ(part->GetMaterial(), nullptr);
    // The carried 0.5 plus 1.0 emits again, and elapsed 2.5 passes half the lifetime, so the burn
    // material goes onto the crate's render part.
    Pass(*system, 1.0f);
    EXPECT_EQ(scene_test::TakeCommands(*script), std::vector<std::string>{"damage(0.00)"});
    EXPECT_EQ(part->GetMaterial(), burnt) << "burnt by the emission that reaches half its lifetime";
    // Clearing the material shows that later emissions do not apply the burn again.
    part->SetMaterial(nullptr);
    Pass(*system, 1.0f);
    EXPECT_EQ(part->GetMaterial(), nullptr) << "burnt once";
}

// A holder whose definition names resolve to nothing still runs a system:
// it spawns nothing, yet every emission reaches the holder's script.
TEST_F(ParticleSystemTest, AHolderOfUnknownDefinitionsStillRunsItsSystem) {
    Begin(kSparks);
    const CPRefPtr<CPLuaScript> script = StartTestScript("smoke", "Update()");
    // The holder comes straight from CreateParticleObject rather than from System, so the test
    // begins and ends its system itself.
    const CPRefPtr<CPGameObject> holder = CPMeshLibrary::CreateParticleObject({"nobody"}, 1.0f);
    holder->SetScript(script);
    ASSERT_TRUE(holder->GetParticleSystem());
    auto& system = dynamic_cast<CPParticleSystem&>(*holder->GetParticleSystem());
    system.Begin();
    // 1.5 s makes one emission with nothing to spawn, yet the damage command still reaches the
    // script.
    Pass(system, 1.5f);
    EXPECT_EQ(scene_test::TakeCommands(*script), std::vector<std::string>{"damage(0.00)"});
    EXPECT_TRUE(Particles("spark").empty());
    system.End();
}

// axis is the expected unit direction, and largestDegrees the widest angle expected away from it.
struct ConeCase {
    std::string name;
    D3DXVECTOR3 direction;
    int32_t spread;
    D3DXVECTOR3 axis;
    float largestDegrees;
};

void PrintTo(const ConeCase& c, std::ostream* out) { *out << c.name; }

class ConeTest : public ParticleSystemTest, public ::testing::WithParamInterface<ConeCase> {};

TEST_P(ConeTest, ParticlesLeaveWithinTheCone) {
    const ConeCase& c = GetParam();
    // Speed 3 with no acceleration and no box; only the spread and the direction vary.
    const std::string line = "cone spark 100 0.5 0 0 3 " + std::to_string(c.spread) + " " +
                             std::to_string(c.direction.x) + " " + std::to_string(c.direction.y) + " " +
                             std::to_string(c.direction.z) + " 0 0 0 0 0 0\n";
    Begin(line.c_str());
    const CPRefPtr<CPParticleSystem> system = System({"cone"});
    system->SetEmissionInterval(0.01f);
    Pass(*system, 2.0f);
    ASSERT_GE(Particles("spark").size(), 199u);
    float largest = 0.0f;
    for (const QuadParticle& p : Particles("spark")) {
        ASSERT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y) && std::isfinite(p.velocity.z));
        // Every velocity keeps speed 3, whatever the spread.
        ASSERT_NEAR(plat::gfxx::D3DXVec3Length(&p.velocity), 3.0f, 1e-4f);
        const float cosine = plat::gfxx::D3DXVec3Dot(&p.velocity, &c.axis) / 3.0f;
        // min keeps acos inside its domain when rounding pushes the cosine just above 1.
        largest = std::max(largest, std::acos(std::min(cosine, 1.0f)) * 180.0f / kPi);
    }
    EXPECT_LE(largest, c.largestDegrees + 0.01f);
    // In the cases with no spread the lower bound falls below zero, so only the upper bound checks
    // anything.
    EXPECT_GT(largest, c.largestDegrees * 0.8f - 0.01f) << "the cone is used";
}

// The widest angle stays under half the spread: 90 gives at most 44 degrees and 60 at most 29. A
// spread of 1 acts as none, a negative spread acts as its size, a zero direction acts as +z, and
// longer directions such as (0, 0, -5) are used as unit vectors.
INSTANTIATE_TEST_SUITE_P(
    ParticleSystem, ConeTest,
    ::testing::Values(ConeCase{"Spread0AlongTheDirection", D3DXVECTOR3(2, 0, 0), 0, D3DXVECTOR3(1, 0, 0), 0},
                      ConeCase{"Spread90Within44Degrees", D3DXVECTOR3(0, 1, 1), 90,
                               D3DXVECTOR3(0, 0.70710678f, 0.70710678f), 44},
                      ConeCase{"NegativeSpreadAsPositive", D3DXVECTOR3(0, -1, 0), -90, D3DXVECTOR3(0, -1, 0), 44},
                      ConeCase{"Spread1IsNoSpread", D3DXVECTOR3(1, 0, 0), 1, D3DXVECTOR3(1, 0, 0), 0},
                      ConeCase{"StraightUp", D3DXVECTOR3(0, 0, 1), 0, D3DXVECTOR3(0, 0, 1), 0},
                      ConeCase{"StraightDown", D3DXVECTOR3(0, 0, -1), 0, D3DXVECTOR3(0, 0, -1), 0},
                      ConeCase{"StraightDownWithSpread", D3DXVECTOR3(0, 0, -5), 60, D3DXVECTOR3(0, 0, -1), 29},
                      ConeCase{"NoDirectionIsUp", D3DXVECTOR3(0, 0, 0), 0, D3DXVECTOR3(0, 0, 1), 0}),
    [](const ::testing::TestParamInfo<ConeCase>& info) { return info.param.name; });

TEST_F(ParticleSystemTest, BuildingASystemNormalisesTheDefinitionsDirection) {
    Begin("up spark 100 0.5 0 0 2 0 0 3 4 0 0 0 0 0 0\n");
    // The unknown name missing is skipped, which leaves one emitter.
    const CPRefPtr<CPParticleSystem> system = System({"up", "missing"});
    ASSERT_EQ(system->GetEmitters().size(), 1u);
    // (0, 3, 4) has length 5, so it becomes (0, 0.6, 0.8), both in the manager's table entry and
    // in the system's own copy.
    EXPECT_EQ(manager_->FindEmitter("up")->direction, D3DXVECTOR3(0, 0.6f, 0.8f));
    EXPECT_EQ(system->GetEmitters()[0].direction, D3DXVECTOR3(0, 0.6f, 0.8f));
}

TEST_F(ParticleSystemTest, ACloneKeepsTheSourcesEmittersAndSettings) {
    Begin(kSparks);
    const CPRefPtr<CPParticleSystem> source = System({"sparks"});
    source->SetEmissionInterval(0.25f);
    source->SetLifetime(7.0f);
    source->SetDamage(2.0f);
    Pass(*source, 0.4f);
    // Changing the table after the source was built shows whether the clone copies the table or
    // the source.
    manager_->FindEmitter("sparks")->speed = 9.0f;

    const CPRefPtr<CPTask> task = source->Clone();
    auto* clone = dynamic_cast<CPParticleSystem*>(task.Get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetEmissionInterval(), 0.25f);
    EXPECT_EQ(clone->GetLifetime(), 7.0f);
    EXPECT_EQ(clone->GetDamage(), 2.0f);
    EXPECT_EQ(clone->GetNames(), std::vector<std::string>{"sparks"});
    ASSERT_EQ(clone->GetEmitters().size(), 1u);
    EXPECT_EQ(clone->GetEmitters()[0].speed, 2.0f) << "the source's copies, not the table's";
    EXPECT_TRUE(clone->Begin());
    // The source ran 0.4 s of passes, yet the begun clone starts with no accumulated and no
    // elapsed time.
    EXPECT_EQ(clone->GetAccumulator(), 0.0f);
    EXPECT_EQ(clone->GetElapsed(), 0.0f);
    EXPECT_NE(clone, source.Get());
}

}  // namespace
