// The game's own particle files and effect, drawn by the renderer on
// OpenGL through the particle manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/RendererFixture.h"
#include "scene/PParticlesManager.h"
#include "support/LogCapture.h"
#include "support/SourcePaths.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

class ParticlesPixelTest : public rendertest::RendererFixture {
protected:
    void SetUp() override {
        Start(false);
        for (const char* file : {"particles.dat", "spots.dat", "particlesystems.dat", "flames.dat",
                                 "effects/particle.fx", "textures/glow.tga"}) {
            WriteBytes(std::string("data/") + file, ReadBytes(SourceDir() + "/data/" + file));
        }
        manager_ = new CPParticlesManager;
        ASSERT_TRUE(manager_->Begin());
        camera_ = boxes::LookAt(D3DXVECTOR3(0, -10, 0), D3DXVECTOR3(0, 0, 0));
        render_->SetLayerCamera(CPParticlesManager::kParticleLayer, camera_);
        render_->SetCurrentCamera(camera_);
    }

    void TearDown() override {
        manager_ = nullptr;
        DeltaTime = savedDelta_;
        RendererFixture::TearDown();
    }

    static constexpr int kSpots = 5;

    // A star on one of five spots two units apart along x.
    void SpawnStar(int spot) {
        ParticleSpawnRecord record;
        record.name = "star";
        record.position = D3DXVECTOR3(2.0f * static_cast<float>(spot - 2), 0, 0);
        record.size = 0.5f;
        record.life = 10.0f;
        manager_->SpawnParticle(record);
    }

    // Drawn twice without moving, every spot is white and between them dark.
    void ExpectSpotsLit() {
        DeltaTime = 0.0f;
        for (int frame = 0; frame < 2; ++frame) {
            manager_->Update();
            Frame();
        }
        const std::vector<uint32_t> pixels = Pixels();
        for (int spot = 0; spot < kSpots; ++spot) {
            const float x = 2.0f * static_cast<float>(spot - 2);
            EXPECT_EQ(PixelAt(pixels, *camera_, D3DXVECTOR3(x, 0, 0)), 0xFFFFFFu)
                << "stacked stars add up to white at " << x;
            EXPECT_EQ(PixelAt(pixels, *camera_, D3DXVECTOR3(x + 1.0f, 0, 0)), 0u) << "dark between the stars after " << x;
        }
    }

    CPRefPtr<CPParticlesManager> manager_;
    CPRefPtr<CPPerspectiveCamera> camera_;

private:
    float savedDelta_ = DeltaTime;
};

TEST_F(ParticlesPixelTest, TheGameDefinesThePuzzlesParticles) {
    std::vector<std::string> names{"star", "star5"};
    for (int i = 1; i <= 7; ++i) {
        names.push_back("star3_" + std::to_string(i));
    }
    for (const std::string& name : names) {
        const CPRefPtr<CPQuadList> definition = manager_->FindDefinition(name);
        ASSERT_TRUE(definition) << name;
        // Among the puzzle's models, which the level's box camera draws from layer 70 on.
        EXPECT_EQ(definition->GetMaterial()->GetLayer(), CPParticlesManager::kParticleLayer + 50) << name;
        EXPECT_EQ(definition->GetMaterial()->GetEffect()->GetName(), "particle.fx") << name;
    }
    EXPECT_EQ(manager_->GetFlameCount(), 1u);
}

TEST_F(ParticlesPixelTest, ABurstOfTenThousandStarsDraws) {
    for (int i = 0; i < 10000; ++i) {
        SpawnStar(i % kSpots);
    }
    ExpectSpotsLit();
}

// More stars than a buffer slot holds, 16,384 with 16-bit indices: the
// first that many fill four spots, the rest alone light the fifth.
TEST_F(ParticlesPixelTest, MoreStarsThanOneBufferSlotHoldsAllDraw) {
    const LogCapture log;
    constexpr int kSlotStars = 16384;
    for (int i = 0; i < kSlotStars + 4000; ++i) {
        SpawnStar(i < kSlotStars ? i % (kSpots - 1) : kSpots - 1);
    }
    ExpectSpotsLit();
    EXPECT_FALSE(log.Contains("does not fit a buffer slot"));
}

}  // namespace
