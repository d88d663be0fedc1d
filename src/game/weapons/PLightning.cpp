/*
 * Builds, launches and steps a lightning band. Start gives every lightning the same items and
 * launch damage, Init reads them and builds the band quad, and Launch pins the tail at the start
 * point. Each Advance adds one step to the distance travelled and casts a ray of that step from
 * the head. At a hit it fires the impact weapon; otherwise it moves the head on and stretches the
 * band from tail to head.
 */
#include "game/weapons/PLightning.h"

#include <array>

#include "core/FrameValues.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "game/weapons/ShotParts.h"
#include "game/weapons/ShotWorld.h"
#include "scene/RayQuery.h"

using plat::gfxx::D3DXVECTOR2;
using plat::gfxx::D3DXVECTOR3;

namespace {

// Every lightning looks the same: the script names only its weapon.
const std::vector<std::string> kStartParameters = {
    "enemy", "10", "1.5", "1.5", "razlom.dds", "light_nofog.fx", "103", "sparks", "morvath.wav,3d",
};
constexpr size_t kItems = 9;
const std::array<D3DXVECTOR2, 4> kBandUv = {{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}};

}  // namespace

CPRefPtr<CPLightning> CPLightning::Start(const std::string& weaponName, const D3DXVECTOR3& start,
                                         const D3DXVECTOR3& direction) {
    CPRefPtr<CPLightning> lightning(new CPLightning(weaponName));
    lightning->Init(kStartParameters);
    lightning->Launch(start, direction, kStartDamage, nullptr);
    return lightning;
}

bool CPLightning::Init(const std::vector<std::string>& params) {
    // Items 0 and 2 are not read here; all of them are still handed on to CPShot::Init.
    if (params.size() < kItems) {
        return false;
    }
    ShotItems items(GetWeaponName(), params);
    speed_ = items.Number(1, "speed", kAnyDistance);
    halfWidth_ = items.Number(3, "half width", kAnyDistance);
    texture_ = items.Text(4);
    effect_ = items.Text(5);
    layer_ = items.Whole(6, "render layer", kAnyLayer);
    impactWeapon_ = items.Text(7);
    if (!items.Usable()) {
        return false;
    }
    // The band exists only when every item read usably; Launch and Grow skip it otherwise.
    band_ = NewShotQuad(*this, ShotMaterial(layer_, effect_, texture_), kBandUv);
    return CPShot::Init(params);
}

void CPLightning::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                         CPRefPtr<CPGameObject> owner) {
    travelled_ = 0.0f;
    damaged_ = false;
    CPShot::Launch(position, direction, damageOverride, std::move(owner));
    tail_ = position;
    if (band_) {
        std::vector<CPVertex> corners = band_->GetLocalVertices();
        corners[1].u0 = 1.0f;
        corners[2].u0 = 1.0f;
        SetBandCorners(*this, *band_, std::move(corners));
    }
}

bool CPLightning::Update() {
    CPRefPtr<CPGameObject> struck;
    // The struck object is thrown away here; a caller that needs it calls Advance itself.
    return Advance(struck) > 0;
}

// The direction is used as given: a longer one moves the head farther than
// the step counted towards the reach.
int32_t CPLightning::Advance(CPRefPtr<CPGameObject>& struck) {
    const float step = DeltaTime * speed_;
    travelled_ += step;
    // The step is counted before the test, so the step that crosses the reach is spent without
    // moving: at speed 10 and 0.1 s per pass, the 21st step brings the total to about 21, which is
    // over 20.
    if (travelled_ > kReach) {
        return kSpent;
    }
    // The ray covers only this step and starts at the head, which has not moved yet.
    RayQuery query;
    query.origin = launchPosition_;
    query.direction = launchDirection_;
    query.length = step;
    ShotWorld* const world = World();
    if (world != nullptr && world->RayHitsObject(query)) {
        Strike(query, struck);
        return kStruck;
    }
    Grow(step);
    return kMovedOn;
}

// The impact starts at the head, which this step has not moved.
void CPLightning::Strike(const RayQuery& query, CPRefPtr<CPGameObject>& struck) {
    const D3DXVECTOR3 normal(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c);
    FireWeapon(impactWeapon_, launchPosition_, normal, -1.0f);
    // The scripted object wins over the hit object when both are set; struck keeps the target only
    // if it has a script.
    const CPRefPtr<CPGameObject>& target = query.scriptedObject ? query.scriptedObject : query.hitObject;
    struck = target && target->GetScript() ? target : nullptr;
    // Damage is sent once per flight, and never for a negative damage.
    if (target && !damaged_ && damageOverride_ >= 0.0f) {
        damaged_ = true;
        const D3DXVECTOR3 point = query.origin + query.direction * query.length;
        // The damage direction is the plane normal flattened onto x and y, so a floor whose normal
        // points straight up gives a zero direction.
        target->SendDamage(point, UnitOrZero(D3DXVECTOR3(normal.x, normal.y, 0.0f)), damageOverride_, 0, false);
    }
}

void CPLightning::Grow(float step) {
    launchPosition_ += launchDirection_ * step;
    if (!band_) {
        return;
    }
    // side has length halfWidth, so the band is twice halfWidth wide along its whole length from
    // tail to head.
    const D3DXVECTOR3 side = AcrossToEye(launchPosition_ - tail_, tail_, launchDirection_) * halfWidth_;
    SetBandCorners(*this, *band_, BandCorners(*band_, tail_, launchPosition_, side));
}
