#pragma once

#include <memory>

#include "scene/ParticleSpawnRecord.h"

// The plain values of a particle: where it is, how it moves, how it looks
// and how long it lives. Copied as one block.
struct QuadParticleState {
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
    // Set by its list when it dies; it is then skipped until dropped.
    bool dead = false;
};

// One particle of a quad list. A copy starts with no last flight direction
// and its own copy of the follow-up chain; a move, as the list closes up
// over the dead or grows, keeps everything.
struct QuadParticle : QuadParticleState {
    QuadParticle() = default;
    // Newborn, where and as the record asks, unturned.
    explicit QuadParticle(const ParticleSpawnRecord& record);
    QuadParticle(const QuadParticle& other);
    QuadParticle& operator=(const QuadParticle& other);
    QuadParticle(QuadParticle&& other) noexcept = default;
    QuadParticle& operator=(QuadParticle&& other) noexcept = default;
    ~QuadParticle() = default;

    std::unique_ptr<ParticleSpawnRecord> followUp;
    ParticleCallback callback = nullptr;
    CPRefPtr<CPRefObject> callbackObject;
};
