/*
 * Copies spawn records field by field, with CopyFollowUp giving each copy a fresh follow-up chain.
 */
#include "scene/ParticleSpawnRecord.h"

// Built empty and then assigned, so the callback and its object stay unset.
ParticleSpawnRecord::ParticleSpawnRecord(const ParticleSpawnRecord& other) { *this = other; }

ParticleSpawnRecord& ParticleSpawnRecord::operator=(const ParticleSpawnRecord& other) {
    if (this == &other) {
        return *this;
    }
    name = other.name;
    position = other.position;
    velocity = other.velocity;
    acceleration = other.acceleration;
    size = other.size;
    growth = other.growth;
    life = other.life;
    fade = other.fade;
    streak = other.streak;
    followUp = CopyFollowUp(other.followUp);
    return *this;
}

std::unique_ptr<ParticleSpawnRecord> CopyFollowUp(const std::unique_ptr<ParticleSpawnRecord>& followUp) {
    // Copy-constructing the follow-up copies its own follow-up, and so on down the chain.
    return followUp ? std::make_unique<ParticleSpawnRecord>(*followUp) : nullptr;
}
