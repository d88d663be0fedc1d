/*
 * Tests CPParticlesManager through a fixture that writes the particle data files, makes a manager
 * and begins it, and then drives frames by setting the global DeltaTime and calling Update.
 * Parameterised suites check how definitions take their layer and atlas, what stays loaded when a
 * file is absent, how spellings of one picture share a single material, and which out-of-range
 * numbers drop an entry or keep a default. Plain tests cover spawning, update, follow-ups,
 * clearing, flames, file lookups per load and heap growth under churn. Begin must run before any
 * test touches manager_, and TearDown restores DeltaTime.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <ostream>

#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ParticleData.h"
#include "Render/RendererFixture.h"
#include "scene/PParticlesManager.h"
#include "scene/PQuadListEx.h"
#include "platform/Random.h"
#include "platform/gfxx/PictureFiles.h"
#include "support/FileOpens.h"
#include "support/LogCapture.h"
#include "support/TestObjects.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// Only name, position, size and life are set; every other field keeps its default. The fixed size
// of 0.5 is what SpawningByNameCopiesTheRecord expects back on the particle.
ParticleSpawnRecord Record(const std::string& name, const D3DXVECTOR3& position = D3DXVECTOR3(), float life = 1.0f) {
    ParticleSpawnRecord record;
    record.name = name;
    record.position = position;
    record.size = 0.5f;
    record.life = life;
    return record;
}

// A manager over a recording renderer.
class ParticlesManagerTest : public rendertest::RendererFixture {
protected:
    void SetUp() override { Start(true); }

    // The test's reference to the manager is dropped before the base fixture tears down.
    void TearDown() override {
        manager_ = nullptr;
        // Pass overwrites the global DeltaTime, so the value captured when the fixture was built
        // is put back for later tests.
        DeltaTime = savedDelta_;
        RendererFixture::TearDown();
    }

    // The files are written before the manager exists because Begin reads them. With no argument,
    // the default ParticleFiles are written.
    bool Begin(const scene_test::ParticleFiles& files = {}) {
        files.Write();
        manager_ = new CPParticlesManager;
        return manager_->Begin();
    }

    // One frame of the given length; every aging and drawing check below counts in these passes.
    void Pass(float seconds) {
        DeltaTime = seconds;
        manager_->Update();
    }

    // Copied into a vector of references so tests can index and compare it while the manager goes
    // on changing its own list.
    std::vector<CPRefPtr<CPQuadList>> Active() const { return {manager_->GetActive().begin(), manager_->GetActive().end()}; }

    CPRefPtr<CPParticlesManager> manager_;

private:
    // Initialised when the fixture is constructed, which is before SetUp and any Pass.
    float savedDelta_ = DeltaTime;
};

// particles and spots are the whole text of those two files. spot says whether the definition
// should be a CPQuadListEx, layer is the expected material layer, and the cells are the expected
// UV span of one quad.
struct DefinitionCase {
    std::string name;
    std::string particles;
    std::string spots;
    bool spot;
    int32_t layer;
    float cellWidth;
    float cellHeight;
};

void PrintTo(const DefinitionCase& c, std::ostream* out) { *out << c.name; }

class DefinitionTest : public ParticlesManagerTest, public ::testing::WithParamInterface<DefinitionCase> {};

// By the cases, a particles.dat line gives layer 22 plus its offset and a spots.dat line gives 20
// plus it. Offset 3 therefore gives 25 or 23, and offset 1 gives 23. Atlas columns and rows divide
// the UV range: "4 2" gives cells 0.25 wide and 0.5 high, and zero columns leave the full 1 by 1
// cell.
TEST_P(DefinitionTest, TakesItsLayerAndAtlas) {
    const DefinitionCase& c = GetParam();
    scene_test::ParticleFiles files;
    files.particles = c.particles.c_str();
    files.spots = c.spots.c_str();
    ASSERT_TRUE(Begin(files));
    const CPRefPtr<CPQuadList> definition = manager_->FindDefinition("it");
    ASSERT_TRUE(definition);
    EXPECT_EQ(dynamic_cast<CPQuadListEx*>(definition.Get()) != nullptr, c.spot);
    ASSERT_TRUE(definition->GetMaterial());
    EXPECT_EQ(definition->GetMaterial()->GetLayer(), c.layer);

    // One particle is spawned so FillVertices has a quad to write.
    manager_->SpawnParticle(Record("it"));
    // Four vertices and six indices hold exactly one quad. Vertex 2 minus vertex 0 is taken as the
    // span of one atlas cell.
    std::vector<CPVertex> vertices(4);
    std::vector<uint16_t> indices(6);
    definition->FillVertices(vertices.data(), indices.data(), 0, 0);
    EXPECT_FLOAT_EQ(vertices[2].u0 - vertices[0].u0, c.cellWidth);
    EXPECT_FLOAT_EQ(vertices[2].v0 - vertices[0].v0, c.cellHeight);
}

INSTANTIATE_TEST_SUITE_P(
    ParticlesManager, DefinitionTest,
    ::testing::Values(
        DefinitionCase{"ParticleOffset3OnLayer25", "it error.tga simple.fx 1 1 1 0 3 \"\"", "", false, 25, 1, 1},
        DefinitionCase{"SpotOffset3OnLayer23", "", "it error.tga simple.fx 1 1 1 0 3 \"\"", true, 23, 1, 1},
        DefinitionCase{"Atlas4By2", "it error.tga simple.fx 4 2 1 0 0", "", false, 22, 0.25f, 0.5f},
        DefinitionCase{"SpotAtlas2By4", "", "it error.tga simple.fx 2 4 1 0 0", true, 20, 0.5f, 0.25f},
        DefinitionCase{"NoColumnsNoAtlas", "it error.tga simple.fx 0 3 1 0 0", "", false, 22, 1, 1},
        DefinitionCase{"LaterLineReplaces", "it a.tga simple.fx 4 4 1 0 0\nit error.tga simple.fx 1 1 1 0 1", "",
                       false, 23, 1, 1}),
    [](const ::testing::TestParamInfo<DefinitionCase>& info) { return info.param.name; });

// files has one file removed. The three flags say whether a definition from particles.dat, one
// from spots.dat and an emitter from particlesystems.dat are still found after the failed start.
struct MissingCase {
    std::string name;
    scene_test::ParticleFiles files;
    bool particles;
    bool spots;
    bool emitters;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class MissingFileTest : public ParticlesManagerTest, public ::testing::WithParamInterface<MissingCase> {};

// The cases show the files are read in the order particles, spots, systems, flames. Whatever was
// read before the missing one stays loaded, but the task is refused and no flame is ever counted.
TEST_P(MissingFileTest, KeepsTheManagerOutOfTheKernel) {
    const MissingCase& c = GetParam();
    c.files.Write();
    manager_ = new CPParticlesManager;
    EXPECT_FALSE(kernel_.AddTask(manager_));
    EXPECT_FALSE(kernel_.IsRunning(manager_.Get()));
    EXPECT_EQ(static_cast<bool>(manager_->FindDefinition("spark")), c.particles) << "read before the failure";
    EXPECT_EQ(static_cast<bool>(manager_->FindDefinition("scorch")), c.spots);
    EXPECT_EQ(manager_->FindEmitter("sparks") != nullptr, c.emitters);
    EXPECT_EQ(manager_->GetFlameCount(), 0u);
    EXPECT_EQ(manager_->CloneFlame(0), nullptr);

    // A manager kept out of the kernel still accepts spawns and clears, but nothing ages or draws
    // what it holds.
    if (c.particles) {
        manager_->SpawnParticle(Record("spark"));
        EXPECT_EQ(Active().size(), 1u) << "spawning still works; nothing updates";
        manager_->ClearAll();
        EXPECT_TRUE(Active().empty());
    }
}

// Takes a pointer to one file member and nulls it in an otherwise default set; the cases use this
// as that file being absent.
scene_test::ParticleFiles Without(const char* scene_test::ParticleFiles::*file) {
    scene_test::ParticleFiles files;
    files.*file = nullptr;
    return files;
}

INSTANTIATE_TEST_SUITE_P(
    ParticlesManager, MissingFileTest,
    ::testing::Values(MissingCase{"Particles", Without(&scene_test::ParticleFiles::particles), false, false, false},
                      MissingCase{"Spots", Without(&scene_test::ParticleFiles::spots), true, false, false},
                      MissingCase{"Systems", Without(&scene_test::ParticleFiles::systems), true, true, false},
                      MissingCase{"Flames", Without(&scene_test::ParticleFiles::flames), true, true, true}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return info.param.name; });

// Definitions naming one picture, however each line spells it, share one
// texture and one material, and the picture is read once.
struct SpelledPicture {
    std::string name;
    std::string file;  // in data/textures
    // Written to data/textures under file before the load.
    picturefiles::Bytes bytes;
    std::vector<std::string> spellings;  // a particles.dat line each
};

void PrintTo(const SpelledPicture& c, std::ostream* out) { *out << c.name; }

// Letters upper case where the bits of variant say, behind "./" or ".\".
std::string Spelled(const std::string& name, uint32_t variant) {
    // variant % 3 chooses the prefix: 0 gives none, 1 gives "./" and 2 gives ".\". Then variant /
    // 3 is a bit mask where bit i upper-cases character i. For example, variant 7 gives prefix
    // "./" and mask 2, so the result is "./bAckdrop.tga".
    std::string spelled = variant % 3 == 1 ? "./" : variant % 3 == 2 ? ".\\" : "";
    uint32_t bits = variant / 3;
    for (const char c : name) {
        spelled += (bits & 1) != 0 ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        bits >>= 1;
    }
    return spelled;
}

// Variants 0 to 199 give masks up to 66, binary 1000010, so only the first seven letters ever
// change case.
SpelledPicture TwoHundredSpellingsOfTheBackdrop() {
    SpelledPicture c{"TwoHundredSpellingsOfTheBackdrop", "backdrop.tga", picturefiles::Tga(32, false, false), {}};
    for (uint32_t variant = 0; variant < 200; ++variant) {
        c.spellings.push_back(Spelled("backdrop.tga", variant));
    }
    return c;
}

class SpelledPictureTest : public ParticlesManagerTest, public ::testing::WithParamInterface<SpelledPicture> {};

// The picture must be opened once and every line must end on p0's material. The second case also
// names big.png as big.tga and still expects that single material.
TEST_P(SpelledPictureTest, EveryLineSharesOneTextureReadOnce) {
    const SpelledPicture& c = GetParam();
    WriteBytes("data/textures/" + c.file, c.bytes);
    std::string particles;
    for (size_t line = 0; line < c.spellings.size(); ++line) {
        // The spelling is quoted so prefixes such as ".\" reach the reader as one field.
        particles += "p" + std::to_string(line) + " \"" + c.spellings[line] + "\" simple.fx 1 1 1 0 0 \"\"\n";
    }
    scene_test::ParticleFiles files;
    files.particles = particles.c_str();
    // Counting starts before Begin so the load's opens are seen.
    FileOpens opens("data/textures");
    ASSERT_TRUE(Begin(files));
    EXPECT_EQ(opens.Count(c.file), 1);
    const CPRefPtr<CPMaterial> material = manager_->FindDefinition("p0")->GetMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetTextureBlock()->GetTextures()[0]->GetWidth(), 2u);
    int others = 0;
    for (size_t line = 1; line < c.spellings.size(); ++line) {
        // Counts lines whose material is a different object from p0's.
        others += manager_->FindDefinition("p" + std::to_string(line))->GetMaterial() == material ? 0 : 1;
    }
    EXPECT_EQ(others, 0) << "lines with a material of their own";
}

INSTANTIATE_TEST_SUITE_P(
    ParticlesManager, SpelledPictureTest,
    ::testing::Values(TwoHundredSpellingsOfTheBackdrop(),
                      SpelledPicture{"APngNamedByFourLines",
                                     "big.png",
                                     picturefiles::Png(),
                                     {"big.png", "BIG.PNG", ".\\Big.png", "big.tga"}}),
    [](const ::testing::TestParamInfo<SpelledPicture>& info) { return info.param.name; });

// The folders a load of the manager walked and the pictures and effects it
// opened, by name, once the load is over and what it made is gone again.
using Walks = std::map<std::string, int>;

// Each picture and effect a definition names is looked up on disk once a
// load, however many lines name it and however they spell it: 600 lines
// walk the folders and open the files just as their first three do alone.
TEST_F(ParticlesManagerTest, ManyLinesNamingFewFilesLookThemUpAsOftenAsTheFirstLines) {
    // spark.png is written, yet the third pair names spark.tga; a load that finds the .png through
    // the .tga name opens spark.png.
    WriteBytes("data/textures/fire.tga", picturefiles::Tga(32, false, false));
    WriteBytes("data/textures/smoke.tga", picturefiles::Tga(32, false, false));
    WriteBytes("data/textures/spark.png", picturefiles::Png());
    WriteBytes("data/effects/glow.fx", ReadBytes("data/effects/simple.fx"));
    const std::vector<std::pair<std::string, std::string>> named = {
        {"fire.tga", "simple.fx"}, {"smoke.tga", "glow.fx"}, {"spark.tga", "glow.fx"}};
    int lines = 0;
    // One counter numbers every line p0, p1 and so on across both texts, so no name repeats
    // between the first three and the 600 spelled lines.
    const auto line = [&lines](const std::string& texture, const std::string& effect) {
        return "p" + std::to_string(lines++) + " \"" + texture + "\" \"" + effect + "\" 1 1 1 0 0 \"\"\n";
    };
    std::string first;
    for (const auto& [texture, effect] : named) {
        first += line(texture, effect);
    }
    // many begins with the same three lines, followed by 200 spellings of each pair.
    std::string many = first;
    for (uint32_t variant = 0; variant < 200; ++variant) {
        for (const auto& [texture, effect] : named) {
            many += line(Spelled(texture, variant), Spelled(effect, variant));
        }
    }
    // Each load has its own counters. The manager is dropped and garbage collected before
    // counting, so nothing it made carries over into the next load.
    const auto load = [this](const std::string& particles) {
        FileOpens root(".");
        FileOpens data("data");
        FileOpens textures("data/textures");
        FileOpens effects("data/effects");
        scene_test::ParticleFiles files;
        files.particles = particles.c_str();
        EXPECT_TRUE(Begin(files));
        manager_ = nullptr;
        CollectGarbage();
        // The data folder is looked up in the root, while textures and effects are looked up
        // inside data.
        return Walks{{"data/", root.Count("data/")},
                     {"data/textures/", data.Count("textures/")},
                     {"data/effects/", data.Count("effects/")},
                     {"fire.tga", textures.Count("fire.tga")},
                     {"smoke.tga", textures.Count("smoke.tga")},
                     {"spark.png", textures.Count("spark.png")},
                     {"simple.fx", effects.Count("simple.fx")},
                     {"glow.fx", effects.Count("glow.fx")}};
    };
    const Walks alone = load(first);
    EXPECT_EQ(alone.at("fire.tga"), 1) << "each load opens its files anew";
    // Map equality compares every folder and file count of the 603-line load with the 3-line one.
    EXPECT_EQ(load(many), alone);
}

TEST_F(ParticlesManagerTest, TheFourFilesLetTheManagerRun) {
    // The default files let AddTask succeed; their flames file yields one flame.
    scene_test::ParticleFiles{}.Write();
    manager_ = new CPParticlesManager;
    EXPECT_TRUE(kernel_.AddTask(manager_));
    EXPECT_TRUE(kernel_.IsRunning(manager_.Get()));
    EXPECT_EQ(manager_->GetFlameCount(), 1u);
    EXPECT_EQ(manager_->GetKind(), CPTask::KindLevel);
}

// An unknown name spawns nothing. Spawning one definition twice adds it to the active list once
// but gives it two particles.
TEST_F(ParticlesManagerTest, SpawningByNameCopiesTheRecord) {
    ASSERT_TRUE(Begin());
    manager_->SpawnParticle(Record("nothing"));
    EXPECT_TRUE(Active().empty()) << "an unknown name spawns nothing";

    const CPRefPtr<Thing> thing(new Thing);
    ParticleSpawnRecord record = Record("spark", D3DXVECTOR3(1, 2, 3), 4.0f);
    record.velocity = D3DXVECTOR3(0, 1, 0);
    record.acceleration = D3DXVECTOR3(0, 0, -1);
    record.growth = 0.25f;
    record.fade = true;
    record.streak = true;
    record.followUp = std::make_unique<ParticleSpawnRecord>(Record("scorch"));
    // The callback is not run by spawning; the position checks below still expect x to be 1.
    record.callback = [](CPRefObject*, QuadParticle& particle) { particle.position.x += 100.0f; };
    record.callbackObject = thing;
    manager_->SpawnParticle(record);
    manager_->SpawnParticle(record);

    ASSERT_EQ(Active().size(), 1u) << "two spawns, one entry";
    const CPRefPtr<CPQuadList> spark = manager_->FindDefinition("spark");
    EXPECT_EQ(Active()[0], spark);
    ASSERT_EQ(spark->GetParticleCount(), 2u);
    const QuadParticle p = scene_test::Living(*spark).front();
    EXPECT_EQ(p.position, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(p.start, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(p.velocity, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(p.acceleration, D3DXVECTOR3(0, 0, -1));
    EXPECT_EQ(p.size, 0.5f);
    EXPECT_EQ(p.growth, 0.25f);
    EXPECT_EQ(p.life, 4.0f);
    EXPECT_TRUE(p.fade);
    EXPECT_TRUE(p.streak);
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_EQ(p.angle, 0.0f);
    ASSERT_TRUE(p.followUp);
    // The follow-up chain is deep copied, and the caller's record keeps its own.
    EXPECT_NE(p.followUp.get(), record.followUp.get()) << "a copy of the chain";
    EXPECT_EQ(p.followUp->name, "scorch");
    EXPECT_EQ(p.callback, record.callback);
    EXPECT_EQ(p.callbackObject.Get(), thing.Get());
    EXPECT_EQ(record.position, D3DXVECTOR3(1, 2, 3)) << "the record is unchanged";
    ASSERT_TRUE(record.followUp);
}

// The seed is fixed so the 50 angles repeat between runs.
TEST_F(ParticlesManagerTest, DebrisTurnsByWholeDegrees) {
    ASSERT_TRUE(Begin({.particles = "derbis error.tga simple.fx 1 1 1 0 0\n"}));
    plat::SeedRand(7);
    for (int i = 0; i < 50; ++i) {
        manager_->SpawnParticle(Record("derbis"));
    }
    int turned = 0;
    for (const QuadParticle& p : scene_test::Living(*manager_->FindDefinition("derbis"))) {
        // Converts radians back to degrees; each angle must be a whole degree in [0, 360).
        const float degrees = p.angle / 0.017453292f;
        EXPECT_NEAR(degrees, std::round(degrees), 1e-3f);
        EXPECT_GE(p.angle, 0.0f);
        EXPECT_LT(degrees, 360.0f);
        turned += p.angle != 0.0f ? 1 : 0;
    }
    // More than 40 of 50 must be turned, so a zero angle cannot be the usual result.
    EXPECT_GT(turned, 40);
}

// Spark lives 0.8 s and the scorch 0.2 s. After the pass at 0.5 s both are drawn as one quad each,
// at 1.0 s only the spark is active, and at 1.5 s nothing is.
TEST_F(ParticlesManagerTest, UpdateDrawsLivingDefinitionsAndDropsTheDead) {
    ASSERT_TRUE(Begin());
    manager_->SpawnParticle(Record("spark", D3DXVECTOR3(), 0.8f));
    manager_->SpawnParticle(Record("scorch", D3DXVECTOR3(), 0.2f));
    Pass(0.5f);
    ASSERT_EQ(Active().size(), 2u);
    for (const char* name : {"spark", "scorch"}) {
        const CPRefPtr<CPQuadList> definition = manager_->FindDefinition(name);
        const CPIVBlock* block = render_->GetRenderBlock()->FindBlock(definition->GetMaterial().Get());
        ASSERT_NE(block, nullptr) << name;
        EXPECT_EQ(block->GetVertexCount(), 4) << name;
    }
    Pass(0.5f);
    EXPECT_EQ(Active(), std::vector<CPRefPtr<CPQuadList>>{manager_->FindDefinition("spark")})
        << "the spot died, the spark lives";
    Pass(0.5f);
    EXPECT_TRUE(Active().empty());
}

// The spark starts at (5,0,0) with life 1. Its follow-up has offset (0,1,0), velocity (0,0,2) and
// life 2.
TEST_F(ParticlesManagerTest, AFollowUpJoinsTheActiveListAndMovesInTheSamePass) {
    ASSERT_TRUE(Begin({.particles = "spark error.tga simple.fx 1 1 1 0 0\nsmoke error.tga simple.fx 1 1 1 0 0\n"}));
    ParticleSpawnRecord record = Record("spark", D3DXVECTOR3(5, 0, 0), 1.0f);
    record.followUp = std::make_unique<ParticleSpawnRecord>(Record("smoke", D3DXVECTOR3(0, 1, 0), 2.0f));
    record.followUp->velocity = D3DXVECTOR3(0, 0, 2);
    manager_->SpawnParticle(record);
    Pass(0.6f);
    EXPECT_EQ(Active().size(), 1u);
    // This second pass brings 0.85 s in total. The smoke is appended after the spark at (5,1,0)
    // and moved in the same pass by 2 times 0.25, giving z 0.5 and age 0.25.
    Pass(0.25f);
    ASSERT_EQ(Active().size(), 2u);
    const CPRefPtr<CPQuadList> smoke = manager_->FindDefinition("smoke");
    EXPECT_EQ(Active()[1], smoke);
    ASSERT_EQ(smoke->GetParticleCount(), 1u);
    const QuadParticle p = scene_test::Living(*smoke).front();
    EXPECT_EQ(p.position, D3DXVECTOR3(5, 1, 0.5f)) << "at the offset, moved in the pass it joined";
    EXPECT_EQ(p.age, 0.25f);
    EXPECT_FALSE(p.followUp);
}

TEST_F(ParticlesManagerTest, ClearAllLeavesNothingDrawn) {
    ASSERT_TRUE(Begin());
    manager_->SpawnParticle(Record("spark"));
    manager_->SpawnParticle(Record("scorch"));
    // Clearing empties the active list and each list's particles and vertices. After the next
    // pass, no render block exists for the cleared material.
    manager_->ClearAll();
    EXPECT_TRUE(Active().empty());
    EXPECT_FALSE(manager_->FindDefinition("spark")->HasParticles());
    EXPECT_EQ(manager_->FindDefinition("scorch")->GetVertexCount(), 0);
    Pass(0.1f);
    const CPRefPtr<CPMaterial> material = manager_->FindDefinition("spark")->GetMaterial();
    EXPECT_EQ(render_->GetRenderBlock()->FindBlock(material.Get()), nullptr);
}

TEST_F(ParticlesManagerTest, FlamesCloneOnlyForTheirTypes) {
    // A flames line reads names;interval;lifetime;damage, and the names are split on commas.
    ASSERT_TRUE(Begin({.flames = "sparks,nothing;0.25;4;1.5\nsparks;1;0;0\n"}));
    ASSERT_EQ(manager_->GetFlameCount(), 2u);
    const CPRefPtr<CPParticleSystem> flame = manager_->CloneFlame(0);
    ASSERT_TRUE(flame);
    EXPECT_EQ(flame->GetEmissionInterval(), 0.25f);
    EXPECT_EQ(flame->GetLifetime(), 4.0f);
    EXPECT_EQ(flame->GetDamage(), 1.5f);
    EXPECT_EQ(flame->GetNames(), (std::vector<std::string>{"sparks", "nothing"}));
    // The unknown name stays in the names but adds no emitter.
    EXPECT_EQ(flame->GetEmitters().size(), 1u) << "an unknown name is skipped";
    EXPECT_NE(flame, manager_->CloneFlame(0)) << "a new copy each time";
    // Indices outside 0 to count - 1 give null, for 2 and for -1 alike.
    EXPECT_EQ(manager_->CloneFlame(2), nullptr);
    EXPECT_EQ(manager_->CloneFlame(-1), nullptr);
}

// Numbers of the particle files beyond what the particles can carry out:
// a definition or an emitter holding one is left out, a flame keeps the
// value a system has of its own in its place; each with a log line naming
// the file, the entry and the field.
struct NumberCase {
    std::string name;
    scene_test::ParticleFiles files;
    // A substring the log must hold.
    std::string logged;
    // Run against the manager after Begin to check what the bad entry left behind.
    std::function<void(CPParticlesManager&)> expect;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

class ParticleNumberTest : public ParticlesManagerTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ParticleNumberTest, TheEntryIsLeftOutOrKeepsItsDefault) {
    const NumberCase& c = GetParam();
    // Capture starts before Begin so the load's log lines are caught. On failure, the first
    // captured line is shown.
    LogCapture log;
    ASSERT_TRUE(Begin(c.files));
    EXPECT_TRUE(log.Contains(c.logged)) << (log.Lines().empty() ? "no log line" : log.Lines().front());
    c.expect(*manager_);
}

void NoDefinition(CPParticlesManager& manager) { EXPECT_FALSE(manager.FindDefinition("odd")); }
void NoEmitter(CPParticlesManager& manager) { EXPECT_EQ(manager.FindEmitter("odd"), nullptr); }

// The flame keeps its place, so the one after it is still flame 1.
void DefaultFlame(CPParticlesManager& manager) {
    ASSERT_EQ(manager.GetFlameCount(), 2u);
    const CPRefPtr<CPParticleSystem> flame = manager.CloneFlame(0);
    EXPECT_EQ(flame->GetEmissionInterval(), CPParticleSystem::kDefaultInterval);
    EXPECT_EQ(flame->GetLifetime(), CPParticleSystem::kEndless);
    EXPECT_EQ(flame->GetDamage(), 0.0f);
    EXPECT_EQ(manager.CloneFlame(1)->GetEmissionInterval(), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ParticleNumberTest,
    ::testing::Values(
        NumberCase{"AtlasBeyondItsFrames",
                   {.particles = "odd error.tga simple.fx 46341 46341 1 0 0"},
                   "particles.dat, entry \"odd\", field \"atlas rows\"",
                   NoDefinition},
        NumberCase{"SpotLayerBeyondTheLayers",
                   {.spots = "odd error.tga simple.fx 1 1 1 0 2147483647"},
                   "spots.dat, entry \"odd\", field \"layer offset\"",
                   NoDefinition},
        NumberCase{"ColourKeyInfinite",
                   {.particles = "odd error.tga simple.fx 1 1 1 0 0 1:1:1:1:1,1e300:1:1:1:1"},
                   "particles.dat, entry \"odd\", field \"key alpha\"",
                   NoDefinition},
        NumberCase{"EmitterSpeedInfinite",
                   {.systems = "odd spark 1 0.5 0 0 1e300 0 0 0 1 0 0 0 0 0 0"},
                   "particlesystems.dat, entry \"odd\", field \"speed\"",
                   NoEmitter},
        NumberCase{"EmitterBoxInfinite",
                   {.systems = "odd spark 1 0.5 0 0 2 0 0 0 1 0 0 0 1 -1e300 1"},
                   "particlesystems.dat, entry \"odd\", field \"box\"",
                   NoEmitter},
        NumberCase{"FlameIntervalFarBelowAFrame",
                   {.flames = "sparks;1e-9;-1;0\nsparks;0.25;0;0"},
                   "flames.dat, entry \"flame 0\", field \"emission interval\"",
                   DefaultFlame},
        NumberCase{"FlameLifetimeInfinite",
                   {.flames = "sparks;0.5;1e300;0\nsparks;0.25;0;0"},
                   "flames.dat, entry \"flame 0\", field \"lifetime\"",
                   DefaultFlame},
        NumberCase{"FlameDamageInfinite",
                   {.flames = "sparks;0.5;-1;1e300\nsparks;0.25;0;0"},
                   "flames.dat, entry \"flame 0\", field \"damage\"",
                   DefaultFlame}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// Heap bytes in use: room a list keeps for particles no longer drawn shows
// here.
size_t HeapBytesInUse() {
    // glibc's mallinfo2. uordblks counts bytes malloc handed out from its arenas, and hblkhd
    // counts bytes in separately mapped blocks.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// 2,000 passes of particles living three passes, a hundred spawned each
// pass, through the manager: the list the living lie in closes up over the
// dead, so it stays near the few hundred alive instead of holding all
// 200,000 spawned, and the heap does not grow with it.
struct ChurnCase {
    std::string name;
    // The definition name spawned each pass.
    const char* definition;
};

void PrintTo(const ChurnCase& c, std::ostream* out) { *out << c.name; }

class ParticleChurnTest : public ParticlesManagerTest, public ::testing::WithParamInterface<ChurnCase> {
protected:
    static constexpr int kPerPass = 100;
    // With 1/60 s passes, 0.05 s of life lasts about three passes.
    static constexpr float kLife = 0.05f;
    // 4 MiB.
    static constexpr size_t kMostHeapGrowthBytes = size_t{4} << 20;

    void Churn(int passes) {
        for (int pass = 0; pass < passes; ++pass) {
            for (int i = 0; i < kPerPass; ++i) {
                manager_->SpawnParticle(Record(GetParam().definition, D3DXVECTOR3(), kLife));
            }
            Pass(1.0f / 60.0f);
        }
    }
};

TEST_P(ParticleChurnTest, TheDeadLeaveNoRoomBehind) {
    ASSERT_TRUE(Begin());
    // A hundred warm-up passes let the list reach its working size before the baseline.
    Churn(100);
    const size_t before = HeapBytesInUse();
    Churn(2000);
    // At most four passes' worth of spawns, 400 particles, may remain.
    EXPECT_LE(manager_->FindDefinition(GetParam().definition)->GetParticleCount(), size_t{4 * kPerPass});
    // The message computes what 200,000 dead particles would occupy, to compare against the
    // allowed growth.
    EXPECT_LT(HeapBytesInUse(), before + kMostHeapGrowthBytes)
        << "200,000 dead particles of " << sizeof(QuadParticle) << " bytes would take "
        << 200000 * sizeof(QuadParticle) / 1000000 << " MB";
}

INSTANTIATE_TEST_SUITE_P(Churn, ParticleChurnTest,
                         ::testing::Values(ChurnCase{"Particles", "spark"}, ChurnCase{"Spots", "scorch"}),
                         [](const ::testing::TestParamInfo<ChurnCase>& info) { return info.param.name; });

}  // namespace
