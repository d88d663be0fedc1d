/*
 * Flies a ballistic shell: Launch splits the speed by the elevation held in direction.z, and
 * Update advances the flight time, tests the segment between consecutive arc points, then either
 * hands a hit to the base, lays trail puffs along the arc, or explodes where the arc reaches the
 * ground.
 */
#include "game/weapons/PRocket.h"

#include <algorithm>
#include <cmath>

#include "core/FrameValues.h"
#include "game/weapons/ShotGeometry.h"

using plat::gfxx::D3DXVECTOR3;

CPRefPtr<CPShot> CPRocket::Clone() {
    CPRefPtr<CPRocket> clone(new CPRocket(GetWeaponName()));
    CopyRocketFields(*clone);
    return clone;
}

// A direction without a horizontal part flies straight up and down.
void CPRocket::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                      CPRefPtr<CPGameObject> owner) {
    StartFlight(damageOverride);
    const float elevation = direction.z;
    // For example, speed 20 at elevation 0.5236 (30 degrees) gives a vertical speed of 10 and a
    // horizontal speed of about 17.32.
    verticalSpeed_ = speed_ * std::sin(elevation);
    horizontalSpeed_ = speed_ * std::cos(elevation);
    D3DXVECTOR3 heading(direction.x, direction.y, 0.0f);
    plat::gfxx::D3DXVec3Normalize(&heading, &heading);
    CPShot::Launch(position, heading, damageOverride, std::move(owner));
}

// Measured from height 0: the launch height is not used.
D3DXVECTOR3 CPRocket::PointAt(float t) const {
    const float along = t * horizontalSpeed_;
    return {launchPosition_.x + along * launchDirection_.x, launchPosition_.y + along * launchDirection_.y,
            t * verticalSpeed_ - kHalfGravity * t * t};
}

bool CPRocket::Update() {
    const D3DXVECTOR3 from = PointAt(flightTime_);
    flightTime_ += 2.0f * DeltaTime;
    D3DXVECTOR3 to = PointAt(flightTime_);
    // The unclamped height decides the burst while the placed point stays at or above 0; with
    // vertical speed 10 the arc lands after 10 / 4.9, about 2.04 of flight time.
    const float height = to.z;
    to.z = std::max(to.z, 0.0f);

    const D3DXVECTOR3 step = to - from;
    RayQuery query;
    query.origin = from;
    plat::gfxx::D3DXVec3Normalize(&query.direction, &step);
    // reach_ extends the tested segment beyond the step itself.
    query.length = plat::gfxx::D3DXVec3Length(&step) + reach_;
    if (CrossRay(query)) {
        HandleHit(query, launchDirection_);
        return false;
    }
    SetRotation(DownAxisOnto(step));
    SpawnTrail([this](float t) { return PointAt(t); });
    SetPosition(to);
    UpdateTransform();
    if (height <= 0.0f) {
        Explode(to, launchDirection_);
        return false;
    }
    return true;
}
