#include "scene/PParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "core/GeometryUtilities.h"
#include "platform/Random.h"
#include "scene/PGameObject.h"
#include "scene/PParticlesManager.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

constexpr float kDegree = 0.017453292f;

// A point in the box of half extents around the origin.
float InBox(float half) {
    return static_cast<float>(plat::Rand()) / static_cast<float>(plat::kRandMax) * 2.0f * half - half;
}

// The turn from +z onto the direction. A direction along z has no turning
// axis: straight up needs no turn, straight down (or none at all, read as
// up) a half turn or none.
D3DXMATRIX TurnFromZ(const D3DXVECTOR3& direction) {
    D3DXMATRIX turn = plat::gfxx::IdentityMatrix();
    const D3DXVECTOR3 axis(-direction.y, direction.x, 0.0f);
    if (axis.x != 0.0f || axis.y != 0.0f) {
        plat::gfxx::D3DXMatrixRotationAxis(&turn, &axis, SafeAcos(direction.z));
    } else if (direction.z < 0.0f) {
        plat::gfxx::D3DXMatrixRotationX(&turn, std::acos(-1.0f));
    }
    return turn;
}

// A velocity of the speed at the elevation from the direction, the azimuth
// turning it around the direction.
D3DXVECTOR3 ConeVelocity(const ParticleEmitterDef& emitter) {
    const float azimuth = static_cast<float>(plat::Rand() % 360) * kDegree;
    // Half a degree of spread or less is no spread.
    const int32_t halfSpread = emitter.spread / 2;
    const float elevation = halfSpread != 0 ? static_cast<float>(plat::Rand() % halfSpread) * kDegree : 0.0f;
    const D3DXVECTOR3 around(std::sin(elevation) * std::cos(azimuth), std::sin(elevation) * std::sin(azimuth),
                             std::cos(elevation));
    const D3DXVECTOR3 velocity = around * emitter.speed;
    const D3DXMATRIX turn = TurnFromZ(emitter.direction);
    D3DXVECTOR4 turned;
    plat::gfxx::D3DXVec3Transform(&turned, &velocity, &turn);
    return {turned.x, turned.y, turned.z};
}

}  // namespace

CPParticleSystem::CPParticleSystem(CPGameObject* owner, std::vector<std::string> names)
    : names_(std::move(names)), owner_(owner) {
    CPParticlesManager* const manager = GetParticlesManager();
    if (manager == nullptr) {
        return;
    }
    for (const std::string& name : names_) {
        if (ParticleEmitterDef* emitter = manager->FindEmitter(name)) {
            plat::gfxx::D3DXVec3Normalize(&emitter->direction, &emitter->direction);
            emitters_.push_back(*emitter);
        }
    }
}

bool CPParticleSystem::Begin() {
    accumulator_ = 0.0f;
    elapsed_ = 0.0f;
    return CPTask::Begin();
}

void CPParticleSystem::Update() {
    const float old = accumulator_;
    accumulator_ += DeltaTime;
    const bool beforeHalf = lifetime_ * 0.5f > elapsed_;
    // An interval of 0 or less emits at most once a pass, and only when time
    // passed, so a bad interval never stalls the loop.
    const bool endlessInterval = !(interval_ > 0.0f);
    const size_t mostEmissions = std::max<size_t>(1, kMostSpawnsPerPass / std::max<size_t>(1, emitters_.size()));
    for (size_t emissions = 0; accumulator_ > std::max(interval_, 0.0f); ++emissions) {
        if (emissions == mostEmissions) {
            PassOverBacklog();
            break;
        }
        const float step = endlessInterval ? accumulator_ : interval_;
        accumulator_ -= step;
        elapsed_ += step;
        if (owner_ != nullptr) {
            owner_->FindScriptedAncestor()->SendDamage(D3DXVECTOR3(), D3DXVECTOR3(), damage_, 0, false);
        }
        Emit();
        if (lifetime_ > 0.0f && elapsed_ > lifetime_) {
            End();
        }
        if (endlessInterval) {
            break;
        }
    }
    if (beforeHalf && lifetime_ * 0.5f <= elapsed_ && owner_ != nullptr) {
        owner_->FindScriptedAncestor()->ApplyBurnMaterial();
    }
    elapsed_ += accumulator_ - old;
}

// The emissions beyond the most a pass takes are passed over whole, so
// the phase stays; their time still counts towards the lifetime.
void CPParticleSystem::PassOverBacklog() {
    const float kept = std::fmod(accumulator_, interval_);
    elapsed_ += accumulator_ - kept;
    accumulator_ = kept;
    if (lifetime_ > 0.0f && elapsed_ > lifetime_) {
        End();
    }
}

CPRefPtr<CPParticleSystem> CPParticleSystem::CloneSystem() const {
    CPRefPtr<CPParticleSystem> copy(new CPParticleSystem(owner_, names_));
    copy->interval_ = interval_;
    copy->lifetime_ = lifetime_;
    copy->damage_ = damage_;
    copy->emitters_ = emitters_;
    return copy;
}

void CPParticleSystem::Emit() const {
    CPParticlesManager* const manager = GetParticlesManager();
    if (emitters_.empty() || manager == nullptr) {
        return;
    }
    const D3DXMATRIX world = owner_ != nullptr ? owner_->GetWorldMatrix() : plat::gfxx::IdentityMatrix();
    ParticleSpawnRecord head = Request(emitters_.front(), world, true);
    ParticleSpawnRecord* last = &head;
    for (size_t i = 1; i < emitters_.size(); ++i) {
        last->followUp = std::make_unique<ParticleSpawnRecord>(Request(emitters_[i], world, false));
        last = last->followUp.get();
    }
    manager->SpawnParticle(head);
}

ParticleSpawnRecord CPParticleSystem::Request(const ParticleEmitterDef& emitter, const D3DXMATRIX& world,
                                             bool first) const {
    ParticleSpawnRecord request;
    request.name = emitter.particleName;
    request.position.x = InBox(emitter.box.x);
    request.position.y = InBox(emitter.box.y);
    request.position.z = InBox(emitter.box.z);
    if (first) {
        request.position += D3DXVECTOR3(world._41, world._42, world._43);
    }
    const D3DXVECTOR3 velocity = ConeVelocity(emitter);
    plat::gfxx::D3DXVec3TransformNormal(&request.velocity, &velocity, &world);
    request.acceleration = emitter.acceleration;
    request.size = emitter.size;
    request.growth = emitter.growth;
    request.life = emitter.life;
    request.fade = emitter.fade;
    return request;
}
