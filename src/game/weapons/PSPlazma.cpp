/*
 * Runs a straight plasma bolt: Init reads fourteen items and builds the camera-facing square and a
 * point light child. Launch zeroes the flown distance, and Update moves launchPosition_ one
 * frame's step at a time, placing the light and square again, until a ray hit or the range ends
 * it. Both endings fire the hit weapon with the shot's damage override.
 */
#include "game/weapons/PSPlazma.h"

#include <array>

#include "core/FrameValues.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "game/weapons/ShotParts.h"
#include "platform/physics/RigidBody.h"
#include "scene/PLight.h"
#include "scene/PPhysicData.h"
#include "scene/PhysicsConversions.h"

using plat::gfxx::D3DXVECTOR2;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Items 0 to 12 are the parameters and item 13 is the launch sound.
constexpr size_t kItems = 14;
constexpr const char* kLightName = "light";
const std::array<D3DXVECTOR2, 4> kSquareUv = {{{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}}};
const D3DXVECTOR3 kUp(0.0f, 0.0f, 1.0f);

}  // namespace

bool CPSPlazma::Init(const std::vector<std::string>& params) {
    if (params.size() < kItems) {
        return false;
    }
    ShotItems items(GetWeaponName(), params);
    side_ = items.IsPlayerSide(0) ? 1 : 0;
    speed_ = items.Number(1, "speed", kAnyDistance);
    damage_ = items.Number(2, "damage", kAnyAmount);
    halfSize_ = items.Number(3, "half size", kAnyDistance);
    texture_ = items.Text(4);
    effect_ = items.Text(5);
    layer_ = items.Whole(6, "render layer", kAnyLayer);
    hitWeapon_ = items.Text(12);
    MakeLight(items);
    if (!items.Usable()) {
        return false;
    }
    SetKind(KindMesh);
    square_ = NewShotQuad(*this, ShotMaterial(layer_, effect_, texture_), kSquareUv);
    return CPShot::Init(params);
}

void CPSPlazma::MakeLight(ShotItems& items) {
    // The light colour comes from items 7 to 9 with alpha 0, and serves as diffuse, specular and
    // ambient alike.
    const plat::gfx::D3DCOLORVALUE colour{items.Number(7, "light red", kAnyAmount),
                                          items.Number(8, "light green", kAnyAmount),
                                          items.Number(9, "light blue", kAnyAmount), 0.0f};
    plat::gfx::D3DLIGHT9 record{};
    record.Type = plat::gfx::D3DLIGHT_POINT;
    record.Diffuse = colour;
    record.Specular = colour;
    record.Ambient = colour;
    // Only the linear attenuation term is set; the rest of the record stays zero from its value
    // initialisation.
    record.Range = items.Number(10, "light range", kAnyDistance);
    record.Attenuation1 = items.Number(11, "light attenuation", kAnyAmount);
    // The light sits on a child object named "light" that owns it, so it can be placed apart from
    // the bolt.
    lightObject_ = new CPGameObject(KindLight, kLightName);
    CPRefPtr<CPLight> light(new CPLight(record));
    light->SetOwner(lightObject_.Get());
    lightObject_->SetRenderable(light);
    AddChild(lightObject_);
}

CPRefPtr<CPShot> CPSPlazma::Clone() {
    CPRefPtr<CPSPlazma> clone(new CPSPlazma(GetWeaponName()));
    CopyShotFields(*clone);
    clone->CopyFrom(CPRefPtr<CPGameObject>(this));
    clone->speed_ = speed_;
    clone->damage_ = damage_;
    clone->hitWeapon_ = hitWeapon_;
    clone->side_ = side_;
    clone->halfSize_ = halfSize_;
    // The square and light are looked up on the clone after CopyFrom: its renderable as a render
    // object, and its first child as the light, or none when it has no children.
    clone->square_ = CPRefPtr<CPRenderObject>(dynamic_cast<CPRenderObject*>(clone->GetRenderable().Get()));
    clone->lightObject_ = clone->GetChildren().empty() ? nullptr : clone->GetChildren().front();
    return clone;
}

void CPSPlazma::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                       CPRefPtr<CPGameObject>) {
    // The owner is not passed on; the bolt launches with none.
    CPShot::Launch(position, direction, damageOverride, nullptr);
    flown_ = 0.0f;
}

bool CPSPlazma::Update() {
    const float step = DeltaTime * speed_;
    RayQuery query;
    query.origin = launchPosition_;
    query.direction = launchDirection_;
    query.length = step;
    // The ray covers only this frame's step for the bolt's side; a hit ends the bolt on this
    // frame.
    if (CrossSideRay(query, side_ != 0)) {
        Hit(query);
        return false;
    }
    return Fly(step);
}

// The bolt counts the steps it flew towards its range, as a tracer does.
bool CPSPlazma::Fly(float step) {
    launchPosition_ += launchDirection_ * step;
    flown_ += step;
    if (lightObject_) {
        // The bolt itself stays where it was made; its light is placed in
        // world space.
        lightObject_->SetParentMatrix(plat::gfxx::IdentityMatrix());
        lightObject_->SetPosition(launchPosition_);
        lightObject_->UpdateTransform();
    }
    LayOut();
    // The check follows the move, so a bolt stepping 0.5 per frame ends on its 301st step, when
    // the total reaches 150.5.
    if (flown_ > kRange) {
        // Running out of range fires the hit weapon at the head, facing up.
        FireWeapon(hitWeapon_, launchPosition_, kUp, damageOverride_);
        return false;
    }
    return true;
}

// Along the flight and across it towards the eye.
void CPSPlazma::LayOut() {
    if (!square_) {
        return;
    }
    const D3DXVECTOR3 along = launchDirection_ * halfSize_;
    // The square spans halfSize_ on each side of the head along the flight, 2 * halfSize_ in all,
    // and the same half size across.
    const D3DXVECTOR3 side = AcrossToEye(launchDirection_, launchPosition_, launchDirection_) * halfSize_;
    SetBandCorners(*this, *square_, BandCorners(*square_, launchPosition_ - along, launchPosition_ + along, side));
}

// As for the other shots, the damage direction points back the way the bolt
// came, level with the ground, and the hit weapon stands off the face hit.
void CPSPlazma::Hit(const RayQuery& query) {
    const D3DXVECTOR3 point = query.origin + query.direction * query.length;
    const CPRefPtr<CPGameObject>& target = query.scriptedObject ? query.scriptedObject : query.hitObject;
    if (target) {
        const CPRefPtr<CPPhysicData>& data = target->GetPhysicData();
        if (data && data->GetRigidBody() != nullptr) {
            // Any target with a rigid body is pushed along the flight by kImpulse at the hit
            // point, whatever the parameters say.
            data->GetRigidBody()->ApplyImpulse(ToKit(launchDirection_ * kImpulse), ToKit(point));
        }
        // A flight straight up or down has no ground part and gives a zero direction.
        const D3DXVECTOR3 from = UnitOrZero(D3DXVECTOR3(-launchDirection_.x, -launchDirection_.y, 0.0f));
        target->SendDamage(point, from, damage_, 0, false);
    }
    const D3DXVECTOR3 normal(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c);
    // The hit weapon goes off at the hit point, oriented by the face normal from the hit plane.
    FireWeapon(hitWeapon_, point, normal, damageOverride_);
}
