#include "scene/QuadParticle.h"

QuadParticle::QuadParticle(const QuadParticle& other) { *this = other; }

QuadParticle& QuadParticle::operator=(const QuadParticle& other) {
    if (this == &other) {
        return *this;
    }
    position = other.position;
    start = other.start;
    previous = other.previous;
    velocity = other.velocity;
    lastDirection = plat::gfxx::D3DXVECTOR3();
    acceleration = other.acceleration;
    growth = other.growth;
    size = other.size;
    age = other.age;
    life = other.life;
    fade = other.fade;
    frameRate = other.frameRate;
    angle = other.angle;
    streak = other.streak;
    followUp = CopyFollowUp(other.followUp);
    callback = other.callback;
    callbackObject = other.callbackObject;
    return *this;
}
