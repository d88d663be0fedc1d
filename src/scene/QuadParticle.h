#pragma once

#include <memory>

#include "scene/ParticleSpawnRecord.h"

// One living particle of a quad list. A copy starts with no last flight
// direction and its own copy of the follow-up chain.
struct QuadParticle {
    QuadParticle() = default;
    QuadParticle(const QuadParticle& other);
    QuadParticle& operator=(const QuadParticle& other);
    ~QuadParticle() = default;

    plat::gfxx::D3DXVECTOR3 position;
    // Where it was spawned.
    plat::gfxx::D3DXVECTOR3 start;
    // Where the particle was when last drawn.
    plat::gfxx::D3DXVECTOR3 previous;
    // Units per second; for a spot, its rotation angles about x, y and z.
    plat::gfxx::D3DXVECTOR3 velocity;
    // The last velocity with no zero component, for streaks.
    plat::gfxx::D3DXVECTOR3 lastDirection;
    plat::gfxx::D3DXVECTOR3 acceleration;
    float growth = 0.0f;
    float size = 0.0f;
    float age = 0.0f;
    float life = 0.0f;
    bool fade = false;
    // Atlas frames per second.
    float frameRate = 0.0f;
    float angle = 0.0f;
    bool streak = false;
    std::unique_ptr<ParticleSpawnRecord> followUp;
    ParticleCallback callback = nullptr;
    CPRefPtr<CPRefObject> callbackObject;
};
