/*
 * Tests for the quad lists that draw particles. `CPQuadList` ages and moves its particles on each
 * `Update` and writes four vertices and six indices for each one. The spot variant,
 * `CPQuadListEx`, lays its quads flat and drops those far from the camera's target. The fixture
 * sets `DeltaTime` for each pass, and `Draw` reads back exactly as many vertices and indices as
 * the list counts. The tests cover colour and size keys, atlas frames, fading, follow-up spawns,
 * streaks and draw order after removals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <cmath>
#include <string>
#include <vector>

#include "CameraScene.h"
#include "ParticleData.h"
#include "scene/PQuadList.h"
#include "scene/PQuadListEx.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// The size defaults to 0.5, which the spot tests rely on for their quad extents.
QuadParticle Particle(const D3DXVECTOR3& position, float life, float size = 0.5f) {
    QuadParticle particle;
    particle.position = position;
    particle.life = life;
    particle.size = size;
    return particle;
}

class QuadListTest : public scene_test::CameraScene {
protected:
    // The frame's vertices and indices of a list, as many as it counts.
    std::vector<CPVertex> Draw(CPQuadList& list, uint16_t base = 0) {
        // The arrays are sized from the list's counts, so an empty list yields none.
        std::vector<CPVertex> vertices(list.GetVertexCount());
        indices.assign(list.GetIndexCount(), 0);
        // `base` is added to every index written, as the 8- and 4-based index checks below show.
        list.FillVertices(vertices.data(), indices.data(), base, 0);
        return vertices;
    }

    void Pass(CPQuadList& list, float seconds) {
        DeltaTime = seconds;
        list.Update();
    }

    CPRefPtr<CPQuadList> list{new CPQuadList};
    std::vector<uint16_t> indices;
};

TEST_F(QuadListTest, GrowthCountsInTheDrawnSize) {
    QuadParticle particle = Particle(D3DXVECTOR3(1, 2, 3), 5.0f);
    particle.growth = 1.0f;
    list->AddQuad(particle);
    Pass(*list, 1.0f);
    // No camera: the square lies in the xy plane around the particle.
    const std::vector<CPVertex> vertices = Draw(*list, 8);
    EXPECT_NEAR(vertices[2].x - 1.0f, 2.5f, 1e-5f);
    EXPECT_NEAR(vertices[0].y - 2.0f, -2.5f, 1e-5f);
    EXPECT_EQ(vertices[0].diffuse, 0xFFFFFFFFu);
    // A plain particle's triangles are base+0, +2, +1 and base+0, +3, +2.
    EXPECT_EQ(indices, (std::vector<uint16_t>{8, 10, 9, 8, 11, 10}));
}

TEST_F(QuadListTest, AFadingParticleLosesItsAlpha) {
    QuadParticle particle = Particle(D3DXVECTOR3(), 2.0f);
    particle.fade = true;
    list->AddQuad(particle);
    EXPECT_EQ(Draw(*list)[0].diffuse, 0x00FFFFFFu) << "full alpha 256 wraps to 0 at birth";
    Pass(*list, 1.0f);
    // Alpha falls with age, reaching 0x80 at half of the 2 s life.
    EXPECT_EQ(Draw(*list)[0].diffuse, 0x80FFFFFFu);
    Pass(*list, 1.5f);
    EXPECT_EQ(Draw(*list)[3].diffuse, 0x00FFFFFFu) << "past its life, before it is dropped";
    // A particle past its life is dropped on the next pass, and its vertices go with it.
    Pass(*list, 0.1f);
    EXPECT_FALSE(list->HasParticles());
    EXPECT_EQ(list->GetVertexCount(), 0);
}

// Each key is alpha, red, green, blue and then size, and `t` is the fraction of the life. Colours
// pack as ARGB.
struct KeyCase {
    std::string name;
    std::vector<QuadKey> keys;
    float t;
    uint32_t colour;
    float size;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class QuadKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(QuadKeyTest, ColourAndSize) {
    const KeyCase& c = GetParam();
    CPRefPtr<CPQuadList> list(new CPQuadList);
    for (const QuadKey& key : c.keys) {
        list->AddKey(key);
    }
    uint32_t colour = 0;
    float size = 0;
    // Keys are spread evenly over the life and blended linearly, with each channel scaled by 255
    // and truncated. Halfway between the two keys, 0.5 gives 0x7F and the size is 2. With three
    // keys, t 0.75 lies halfway between the second and third, which gives green 0x7F and size 3.
    list->EvaluateKeys(c.t, colour, size);
    EXPECT_EQ(colour, c.colour);
    EXPECT_EQ(size, c.size);
    // The list is collected here because this test has no fixture to do it.
    CollectGarbage();
}

// The keys go from opaque white at size 1 to transparent red at size 3.
const std::vector<QuadKey> kTwoKeys{{1, 1, 1, 1, 1}, {0, 1, 0, 0, 3}};

INSTANTIATE_TEST_SUITE_P(
    QuadList, QuadKeyTest,
    ::testing::Values(KeyCase{"HalfwayBetweenTwo", kTwoKeys, 0.5f, 0x7FFF7F7F, 2.0f},
                      KeyCase{"AtBirth", kTwoKeys, 0.0f, 0xFFFFFFFF, 1.0f},
                      KeyCase{"AtDeath", kTwoKeys, 1.0f, 0x00FF0000, 3.0f},
                      KeyCase{"PastDeath", kTwoKeys, 1.5f, 0x00FF0000, 3.0f},
                      KeyCase{"SecondOfThree", {{1, 0, 0, 0, 1}, {1, 1, 0, 0, 2}, {1, 1, 1, 0, 4}}, 0.75f,
                              0xFFFF7F00, 3.0f},
                      KeyCase{"OneKeyHolds", {{0.5f, 1, 1, 1, 2}}, 0.3f, 0x7FFFFFFF, 2.0f}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

struct AtlasCase {
    float age;
    int frame;
};

void PrintTo(const AtlasCase& c, std::ostream* out) { *out << "frame " << c.frame << " at age " << c.age; }

class AtlasTest : public QuadListTest, public ::testing::WithParamInterface<AtlasCase> {};

TEST_P(AtlasTest, RunsThroughEightFramesOnceALife) {
    // The atlas is 4 columns by 2 rows, so each frame is 0.25 wide and 0.5 high.
    list->SetAtlas(4, 2);
    list->AddQuad(Particle(D3DXVECTOR3(), 2.0f));
    // The frame is age / life × 8. Age 0.3 of a 2 s life gives 1.2, which is frame 1. Age 1.8
    // gives frame 7. Age 2.0 gives 8, which wraps to frame 0 (column 0, row 0).
    Pass(*list, GetParam().age);
    const std::vector<CPVertex> vertices = Draw(*list);
    const int frame = GetParam().frame;
    EXPECT_FLOAT_EQ(vertices[0].u0, static_cast<float>(frame % 4) * 0.25f);
    EXPECT_FLOAT_EQ(vertices[0].v0, static_cast<float>(frame / 4) * 0.5f);
    EXPECT_FLOAT_EQ(vertices[2].u0, static_cast<float>(frame % 4) * 0.25f + 0.25f);
    EXPECT_FLOAT_EQ(vertices[2].v0, static_cast<float>(frame / 4) * 0.5f + 0.5f);
}

INSTANTIATE_TEST_SUITE_P(QuadList, AtlasTest,
                         ::testing::Values(AtlasCase{0.0f, 0}, AtlasCase{0.3f, 1}, AtlasCase{1.0f, 4},
                                           AtlasCase{1.8f, 7}, AtlasCase{2.0f, 0}),
                         [](const ::testing::TestParamInfo<AtlasCase>& info) {
                             return "Frame" + std::to_string(info.param.frame) + "At" +
                                    std::to_string(static_cast<int>(info.param.age * 10)) + "Tenths";
                         });

TEST_F(QuadListTest, DegenerateDefinitionsStillDraw) {
    // An atlas with zero columns still draws, starting at u 0.
    list->SetAtlas(0, 3);
    list->AddQuad(Particle(D3DXVECTOR3(), 0.0f));
    CPRefPtr<CPQuadList> atlas(new CPQuadList);
    atlas->SetAtlas(2, 2);
    atlas->AddKey(QuadKey{1, 1, 1, 1, 1});
    atlas->AddQuad(Particle(D3DXVECTOR3(), 0.0f));
    Pass(*atlas, 0.0f);
    EXPECT_EQ(Draw(*list)[0].u0, 0.0f);
    // Vertex 1's u of 0.5 is the right edge of frame 0 in a two-column atlas.
    EXPECT_EQ(Draw(*atlas)[1].u0, 0.5f) << "a life of 0 shows frame 0";
}

TEST_F(QuadListTest, AFollowUpSpawnsAfterHalfALifeAtItsOffset) {
    std::vector<ParticleSpawnRecord> spawned;
    list->SetSpawner([&](const ParticleSpawnRecord& record) { spawned.push_back(record); });
    QuadParticle particle = Particle(D3DXVECTOR3(5, 0, 0), 2.0f);
    particle.followUp = std::make_unique<ParticleSpawnRecord>();
    particle.followUp->name = "smoke";
    particle.followUp->position = D3DXVECTOR3(0, 1, 0);
    list->AddQuad(particle);
    Pass(*list, 1.0f);
    // At the start of this pass the age is 1.0, which is not past half of the 2 s life.
    Pass(*list, 0.5f);
    EXPECT_TRUE(spawned.empty()) << "the age is tested before it grows";
    // At the start of this pass the age is 1.5, so the follow-up spawns. It is placed at the
    // particle's position plus its offset, (5,0,0) + (0,1,0).
    Pass(*list, 0.1f);
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0].name, "smoke");
    EXPECT_EQ(spawned[0].position, D3DXVECTOR3(5, 1, 0));
    Pass(*list, 0.1f);
    EXPECT_EQ(spawned.size(), 1u) << "spawned once";
}

TEST_F(QuadListTest, AFollowUpIntoTheSameListMovesInTheSamePass) {
    list->SetSpawner([&](const ParticleSpawnRecord& record) {
        QuadParticle next = Particle(record.position, 4.0f);
        next.velocity = D3DXVECTOR3(0, 0, 1);
        list->AddQuad(next);
    });
    QuadParticle particle = Particle(D3DXVECTOR3(5, 0, 0), 1.0f);
    particle.followUp = std::make_unique<ParticleSpawnRecord>();
    particle.age = 0.6f;
    list->AddQuad(particle);
    // The particle starts past half its life, so it spawns in this pass. The particle added by the
    // spawner is updated in the same pass, moving 0.5 along z and ageing 0.5.
    Pass(*list, 0.5f);
    ASSERT_EQ(list->GetParticleCount(), 2u);
    const QuadParticle next = scene_test::Living(*list).back();
    EXPECT_EQ(next.position, D3DXVECTOR3(5, 0, 0.5f));
    EXPECT_EQ(next.age, 0.5f);
}

// The streak is the last particle drawn; it lies alone, behind a particle
// that dies so that the list closes up over it, or before enough new ones to
// make the list grow.
struct StreakCase {
    std::string name;
    int dyingBefore;
    int addedAfter;
};

void PrintTo(const StreakCase& c, std::ostream* out) { *out << c.name; }

class StreakTest : public QuadListTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(StreakTest, AStreakWithoutSpeedKeepsItsLastLength) {
    for (int i = 0; i < GetParam().dyingBefore; ++i) {
        // These short-lived particles are dead and closed up over by the time the streak is drawn.
        list->AddQuad(Particle(D3DXVECTOR3(), 0.1f));
    }
    QuadParticle particle = Particle(D3DXVECTOR3(), 10.0f);
    particle.streak = true;
    particle.velocity = D3DXVECTOR3(2, 2, 2);
    particle.acceleration = D3DXVECTOR3(-2, -2, -2);
    list->AddQuad(particle);
    LookFrom(D3DXVECTOR3(0, -20, 0), D3DXVECTOR3());
    // With the acceleration of -2, the velocity drops from 2 to 1 in the first half second and to
    // 0 in the second.
    Pass(*list, 0.5f);  // flies at (1, 1, 1)
    Pass(*list, 0.5f);  // comes to rest
    ASSERT_EQ(list->GetParticleCount(), 1u);
    ASSERT_EQ(scene_test::Living(*list).front().velocity, D3DXVECTOR3());
    for (int i = 0; i < GetParam().addedAfter; ++i) {
        list->AddQuad(Particle(D3DXVECTOR3(), 10.0f));
    }
    const std::vector<CPVertex> drawn = Draw(*list);
    const CPVertex* const v = drawn.data();
    const D3DXVECTOR3 tail = (D3DXVECTOR3(v[0].x, v[0].y, v[0].z) + D3DXVECTOR3(v[1].x, v[1].y, v[1].z)) * 0.5f;
    const D3DXVECTOR3 head = (D3DXVECTOR3(v[2].x, v[2].y, v[2].z) + D3DXVECTOR3(v[3].x, v[3].y, v[3].z)) * 0.5f;
    const D3DXVECTOR3 length = head - tail;
    // The length comes from the last non-zero speed, |(1,1,1)| = √3, rather than the current speed
    // of zero.
    EXPECT_NEAR(plat::gfxx::D3DXVec3Length(&length), 5.0f * 0.5f * std::sqrt(3.0f), 1e-4f)
        << "5 x half size x the last speed";
    EXPECT_NEAR(length.x, length.z, 1e-5f) << "along the flight";
    // A streak's triangles are 0, 1, 2 and 0, 2, 3, which differ from a plain quad's 0, 2, 1 and
    // 0, 3, 2.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(QuadList, StreakTest,
                         ::testing::Values(StreakCase{"Alone", 0, 0}, StreakCase{"AfterTheDeadCloseUp", 1, 0},
                                           StreakCase{"BeforeTheListGrows", 0, 100}),
                         [](const ::testing::TestParamInfo<StreakCase>& info) { return info.param.name; });

// What is left is drawn in the order it was added, with what came after,
// whether the few that left still hold their places or the many that left
// have been closed up over. A particle leaves by dying, a spot by lying far
// from where the camera looks.
struct OrderCase {
    std::string name;
    bool spots;
    int count;
    std::vector<int> leaving;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class DrawOrderTest : public QuadListTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DrawOrderTest, WhatIsLeftKeepsItsOrder) {
    const OrderCase& c = GetParam();
    // Spots need the spot list, while plain particles use the fixture's list.
    const CPRefPtr<CPQuadList> drawn = c.spots ? CPRefPtr<CPQuadList>(new CPQuadListEx) : list;
    std::vector<float> expected;
    for (int i = 0; i < c.count; ++i) {
        const bool leaves = std::find(c.leaving.begin(), c.leaving.end(), i) != c.leaving.end();
        const float y = leaves && c.spots ? 25.0f : 0.0f;
        // A leaving spot lies 25 units off along y, while a leaving particle lives only 0.1 s.
        drawn->AddQuad(Particle(D3DXVECTOR3(static_cast<float>(i), y, 0), leaves && !c.spots ? 0.1f : 1.0f));
        if (!leaves) {
            expected.push_back(static_cast<float>(i));
        }
    }
    Pass(*drawn, 0.5f);
    // The first pass takes leaving particles past their life, and the second, with no time, drops
    // them.
    Pass(*drawn, 0.0f);
    drawn->AddQuad(Particle(D3DXVECTOR3(static_cast<float>(c.count), 0, 0), 1.0f));
    expected.push_back(static_cast<float>(c.count));
    const std::vector<CPVertex> vertices = Draw(*drawn);
    std::vector<float> centres;
    for (size_t quad = 0; quad < vertices.size(); quad += 4) {
        // Each quad's centre x is the midpoint of its vertices 0 and 2.
        centres.push_back((vertices[quad].x + vertices[quad + 2].x) * 0.5f);
    }
    EXPECT_EQ(centres, expected);
}

INSTANTIATE_TEST_SUITE_P(QuadList, DrawOrderTest,
                         ::testing::Values(OrderCase{"ParticlesAfterOneOfTenDied", false, 10, {3}},
                                           OrderCase{"ParticlesAfterTwoOfFiveDied", false, 5, {1, 3}},
                                           OrderCase{"SpotsAfterOneOfTenWent", true, 10, {3}},
                                           OrderCase{"SpotsAfterTwoOfFiveWent", true, 5, {1, 3}}),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST_F(QuadListTest, ClearDropsEveryParticle) {
    list->AddQuad(Particle(D3DXVECTOR3(), 1.0f));
    list->AddQuad(Particle(D3DXVECTOR3(), 1.0f));
    // Each quad takes six indices.
    EXPECT_EQ(list->GetIndexCount(), 12);
    list->Clear();
    EXPECT_FALSE(list->HasParticles());
    EXPECT_EQ(list->GetVertexCount(), 0);
}

class SpotTest : public QuadListTest {
protected:
    CPRefPtr<CPQuadListEx> spots{new CPQuadListEx};
};

TEST_F(SpotTest, SpotsFarFromTheCamerasTargetGo) {
    LookFrom(D3DXVECTOR3(0, -10, 10), D3DXVECTOR3(0, 0, 0));
    spots->AddQuad(Particle(D3DXVECTOR3(20.5f, 0, 0), 10.0f));
    // A spot goes once x or y lies more than 20 from the target. (20, -20) lies on that edge and
    // stays, while 20.5 on either axis goes.
    spots->AddQuad(Particle(D3DXVECTOR3(20, -20, 0), 10.0f));
    spots->AddQuad(Particle(D3DXVECTOR3(0, -20.5f, 0), 10.0f));
    Pass(*spots, 0.1f);
    ASSERT_EQ(spots->GetParticleCount(), 1u);
    EXPECT_EQ(scene_test::Living(*spots).front().position, D3DXVECTOR3(20, -20, 0));
    const std::vector<CPVertex> vertices = Draw(*spots);
    // Vertex 0 lies one size, 0.5, below the spot's centre of 20.
    EXPECT_NEAR(vertices[0].x, 19.5f, 1e-5f) << "its own quad stayed with it";
}

TEST_F(SpotTest, ASpotLiesFlatTurnedAndLifted) {
    QuadParticle particle = Particle(D3DXVECTOR3(2, 3, 0), 10.0f, 1.0f);
    // For a spot, the z of its velocity is used as the turn angle.
    particle.velocity = D3DXVECTOR3(0, 0, plat::gfxx::D3DX_PI / 2);  // a quarter turn about z
    spots->AddQuad(particle);
    const std::vector<CPVertex> vertices = Draw(*spots, 4);
    // The corner (-1, -1) around (2, 3), turned a quarter about z, becomes (2 + 1, 3 - 1).
    EXPECT_NEAR(vertices[0].x, 3.0f, 1e-5f);
    EXPECT_NEAR(vertices[0].y, 2.0f, 1e-5f);
    // The spot is lifted slightly off the ground and faces up along z.
    EXPECT_NEAR(vertices[0].z, 0.03f, 1e-6f);
    EXPECT_EQ(vertices[0].nz, 1.0f);
    EXPECT_EQ(vertices[2].u0, 1.0f);
    // A spot's triangles are base+0, +1, +2 and base+0, +2, +3.
    EXPECT_EQ(indices, (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));
}

TEST_F(SpotTest, AFadingSpotGreysOutInTheLastPartOfItsLife) {
    QuadParticle particle = Particle(D3DXVECTOR3(), 10.0f);
    particle.fade = true;
    spots->AddQuad(particle);
    const struct {
        float step;
        uint32_t colour;
    } steps[] = {{5.0f, 0xFFFFFFFF}, {1.0f, 0xFFFFFFFF}, {0.1f, 0xF9F9F9F9}, {0.9f, 0xC0C0C0C0}, {3.5f, 0}};
    for (const auto& s : steps) {
        Pass(*spots, s.step);
        EXPECT_EQ(Draw(*spots)[0].diffuse, s.colour) << scene_test::Living(*spots).front().age;
    }
}

}  // namespace
