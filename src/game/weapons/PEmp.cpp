/*
 * An area pulse shot. Init reads the model, damage factor, radius, duration and colour, and
 * ReadLight turns the colour into a point light. Launch resets the timer, widens the light to 30
 * times the radius, damages every object the world finds within the radius once, places the light
 * and plays the burst animation once. Each Update then adds the light to the frame until the
 * duration has passed.
 */
#include "game/weapons/PEmp.h"

#include <algorithm>

#include "Render/PRender.h"
#include "core/FrameValues.h"
#include "game/weapons/ShotItems.h"
#include "game/weapons/ShotWorld.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr const char* kBurstAnimation = "exp";
constexpr float kBurstSpeed = 1.5f;
constexpr float kLinearAttenuation = 0.5f;

}  // namespace

CPEmp::CPEmp(const std::string& weaponName) : CPShot(weaponName) { SetStatic(0); }

bool CPEmp::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    TakeModel(items.Text(0) + ".rdf");
    // The model's copy brought its static flag back; the pulse animates.
    SetStatic(0);
    damageFactor_ = items.Number(1, "damage factor", kAnyAmount);
    radius_ = items.Number(3, "radius", kAnyDistance);
    duration_ = items.Number(4, "duration", kAnyTime);
    // Read after the radius because ReadLight sizes the range from radius_.
    ReadLight(items.Triple(2, "light colour", kAnyAmount));
    return items.Usable() && CPShot::Init(params);
}

void CPEmp::ReadLight(const D3DXVECTOR3& colour) {
    // A colour item of 0.05 becomes 1.0 after the ×20 scale; alpha is fixed at 1.
    const plat::gfx::D3DCOLORVALUE shine{kColourScale * colour.x, kColourScale * colour.y, kColourScale * colour.z,
                                         1.0f};
    light_ = {};
    light_.Type = plat::gfx::D3DLIGHT_POINT;
    light_.Diffuse = shine;
    light_.Specular = shine;
    // With radius 10 the range is 30 here, and Launch widens it to 300.
    light_.Range = kInitRangeScale * radius_;
    light_.Attenuation1 = kLinearAttenuation;
}

CPRefPtr<CPShot> CPEmp::Clone() {
    CPRefPtr<CPEmp> clone(new CPEmp(GetWeaponName()));
    CopyShotFields(*clone);
    clone->CopyFrom(CPRefPtr<CPGameObject>(this));
    clone->damageFactor_ = damageFactor_;
    clone->light_ = light_;
    clone->duration_ = duration_;
    clone->radius_ = radius_;
    return clone;
}

void CPEmp::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                   CPRefPtr<CPGameObject>) {
    // Restarting the timer lets a reused object run its full duration.
    timer_ = 0.0f;
    light_.Range = kLaunchRangeScale * radius_;
    CPShot::Launch(position, direction, damageOverride, nullptr);
    // After the turn the launch gave it, so the model shows both.
    SetPosition(position);
    UpdateTransform();
    DamageNear(position);
    // The light sits half the direction vector ahead. Direction is not normalised here, so a
    // longer vector moves the light further.
    const D3DXVECTOR3 shine = position + direction * 0.5f;
    light_.Position = {shine.x, shine.y, shine.z};
    AnimationRequest burst;
    burst.name = kBurstAnimation;
    burst.speed = kBurstSpeed;
    burst.loopCount = 1;
    SetAnimation(burst, true);
}

// The nearer, the more; an object beyond the radius that the query still
// returns takes 0. Its direction points back at the pulse across the
// ground, none for an object at the centre or straight above it.
void CPEmp::DamageNear(const D3DXVECTOR3& centre) const {
    ShotWorld* const world = World();
    if (world == nullptr) {
        return;
    }
    std::vector<CPRefPtr<CPGameObject>> objects;
    world->QueryObjectsNear(centre, radius_, objects);
    for (const CPRefPtr<CPGameObject>& object : objects) {
        const D3DXVECTOR3 offset = object->GetPosition() - centre;
        const float distance = plat::gfxx::D3DXVec3Length(&offset);
        D3DXVECTOR3 across(offset.x, offset.y, 0.0f);
        plat::gfxx::D3DXVec3Normalize(&across, &across);
        // Distance is measured in 3D, though the push direction is flat. With radius 10 and factor
        // 2, an object at 4 takes (10 − 4) × 2 = 12.
        const float amount = std::max(0.0f, (radius_ - distance) * damageFactor_);
        object->SendDamage(object->GetPosition(), -across, amount, 0, false);
    }
}

bool CPEmp::Update() {
    if (CPRender* const render = GetRender()) {
        render->AddFrameLight(light_);
    }
    timer_ += DeltaTime;
    // Uses <=: with duration 1 and steps of 0.5, the passes at 0.5 and 1.0 return true and the
    // pass at 1.5 returns false. The light is still added on that last pass.
    return timer_ <= duration_;
}
