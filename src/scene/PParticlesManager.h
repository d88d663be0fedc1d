#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/PTask.h"
#include "core/Budgets.h"
#include "core/LiveBudget.h"
#include "scene/PParticleSystem.h"
#include "scene/PQuadList.h"
#include "scene/ParticleEmitterDef.h"
#include "scene/ParticleSource.h"
#include "scene/ParticleSpawnRecord.h"

class AssetLoad;
struct QuadDefinitionLine;

// The one owner of every particle. Begin reads the particle and spot
// definitions (one quad list each), the particle-system definitions and
// the flames; each pass moves the particles of every definition that has
// any and hands them to the renderer. Anything spawns a particle through
// SpawnParticle. It is also the scene's source of particle systems for
// models and flames while it lives.
class CPParticlesManager : public CPTask, public CPParticleSource {
public:
    static constexpr int32_t kOrderKey = 9000;
    static constexpr int32_t kParticleLayer = 22;
    static constexpr int32_t kSpotLayer = 20;

    CPParticlesManager();
    ~CPParticlesManager() override;

    int32_t GetObjectSize() const override { return sizeof(CPParticlesManager); }
    const char* GetTypeName() const override { return "CPParticlesManager"; }
    int32_t GetKind() const override { return KindLevel; }

    // Reads the four files in turn; false at the first that cannot be
    // loaded, keeping what was read before it, and false keeping nothing
    // when what they build would pass the live memory ceiling.
    bool Begin() override;
    void Update() override;

    // A particle of the record's definition; a name that names none spawns
    // nothing. The record is not changed. While the live particles fill
    // their budget the particle is refused, the first refusal of an episode
    // with a log line. False when nothing was spawned: a burst of the record
    // can stop there.
    bool SpawnParticle(const ParticleSpawnRecord& record);
    // Every definition drops its particles.
    void ClearAll();
    // A copy of the flame of that type, or none for a type without a flame.
    CPRefPtr<CPParticleSystem> CloneFlame(int32_t flameType) const;

    CPRefPtr<CPTask> CreateSystem(CPGameObject* owner, const std::vector<std::string>& definitions,
                                  float interval) override;
    CPRefPtr<CPTask> CloneSystem(const CPTask& system, CPGameObject* owner) override;
    CPRefPtr<CPTask> CloneFlame(int32_t type, CPGameObject* owner) override;

    CPRefPtr<CPQuadList> FindDefinition(const std::string& name) const;
    // Systems built from a definition normalise its direction here.
    ParticleEmitterDef* FindEmitter(const std::string& name);
    // The definitions that have particles, in the order they got their first.
    const std::list<CPRefPtr<CPQuadList>>& GetActive() const { return active_; }
    size_t GetFlameCount() const { return flames_.size(); }

private:
    class LoadMaterials;

    // Particle or spot definitions, on layers from the base layer.
    bool LoadQuadDefinitions(AssetLoad& load, LoadMaterials& materials, const char* path, int32_t baseLayer,
                             bool spots);
    bool LoadEmitterDefinitions(AssetLoad& load);
    bool LoadFlames(AssetLoad& load);
    void AddDefinition(const QuadDefinitionLine& line, LoadMaterials& materials, int32_t baseLayer, bool spots);
    int32_t CountLiveParticles() const;
    void LogRefusal(const std::string& name) const;

    std::vector<CPRefPtr<CPParticleSystem>> flames_;
    std::unordered_map<std::string, CPRefPtr<CPQuadList>> definitions_;
    std::list<CPRefPtr<CPQuadList>> active_;
    std::unordered_map<std::string, ParticleEmitterDef> emitters_;
    // Particles of the active definitions, counted anew each pass.
    LiveBudget liveParticles_{kMostLiveParticles};
};

// The manager, from its construction to its destruction; null otherwise.
CPParticlesManager* GetParticlesManager();
