/*
 * Loads gib models as children of an explosion, scatters them on launch and moves them each pass.
 * Init loads the models before passing the remaining items to the explosion's own Init, so the
 * gibs come first among the children and motions_ matches them one to one. Launch draws each gib's
 * spin, angles and velocity. Update moves the gibs by the frame time, poses them and spawns a
 * trail at every gib on a fixed interval.
 */
#include "game/weapons/PGibExplosion.h"

#include "core/FrameValues.h"
#include "core/PTokenizer.h"
#include "game/weapons/PWeaponsSystem.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "scene/ParticleSpawnRecord.h"

using plat::gfxx::D3DX_PI;
using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr int32_t kGibLayer = 20;
constexpr float kSpinRange = 10.0f;
constexpr float kLeastSpeed = 2.5f;
constexpr float kSpeedRange = 3.0f;
constexpr float kTrailSize = 0.15f;
constexpr float kTrailLife = 0.3f;
const char* const kTrailParticle = "gib1";

// Each axis drawn in turn from -range/2 to range/2.
D3DXVECTOR3 RandomSpread(float range) {
    const float x = range * (UnitRand() - 0.5f);
    const float y = range * (UnitRand() - 0.5f);
    const float z = range * (UnitRand() - 0.5f);
    return D3DXVECTOR3(x, y, z);
}

}  // namespace

bool CPGibExplosion::Init(const std::vector<std::string>& params) {
    const CPWeaponsSystem* const weapons = GetWeaponsSystem();
    for (const std::string& name : CPTokenizer::Split(ShotItems(GetWeaponName(), params).Text(0), ",", true)) {
        // A name that fails to load, or any name when there is no weapons system, adds no child
        // and so no motion.
        const CPRefPtr<CPGameObject> gib = weapons != nullptr ? weapons->LoadModel(name + ".rdf", kGibLayer) : nullptr;
        if (gib) {
            AddChild(gib);
        }
    }
    // Sized to the children present at this point, which are only the loaded gibs.
    motions_.assign(GetChildren().size(), GibMotion());
    // Drops the first item; with no items the range is empty rather than starting past the end.
    const std::vector<std::string> rest(params.empty() ? params.end() : params.begin() + 1, params.end());
    return CPExplosion::Init(rest);
}

CPRefPtr<CPShot> CPGibExplosion::Clone() {
    CPRefPtr<CPGibExplosion> clone(new CPGibExplosion(GetWeaponName()));
    CopyExplosionFields(*clone);
    clone->motions_.assign(motions_.size(), GibMotion());
    return clone;
}

void CPGibExplosion::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                            CPRefPtr<CPGameObject> owner) {
    CPExplosion::Launch(position, direction, damageOverride, std::move(owner));
    trailTimer_ = 0.0f;
    for (GibMotion& motion : motions_) {
        // Spin is up to ±5 radians per second on each axis, and the starting angles lie within
        // ±π/2.
        motion.spin = RandomSpread(kSpinRange);
        motion.angles = RandomSpread(D3DX_PI);
        motion.offset = D3DXVECTOR3();
        const D3DXMATRIX turn = RandomTurn();
        // The speed runs from 2.5 to 5.5 and points in a random direction, because (speed, 0, 0)
        // is turned by a random rotation.
        const float speed = kLeastSpeed + kSpeedRange * UnitRand();
        motion.velocity = Turned(D3DXVECTOR3(speed, 0.0f, 0.0f), turn);
    }
    for (size_t i = 0; i < motions_.size(); ++i) {
        PoseGib(i);
        GetChildren()[i]->UpdateTransform();
    }
}

bool CPGibExplosion::Update() {
    const float dt = DeltaTime;
    trailTimer_ += dt;
    // Strictly above 0.04: at 0.016 s per pass the clock reaches 0.048 on the third pass, so a
    // trail comes about every third pass.
    const bool trail = trailTimer_ > kTrailInterval;
    if (trail) {
        trailTimer_ = 0.0f;
    }
    for (size_t i = 0; i < motions_.size(); ++i) {
        GibMotion& motion = motions_[i];
        motion.angles += dt * motion.spin;
        motion.offset += dt * motion.velocity;
        PoseGib(i);
    }
    if (trail) {
        SpawnTrail();
    }
    return CPExplosion::Update();
}

void CPGibExplosion::PoseGib(size_t index) {
    const GibMotion& motion = motions_[index];
    D3DXMATRIX turn;
    // The gibs are children, so the offset set below is a position in the explosion's frame.
    plat::gfxx::D3DXMatrixRotationYawPitchRoll(&turn, motion.angles.x, motion.angles.y, motion.angles.z);
    D3DXQUATERNION rotation;
    plat::gfxx::D3DXQuaternionRotationMatrix(&rotation, &turn);
    CPGameObject& gib = *GetChildren()[index];
    gib.SetRotation(rotation);
    gib.SetPosition(motion.offset);
}

// At each gib, placed by the explosion's last transform.
void CPGibExplosion::SpawnTrail() const {
    for (const GibMotion& motion : motions_) {
        ParticleSpawnRecord record;
        record.name = kTrailParticle;
        plat::gfxx::D3DXVec3TransformCoord(&record.position, &motion.offset, &GetWorldMatrix());
        record.size = kTrailSize;
        record.life = kTrailLife;
        record.fade = true;
        SpawnParticle(record);
    }
}
