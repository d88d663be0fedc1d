#pragma once

#include <string>
#include <vector>

#include "core/PTask.h"
#include "scene/ParticleEmitterDef.h"
#include "scene/ParticleSpawnRecord.h"

class CPGameObject;

// An emitter task: every emission interval it spawns one particle per
// emitter definition, the first at once and each further one as the
// follow-up of the one before. With an owner it places the particles around
// the owner, damages the owner's script at every emission and burns the
// owner halfway through its lifetime.
class CPParticleSystem : public CPTask {
public:
    static constexpr float kDefaultInterval = 0.5f;
    static constexpr float kEndless = -1.0f;

    // Looks the names up in the particle manager's emitter definitions;
    // names it lacks are skipped. The owner is not held.
    CPParticleSystem(CPGameObject* owner, std::vector<std::string> names);

    int32_t GetObjectSize() const override { return sizeof(CPParticleSystem); }
    const char* GetTypeName() const override { return "CPParticleSystem"; }
    int32_t GetKind() const override { return KindLevel; }

    // Restarts the clocks.
    bool Begin() override;
    void Update() override;
    CPRefPtr<CPTask> Clone() const override { return CloneSystem(); }
    // A new system with the same owner, names, emitters and settings.
    CPRefPtr<CPParticleSystem> CloneSystem() const;
    // The object it emits around; not held.
    void SetOwner(CPGameObject* owner) { owner_ = owner; }

    void SetEmissionInterval(float seconds) { interval_ = seconds; }
    float GetEmissionInterval() const { return interval_; }
    // 0 or less: endless.
    void SetLifetime(float seconds) { lifetime_ = seconds; }
    float GetLifetime() const { return lifetime_; }
    void SetDamage(float damage) { damage_ = damage; }
    float GetDamage() const { return damage_; }
    // The effect values a carrier writes, such as a car's nitro flames.
    void SetDirection(const plat::gfxx::D3DXVECTOR3& direction) { direction_ = direction; }
    const plat::gfxx::D3DXVECTOR3& GetDirection() const { return direction_; }
    void SetStrength(float strength) { strength_ = strength; }
    float GetStrength() const { return strength_; }
    float GetAccumulator() const { return accumulator_; }
    float GetElapsed() const { return elapsed_; }
    const std::vector<ParticleEmitterDef>& GetEmitters() const { return emitters_; }
    const std::vector<std::string>& GetNames() const { return names_; }

private:
    void PassOverBacklog();
    void Emit() const;
    // The request of one emitter; only the first is placed at the owner.
    ParticleSpawnRecord Request(const ParticleEmitterDef& emitter, const plat::gfxx::D3DXMATRIX& world,
                                bool first) const;

    std::vector<ParticleEmitterDef> emitters_;
    std::vector<std::string> names_;
    float accumulator_ = 0.0f;
    float interval_ = kDefaultInterval;
    float lifetime_ = kEndless;
    float elapsed_ = 0.0f;
    float damage_ = 0.0f;
    plat::gfxx::D3DXVECTOR3 direction_;
    float strength_ = 0.0f;
    CPGameObject* owner_;
};
