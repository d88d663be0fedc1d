#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PRefPtr.h"
#include "core/PTask.h"

class CPGameObject;

// What the scene needs of the particle service: systems for particle
// holders, copies of them for model copies, and flames for burning
// objects. The particle manager publishes itself here while it lives; until
// then particle holders stay without a system.
class CPParticleSource {
public:
    virtual ~CPParticleSource() = default;

    // A system of the named definitions emitting every interval seconds
    // around owner; none when no definition is known.
    virtual CPRefPtr<CPTask> CreateSystem(CPGameObject* owner, const std::vector<std::string>& definitions,
                                          float interval) = 0;
    // A copy of system around owner.
    virtual CPRefPtr<CPTask> CloneSystem(const CPTask& system, CPGameObject* owner) = 0;
    // A copy of flame prototype type around owner; none for a type the
    // flame list does not have.
    virtual CPRefPtr<CPTask> CloneFlame(int32_t type, CPGameObject* owner) = 0;

    static CPParticleSource* Instance();
    static void Publish(CPParticleSource* source);
};
