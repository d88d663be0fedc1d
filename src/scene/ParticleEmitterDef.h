#pragma once

#include <cstdint>
#include <string>

#include "platform/gfxx/Math.h"

// One emitter of a particle system: which particle definition it spawns,
// how the particles start, and the cone and box they start in.
struct ParticleEmitterDef {
    float life = 0.0f;
    float growth = 0.0f;
    // Axis of the emission cone.
    plat::gfxx::D3DXVECTOR3 direction;
    float speed = 0.0f;
    plat::gfxx::D3DXVECTOR3 acceleration;
    // Starting half size.
    float size = 0.0f;
    bool fade = false;
    std::string particleName;
    // Full angle of the cone in whole degrees.
    int32_t spread = 0;
    // Half extents of the box around the emitter where particles appear.
    plat::gfxx::D3DXVECTOR3 box;
};
