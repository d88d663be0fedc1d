// A full particle budget that churns: 200,000 sparks of lives from 0.5 to
// 3.5 s, a pass of 1/60 s asking for 10,000 more through the particle
// manager (those past the budget refused), beside a plain array of the same
// particles moved by the same steps, each dead one replaced where it lay.
// A pass of the manager should cost at most twice the plain array's, the
// two timed by turns; the program fails when it does not. The drawn pass
// (the quads of every live particle written out) is reported beside them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "FailingReporter.h"
#include "PairedRatio.h"
#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "core/PLog.h"
#include "core/PRefObject.h"
#include "scene/PParticlesManager.h"

namespace {

constexpr float kPass = 1.0f / 60.0f;
constexpr int kSparksAskedPerPass = 10000;
// Passes run before timing, so that the dead and the newborn are spread
// through the particles as in play.
constexpr int kWarmUpPasses = 300;
constexpr PairedRatio kChurnClaim{"churning full budget / plain array", 2.0, 31, 10};

// The four particle files the manager reads, in a folder of their own that
// is the working folder while the object lives.
class ParticleFolder {
public:
    ParticleFolder() : root_(std::filesystem::current_path()) {
        folder_ = std::filesystem::temp_directory_path() / "brackenfold_bench_particles";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "data");
        std::ofstream(folder_ / "data/particles.dat") << "spark error.tga simple.fx 1 1 1 0 0 \"\"\n";
        std::ofstream(folder_ / "data/spots.dat") << "";
        std::ofstream(folder_ / "data/particlesystems.dat") << "";
        std::ofstream(folder_ / "data/flames.dat") << "";
        std::filesystem::current_path(folder_);
    }
    ~ParticleFolder() {
        std::filesystem::current_path(root_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ParticleFolder(const ParticleFolder&) = delete;
    ParticleFolder& operator=(const ParticleFolder&) = delete;

private:
    std::filesystem::path root_;
    std::filesystem::path folder_;
};

// Sparks thrown up and falling back, each living a random time: a ring of
// records made before the timing, so both sides pay only for their particles.
class Sparks {
public:
    Sparks() {
        std::mt19937 random(1933);
        const auto between = [&](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        records_.resize(kRecords);
        for (ParticleSpawnRecord& record : records_) {
            record.name = "spark";
            record.velocity = plat::gfxx::D3DXVECTOR3(between(-5, 5), between(-5, 5), between(0, 10));
            record.acceleration = plat::gfxx::D3DXVECTOR3(0, 0, -9.8f);
            record.size = 0.1f;
            record.growth = 0.05f;
            record.life = between(0.5f, 3.5f);
            record.fade = true;
        }
    }

    const ParticleSpawnRecord& Next() {
        next_ = (next_ + 1) % kRecords;
        return records_[next_];
    }

private:
    static constexpr size_t kRecords = 1024;

    std::vector<ParticleSpawnRecord> records_;
    size_t next_ = 0;
};

class ChurningBudget {
public:
    ChurningBudget() {
        ready_ = manager_->Begin();
        definition_ = manager_->FindDefinition("spark");
        for (int i = 0; ready_ && i < kMostLiveParticles; ++i) {
            manager_->SpawnParticle(sparks_.Next());
        }
        for (int pass = 0; ready_ && pass < kWarmUpPasses; ++pass) {
            Pass();
        }
    }

    // Released objects are deleted only when the garbage is collected.
    ~ChurningBudget() {
        definition_ = nullptr;
        manager_ = nullptr;
        CollectGarbage();
    }
    ChurningBudget(const ChurningBudget&) = delete;
    ChurningBudget& operator=(const ChurningBudget&) = delete;

    bool Ready() const { return ready_ && definition_ && definition_->HasParticles(); }

    void Pass() {
        DeltaTime = kPass;
        for (int i = 0; i < kSparksAskedPerPass; ++i) {
            manager_->SpawnParticle(sparks_.Next());
        }
        manager_->Update();
    }

    void Draw() {
        vertices_.resize(static_cast<size_t>(definition_->GetVertexCount()));
        indices_.resize(static_cast<size_t>(definition_->GetIndexCount()));
        definition_->FillVertices(vertices_.data(), indices_.data(), 0, 0);
    }

private:
    ParticleFolder folder_;
    CPRefPtr<CPParticlesManager> manager_{new CPParticlesManager};
    bool ready_ = false;
    CPRefPtr<CPQuadList> definition_;
    Sparks sparks_;
    std::vector<CPVertex> vertices_;
    std::vector<uint16_t> indices_;
};

// The floor: the same particles in an array, moved as a quad list moves
// them, each dead one replaced by a new spark in its place.
class PlainArray {
public:
    PlainArray() {
        for (int i = 0; i < kMostLiveParticles; ++i) {
            particles_.emplace_back(sparks_.Next());
        }
    }

    void Pass() {
        const float dt = kPass;
        for (QuadParticle& p : particles_) {
            p.velocity += p.acceleration * dt;
            p.position += p.velocity * dt;
            p.size += p.growth * dt;
            if (p.age > p.life) {
                p = QuadParticle(sparks_.Next());
                continue;
            }
            p.age += dt;
        }
    }

private:
    std::vector<QuadParticle> particles_;
    Sparks sparks_;
};

// Passes of the churning budget, drawn or not.
void Churn(benchmark::State& state, bool drawn) {
    ChurningBudget budget;
    if (!budget.Ready()) {
        state.SkipWithError("the particle manager could not start");
        return;
    }
    for (auto _ : state) {
        budget.Pass();
        if (drawn) {
            budget.Draw();
        }
    }
}

void BM_ChurningFullBudget(benchmark::State& state) { Churn(state, false); }
BENCHMARK(BM_ChurningFullBudget)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainArrayOfTheSameParticles(benchmark::State& state) {
    PlainArray array;
    for (auto _ : state) {
        array.Pass();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainArrayOfTheSameParticles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChurningFullBudgetDrawn(benchmark::State& state) { Churn(state, true); }
BENCHMARK(BM_ChurningFullBudgetDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();

bool ChurnClaimHolds() {
    ChurningBudget budget;
    if (!budget.Ready()) {
        std::fprintf(stderr, "FAILED: the particle manager could not start\n");
        return false;
    }
    PlainArray array;
    return CheckPairedRatio(
        kChurnClaim,
        [&array] {
            array.Pass();
            benchmark::ClobberMemory();
        },
        [&budget] { budget.Pass(); });
}

}  // namespace

int main(int argc, char** argv) {
    GetLogStream()->SetEchoToStderr(false);
    const int status = RunBenchmarks(argc, argv);
    const bool holds = ChurnClaimHolds();
    DeltaTime = 0.0f;
    return status != 0 || !holds ? 1 : 0;
}
