/*
 * Implements the shared shot base that every projectile type builds on. Construction gives each
 * shot its own render object, Init reads the launch sound from the last parameter item, and Launch
 * records the launch state, turns the model and restarts that sound. Clones take the sound and its
 * 2-D flag through CopyShotFields instead of reading them again. The static helpers reach the
 * weapons system, particle manager and level through their global getters and do nothing when one
 * is absent. LeftWorld marks a shot so that TakeLeftWorld reports it once, and the weapons
 * system's Update then ends the shot.
 */
#include "game/weapons/PShot.h"

#include "Sound/NAudio.h"
#include "Sound/NSoundCache.h"
#include "core/PTokenizer.h"
#include "game/weapons/PWeaponsSystem.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotWorld.h"
#include "scene/PParticlesManager.h"
#include "scene/PPhysicData.h"
#include "scene/PPhysics.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

// Render layer passed to the model loader for every shot model.
constexpr int32_t kShotModelLayer = 20;
// The name each shot keeps, set again after a model's shape is copied in.
constexpr const char* kShotName = "CPShot";

}  // namespace

CPShot::CPShot(const std::string& weaponName)
    : CPGameObject(KindMesh, kShotName), weaponName_(weaponName), renderObject_(new CPRenderObject(this)) {
    SetRenderable(renderObject_);
}

bool CPShot::Init(const std::vector<std::string>& params) {
    // With no items there is no launch sound, and Init still succeeds.
    if (!params.empty()) {
        ReadLaunchSound(params.back());
    }
    return true;
}

// Every shot naming one file shares the cache's buffer of it.
void CPShot::ReadLaunchSound(const std::string& text) {
    // For "boom.wav,2d" the items are "boom.wav" and "2d", giving a 2-D sound named "boom.wav".
    const std::vector<std::string> items = CPTokenizer::Split(text, ",", true);
    const std::string name = items.empty() ? std::string() : items[0];
    launchSoundName_ = name;
    // An empty first item or "none" returns before the sound fields are touched, so they keep
    // their defaults of no sound and 3-D.
    if (name == "none" || name.empty()) {
        return;
    }
    // Any second item other than exactly "2d" keeps the sound 3-D, and the cache is then asked for
    // a 3-D sound.
    sound2D_ = items.size() > 1 && items[1] == "2d" ? 1 : 0;
    CNSoundCache* const cache = GetSoundCache();
    launchSound_ = cache != nullptr ? cache->GetSound(name, sound2D_ == 0, false) : nullptr;
}

void CPShot::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                    CPRefPtr<CPGameObject>) {
    damageOverride_ = damageOverride;
    launchPosition_ = position;
    launchDirection_ = direction;
    SetRotation(DownAxisOnto(direction));
    // Without a sound, Launch only records the position, direction and override.
    if (!launchSound_) {
        return;
    }
    if (sound2D_ == 0) {
        SetSound3DPosition(launchSound_, position, D3DXVECTOR3());
    }
    // Stop and Rewind come first so that a pooled shot launched again while its sound still plays
    // starts that sound from the beginning.
    launchSound_->Stop();
    launchSound_->Rewind();
    launchSound_->Play(0, 0);
}

void CPShot::CopyShotFields(CPShot& clone) const {
    // The clone holds the same sound object as the prototype and does not load its own.
    clone.launchSound_ = launchSound_;
    clone.sound2D_ = sound2D_;
}

void CPShot::TakeModel(const std::string& name) {
    CPWeaponsSystem* const weapons = GetWeaponsSystem();
    model_ = weapons != nullptr ? weapons->LoadModel(name, kShotModelLayer) : nullptr;
    if (model_) {
        // CopyFrom takes the model's name along with its shape, so the shot's own name is set back
        // afterward.
        CopyFrom(model_);
        SetName(kShotName);
    }
}

void CPShot::FireWeapon(const std::string& weapon, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                        float damageOverride) {
    if (CPWeaponsSystem* const weapons = GetWeaponsSystem()) {
        weapons->Fire(weapon, position, direction, damageOverride, nullptr);
    }
}

bool CPShot::SpawnParticle(const ParticleSpawnRecord& record) {
    CPParticlesManager* const particles = GetParticlesManager();
    return particles != nullptr && particles->SpawnParticle(record);
}

ShotWorld* CPShot::World() {
    const CPWeaponsSystem* const weapons = GetWeaponsSystem();
    return weapons != nullptr ? weapons->GetWorld() : nullptr;
}

bool CPShot::CrossSideRay(RayQuery& query, bool playerSide) {
    ShotWorld* const world = World();
    if (world == nullptr) {
        return false;
    }
    return playerSide ? world->CrossPlayerRay(query) : world->CrossInterfaceRay(query);
}

D3DXVECTOR3 CPShot::AcrossToEye(const D3DXVECTOR3& along, const D3DXVECTOR3& point, const D3DXVECTOR3& direction) {
    ShotWorld* const world = World();
    D3DXVECTOR3 eye;
    // First choice is the vector perpendicular to both the band and the line to the eye. For along
    // (1,0,0) with the eye 5 above the point, the cross product is (0,-5,0), giving (0,-1,0).
    if (world != nullptr && world->GetCameraEye(eye)) {
        const D3DXVECTOR3 facing = UnitOrZero(CrossOf(along, eye - point));
        if (facing != D3DXVECTOR3()) {
            return facing;
        }
    }
    // A vertical direction crossed with +Z is zero, so the X axis is used instead.
    const D3DXVECTOR3 flat = UnitOrZero(CrossOf(direction, D3DXVECTOR3(0.0f, 0.0f, 1.0f)));
    return flat != D3DXVECTOR3() ? flat : D3DXVECTOR3(1.0f, 0.0f, 0.0f);
}

void CPShot::LeftWorld() {
    // Drop comes first, then the physics body is released and the shot removed. The flag set last
    // is read by TakeLeftWorld in the weapons system's next pass.
    Drop();
    LeavePhysics();
    Remove();
    leftWorld_ = true;
}

bool CPShot::TakeLeftWorld() {
    const bool left = leftWorld_;
    // Reading clears the flag, so a pooled shot launched again is not ended at once.
    leftWorld_ = false;
    return left;
}

void CPShot::LeavePhysics() {
    const CPRefPtr<CPPhysicData>& data = GetPhysicData();
    // A shot without physic data has no body to hand back.
    if (!data) {
        return;
    }
    data->ReleaseBody();
    if (CPPhysics* const physics = GetPhysics()) {
        physics->DeactivateObject(CPRefPtr<CPGameObject>(this));
    }
}
