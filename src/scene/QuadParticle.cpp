/*
 * Makes particles from spawn records and copies them. A copy takes the state block, clears
 * lastDirection and deep-copies the follow-up chain, while the callback and its object are shared.
 */
#include "scene/QuadParticle.h"

// Values not taken from the record, such as age, angle and dead, keep their defaults.
QuadParticle::QuadParticle(const ParticleSpawnRecord& record)
    : followUp(CopyFollowUp(record.followUp)), callback(record.callback), callbackObject(record.callbackObject) {
    position = record.position;
    start = record.position;
    velocity = record.velocity;
    acceleration = record.acceleration;
    size = record.size;
    growth = record.growth;
    life = record.life;
    fade = record.fade;
    streak = record.streak;
}

QuadParticle::QuadParticle(const QuadParticle& other) : QuadParticleState(other) {
    lastDirection = plat::gfxx::D3DXVECTOR3();
    followUp = CopyFollowUp(other.followUp);
    callback = other.callback;
    callbackObject = other.callbackObject;
}

QuadParticle& QuadParticle::operator=(const QuadParticle& other) {
    if (this == &other) {
        return *this;
    }
    QuadParticleState::operator=(other);
    lastDirection = plat::gfxx::D3DXVECTOR3();
    followUp = CopyFollowUp(other.followUp);
    callback = other.callback;
    callbackObject = other.callbackObject;
    return *this;
}
