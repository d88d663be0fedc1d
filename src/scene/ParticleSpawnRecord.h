#pragma once

#include <memory>
#include <string>

#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"

struct QuadParticle;

// Called once a pass for a living particle with its callback object and the
// particle, whose age it may change.
using ParticleCallback = void (*)(CPRefObject* object, QuadParticle& particle);

// A request to spawn one particle of a named definition. Copies take every
// value and a deep copy of the follow-up chain, but not the callback.
struct ParticleSpawnRecord {
    ParticleSpawnRecord() = default;
    ParticleSpawnRecord(const ParticleSpawnRecord& other);
    ParticleSpawnRecord& operator=(const ParticleSpawnRecord& other);
    ~ParticleSpawnRecord() = default;

    std::string name;
    // For a follow-up: an offset from the particle that spawns it.
    plat::gfxx::D3DXVECTOR3 position;
    // For a spot: its rotation angles about x, y and z in radians.
    plat::gfxx::D3DXVECTOR3 velocity;
    plat::gfxx::D3DXVECTOR3 acceleration;
    float size = 0.0f;
    float growth = 0.0f;
    float life = 0.0f;
    bool fade = false;
    bool streak = false;
    // Spawned when the particle has lived half its life.
    std::unique_ptr<ParticleSpawnRecord> followUp;
    ParticleCallback callback = nullptr;
    CPRefPtr<CPRefObject> callbackObject;
};

// A deep copy of a follow-up chain, or none.
std::unique_ptr<ParticleSpawnRecord> CopyFollowUp(const std::unique_ptr<ParticleSpawnRecord>& followUp);
