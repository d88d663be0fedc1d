#include "game/weapons/PExplosion.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "core/Budgets.h"
#include "core/FrameValues.h"
#include "core/PTokenizer.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "game/weapons/ShotWorld.h"
#include "platform/physics/RigidBody.h"
#include "scene/ParticleSpawnRecord.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;
using plat::gfxx::D3DXVECTOR4;

namespace {

constexpr int32_t kSpriteLayer = 133;
constexpr int32_t kGlowLayer = 134;
constexpr float kGlowScale = 7.0f;
constexpr float kGlowDepth = 10.0f;
constexpr float kReachScale = 1.5f;
constexpr float kLightRangeScale = 3.0f;
constexpr float kFadeRate = 2.5f;
constexpr float kThirdBurstLife = 30.0f;
// The light's attenuation divides by the size, and a smaller blast reaches
// nothing.
constexpr double kSmallestSize = 0.01;
// Below this an object counts as standing at the centre of the blast.
constexpr float kTinyDistance = 1e-6f;
// Damage one blast gives, however large its factor and size.
constexpr float kMostDamage = static_cast<float>(kMostAmount);

// The flip-book must run through while the explosion's clock still moves:
// at a rate of 0 or less, or one that needs more than a day, it would stand
// until the level stops.
NumberRange FrameRateRange(int32_t frames) {
    return {static_cast<double>(frames) / kLongestTime, kMostAmount};
}

// A point of the body a blast pushes at: the middle of its shapes' box,
// moved along each of the body's axes by up to a quarter of the box's half
// extent either way. The object's bounds would not do: they reach down to
// its shadow on the ground.
plat::physics::Vec3 PushPoint(const plat::physics::RigidBody& body) {
    const plat::physics::AxisBox box = body.GetShapeBox();
    plat::physics::Vec3 local;
    for (int axis = 0; axis < 3; ++axis) {
        const float middle = 0.5f * (box.low[axis] + box.high[axis]);
        const float half = 0.5f * (box.high[axis] - box.low[axis]);
        local[axis] = middle + half * (0.5f * UnitRand() - 0.25f);
    }
    return plat::physics::TransformPoint(body.GetTransform(), local);
}

// The impulse cut to the most speed it may give a body of the mass.
D3DXVECTOR3 BoundedPush(const D3DXVECTOR3& impulse, float mass) {
    const float most = static_cast<float>(kMostBlastPushUnitsPerSecond) * std::max(mass, 0.0f);
    const float length = plat::gfxx::D3DXVec3Length(&impulse);
    return length > most ? impulse * (most / length) : impulse;
}

CPRefPtr<CPMaterial> Material(int32_t layer, const char* effect, const std::string& texture) {
    CPMaterialManager* const materials = GetMaterialManager();
    return materials != nullptr ? materials->GetMaterial(layer, effect, {texture}) : nullptr;
}

// A copy as a model copy makes it: size, angle and material, with its own
// colour and texture rectangle.
CPRefPtr<CPSprite> CopySprite(const CPSprite& source, CPGameObject& object) {
    CPRefPtr<CPSprite> copy(new CPSprite(source.GetHalfSize()));
    copy->SetAngle(source.GetAngle());
    copy->SetLinkedRef(source.GetMaterial());
    copy->SetLinkedObject(&object);
    object.SetRenderable(copy);
    return copy;
}

ParticleSpawnRecord Burst(const std::string& name) {
    ParticleSpawnRecord record;
    record.name = name;
    return record;
}

}  // namespace

bool CPExplosion::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    debrisSpeed_ = items.Number(3, "debris speed", kAnyDistance);
    pushFactor_ = items.Number(4, "push factor", kAnyAmount);
    damageFactor_ = items.Number(5, "damage factor", kAnyAmount);
    const int32_t columns = items.Whole(6, "flip-book columns", {1, kMostAtlasFrames});
    const int32_t rows =
        items.Whole(7, "flip-book rows", {1, static_cast<double>(kMostAtlasFrames / std::max(columns, 1))});
    frameRate_ = items.Number(8, "frame rate", FrameRateRange(columns * rows));
    size_ = items.Number(9, "size", {kSmallestSize, kFarthest});
    spriteCount_ = items.Whole(10, "sprite count", {0, kMostSpritesPerShot});
    const float sizeStep = items.Number(11, "size step", kAnyDistance);
    const float depthStep = items.Number(12, "depth step", kAnyDistance);
    const D3DXVECTOR3 colour = items.Triple(13, "light colour", kAnyAmount);
    firstBurstCount_ = items.Whole(15, "first burst count", ShotItems::kParticleCount);
    secondBurstCount_ = items.Whole(17, "second burst count", ShotItems::kParticleCount);
    if (!items.Usable()) {
        return false;
    }
    debris_ = CPTokenizer::Split(items.Text(1), ",", true);
    spareName_ = items.Text(2);
    frameCount_ = columns * rows;
    ReadLight(colour);
    currentFrame_ = 0;
    firstBurst_ = items.Text(14);
    secondBurst_ = items.Text(16);
    thirdBurst_ = items.Text(18);
    columns_ = columns;
    rows_ = rows;
    SetKind(KindGroup);

    const CPRefPtr<CPMaterial> material = Material(kSpriteLayer, "light_nofog.fx", items.Text(0));
    for (int32_t i = 0; i < spriteCount_; ++i) {
        const CPRefPtr<CPSprite> sprite(new CPSprite(size_ - static_cast<float>(i) * sizeStep));
        AddSpriteObject(sprite, material, static_cast<float>(i) * depthStep);
        sprite->SetAngle(UnitRand() * 2.0f * plat::gfxx::D3DX_PI);
        const D3DXVECTOR4 first = GetFrameRect(0);
        sprite->SetTextureRect(first.x, first.y, first.z, first.w);
        sprites_.push_back(sprite);
    }
    glow_ = new CPSprite(kGlowScale * (size_ - static_cast<float>(spriteCount_) * sizeStep));
    AddSpriteObject(glow_, Material(kGlowLayer, "particle_light.fx", "glow_shot.tga"), kGlowDepth);
    UpdateTransform();
    return CPShot::Init(params);
}

void CPExplosion::ReadLight(const D3DXVECTOR3& colour) {
    colour_ = {colour.x, colour.y, colour.z, 1.0f};
    light_ = {};
    light_.Type = plat::gfx::D3DLIGHT_POINT;
    light_.Diffuse = colour_;
    light_.Specular = {colour_.r, colour_.g, colour_.b, 0.0f};
    light_.Range = kLightRangeScale * size_;
    light_.Attenuation1 = 1.0f / (kLightRangeScale * size_);
}


// The sprites stand along the explosion's local +Z axis.
CPRefPtr<CPGameObject> CPExplosion::AddSpriteObject(const CPRefPtr<CPSprite>& sprite,
                                                    const CPRefPtr<CPMaterial>& material, float depth) {
    CPRefPtr<CPGameObject> object(new CPGameObject(KindSprite, "explosion"));
    sprite->SetLinkedObject(object.Get());
    object->SetRenderable(sprite);
    sprite->SetLinkedRef(material);
    object->SetPosition(D3DXVECTOR3(0.0f, 0.0f, depth));
    AddChild(object);
    return object;
}

D3DXVECTOR4 CPExplosion::GetFrameRect(int32_t frame) const { return FlipBookFrame(columns_, rows_, frame); }

CPGameObject* CPExplosion::GlowObject() const {
    for (const CPRefPtr<CPGameObject>& child : GetChildren()) {
        if (child->GetRenderable().Get() == glow_.Get()) {
            return child.Get();
        }
    }
    return nullptr;
}

CPRefPtr<CPShot> CPExplosion::Clone() {
    CPRefPtr<CPExplosion> clone(new CPExplosion(GetWeaponName(), variant_));
    CopyExplosionFields(*clone);
    return clone;
}

void CPExplosion::CopyExplosionFields(CPExplosion& clone) {
    CopyShotFields(clone);
    clone.CopyFrom(CPRefPtr<CPGameObject>(this));
    clone.spareName_ = spareName_;
    clone.debris_ = debris_;
    clone.debrisSpeed_ = debrisSpeed_;
    clone.pushFactor_ = pushFactor_;
    clone.damageFactor_ = damageFactor_;
    clone.frameCount_ = frameCount_;
    clone.frameRate_ = frameRate_;
    clone.spriteCount_ = spriteCount_;
    clone.light_ = light_;
    clone.colour_ = colour_;
    clone.size_ = size_;
    clone.thirdBurst_ = thirdBurst_;
    clone.secondBurst_ = secondBurst_;
    clone.secondBurstCount_ = secondBurstCount_;
    clone.firstBurst_ = firstBurst_;
    clone.firstBurstCount_ = firstBurstCount_;
    clone.variant_ = variant_;
    clone.currentFrame_ = 0;
    // The copied children stand where the prototype's do.
    const std::vector<CPRefPtr<CPGameObject>>& mine = GetChildren();
    const std::vector<CPRefPtr<CPGameObject>>& theirs = clone.GetChildren();
    std::unordered_map<const CPRenderable*, size_t> stackPlace;
    for (size_t i = 0; i < sprites_.size(); ++i) {
        stackPlace.emplace(sprites_[i].Get(), i);
    }
    clone.sprites_.assign(sprites_.size(), nullptr);
    for (size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
        const CPRenderable* const part = mine[i]->GetRenderable().Get();
        const auto sprite = stackPlace.find(part);
        if (sprite != stackPlace.end()) {
            clone.sprites_[sprite->second] = CopySprite(*sprites_[sprite->second], *theirs[i]);
        } else if (part == glow_.Get()) {
            clone.glow_ = CopySprite(*glow_, *theirs[i]);
        }
    }
    clone.columns_ = columns_;
    clone.rows_ = rows_;
}

void CPExplosion::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                         CPRefPtr<CPGameObject> owner) {
    SetPosition(position);
    FaceCamera();
    UpdateTransform();
    currentFrame_ = 0;
    elapsed_ = 0.0f;
    light_.Position = {position.x - 0.5f * direction.x, position.y - 0.5f * direction.y,
                       position.z - 0.5f * direction.z};
    light_.Diffuse = colour_;
    if (CPGameObject* const glow = GlowObject()) {
        glow->SetVisible(true);
    }
    SpawnFirstBurst();
    SpawnSecondBurst();
    FireDebris(position);
    PushAndDamage(position);
    SpawnThirdBurst();
    CPShot::Launch(position, direction, damageOverride, std::move(owner));
}

// Turns the local +Z axis towards the eye, so the stacked sprites lie one
// behind the other along the line of sight; without a camera the turn stays.
void CPExplosion::FaceCamera() {
    D3DXVECTOR3 eye;
    ShotWorld* const world = World();
    if (world == nullptr || !world->GetCameraEye(eye)) {
        return;
    }
    SetRotation(ZAxisOnto(eye - GetPosition()));
}

void CPExplosion::SpawnFirstBurst() const {
    for (int32_t i = 0; i < firstBurstCount_; ++i) {
        ParticleSpawnRecord record = Burst(firstBurst_);
        record.position = GetPosition() + Turned(D3DXVECTOR3(0.0f, 0.0f, 0.9f * size_), RandomTurn());
        record.velocity.x = 0.4f * UnitRand() - 0.2f;
        record.velocity.y = 0.4f * UnitRand() - 0.2f;
        record.velocity.z = 0.5f + 2.5f * UnitRand();
        record.size = 0.7f;
        record.growth = 5.4f + 1.8f * UnitRand();
        record.life = 0.5f + 0.4f * UnitRand();
        if (!SpawnParticle(record)) {
            break;
        }
    }
}

void CPExplosion::SpawnSecondBurst() const {
    for (int32_t i = 0; i < secondBurstCount_; ++i) {
        ParticleSpawnRecord record = Burst(secondBurst_);
        record.position.x = GetPosition().x + size_ * (0.5f * UnitRand() - 0.25f);
        record.position.y = GetPosition().y + size_ * (0.5f * UnitRand() - 0.25f);
        record.position.z = GetPosition().z + size_ * (0.5f * UnitRand() - 0.25f);
        record.velocity.x = 0.8f * UnitRand() - 0.4f;
        record.velocity.y = 0.8f * UnitRand() - 0.4f;
        record.velocity.z = 4.5f + 0.5f * UnitRand();
        record.acceleration = D3DXVECTOR3(0.0f, 0.0f, -2.0f);
        record.size = 2.7f;
        record.growth = 0.4f + 1.8f * UnitRand();
        record.life = 2.2f + 2.0f * UnitRand();
        if (!SpawnParticle(record)) {
            break;
        }
    }
}

// A single lasting particle; a spot reads its velocity as a turn about Z.
void CPExplosion::SpawnThirdBurst() const {
    ParticleSpawnRecord record = Burst(thirdBurst_);
    record.position = GetPosition();
    record.velocity.z = UnitRand() * 2.0f * plat::gfxx::D3DX_PI;
    record.size = 2.0f * size_;
    record.growth = 0.4f + 1.8f * UnitRand();
    record.life = kThirdBurstLife;
    record.fade = true;
    SpawnParticle(record);
}

void CPExplosion::FireDebris(const D3DXVECTOR3& position) const {
    const D3DXVECTOR3 raised(position.x, position.y, position.z + 0.5f);
    for (const std::string& weapon : debris_) {
        const D3DXMATRIX turn = RandomTurn();
        const D3DXVECTOR3 direction = Turned(D3DXVECTOR3(0.0f, 0.0f, debrisSpeed_ * (0.8f + 0.4f * UnitRand())), turn);
        FireWeapon(weapon, raised, direction, -1.0f);
    }
}

// The owner is not spared; the player's vehicle only catches fire.
void CPExplosion::PushAndDamage(const D3DXVECTOR3& centre) const {
    ShotWorld* const world = World();
    if (world == nullptr) {
        return;
    }
    std::vector<CPRefPtr<CPGameObject>> objects;
    world->QueryObjectsNear(centre, kReachScale * size_, objects);
    const CPGameObject* const player = world->GetPlayerVehicle();
    for (const CPRefPtr<CPGameObject>& object : objects) {
        if (variant_ == 0) {
            object->StartFlame();
        }
        const CPRefPtr<CPPhysicData>& data = object->GetPhysicData();
        if (object.Get() == player || !data || data->GetRigidBody() == nullptr) {
            continue;
        }
        PushObject(*object, centre);
    }
}

// Reach left k = 1.5 size - distance, not clamped: an object whose centre
// lies beyond the reach but whose bounds meet it is pulled inwards. Push
// and damage grow with k but stay within what one blast may give.
void CPExplosion::PushObject(CPGameObject& object, const D3DXVECTOR3& centre) const {
    const D3DXVECTOR3 offset = object.GetPosition() - centre;
    const float distance = plat::gfxx::D3DXVec3Length(&offset);
    const D3DXVECTOR3 away = distance > kTinyDistance ? offset / distance : D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    const float reachLeft = kReachScale * size_ - distance;
    plat::physics::RigidBody& body = *object.GetPhysicData()->GetRigidBody();
    body.ApplyImpulse(ToKit(BoundedPush(away * (pushFactor_ * reachLeft), body.GetMass())), PushPoint(body));

    D3DXVECTOR3 flat(away.x, away.y, 0.0f);
    plat::gfxx::D3DXVec3Normalize(&flat, &flat);
    const float damage = std::clamp(reachLeft * damageFactor_, 0.0f, kMostDamage);
    object.SendDamage(object.GetPosition(), -flat, damage, 0, variant_ != 0);
}

bool CPExplosion::Update() {
    if (currentFrame_ >= frameCount_) {
        return false;
    }
    Flash();
    FaceCamera();
    const D3DXVECTOR4 rect = GetFrameRect(currentFrame_);
    for (const CPRefPtr<CPSprite>& sprite : sprites_) {
        sprite->SetTextureRect(rect.x, rect.y, rect.z, rect.w);
    }
    UpdateTransform();
    elapsed_ += DeltaTime;
    // Kept within the flip-book, so a long run or a negative rate cannot
    // index past it, nor cast a number beyond 32 bits.
    const float frame = elapsed_ * frameRate_;
    if (frame >= static_cast<float>(frameCount_)) {
        currentFrame_ = frameCount_;
    } else {
        currentFrame_ = frame > 0.0f ? static_cast<int32_t>(frame) : 0;
    }
    return true;
}

// The glow and the light fade out over the first 0.4 s.
void CPExplosion::Flash() {
    CPGameObject* const glow = GlowObject();
    if (elapsed_ > kFlashTime) {
        if (glow != nullptr) {
            glow->SetVisible(false);
        }
        return;
    }
    const float f = 1.0f - kFadeRate * elapsed_;
    const auto alpha = static_cast<uint32_t>(std::min(255, static_cast<int32_t>(256.0f * f)));
    glow_->SetColour((alpha << 24) | 0x00FFFFFFu);
    light_.Diffuse = {f * colour_.r, f * colour_.g, f * colour_.b, light_.Diffuse.a};
    light_.Specular = {f * colour_.r, f * colour_.g, f * colour_.b, light_.Specular.a};
    if (CPRender* const render = GetRender()) {
        render->AddFrameLight(light_);
    }
}
