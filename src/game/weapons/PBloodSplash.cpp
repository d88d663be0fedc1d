/*
 * Throws trails of spots from a shot's launch point. Init reads the spot name, a second name, the
 * ray count, the size range and the spread, and Clone copies them onto a fresh shot. Launch
 * normalizes the direction and throws one ray per count. ThrowRay gives each ray its life, base
 * size and turn about Z, and SpawnTrail walks the ray placing shrinking spots. One spot counter
 * runs through all rays, so a launch stops at kMostParticlesPerShot spots or at the first spot
 * that cannot be spawned.
 */
#include "game/weapons/PBloodSplash.h"

#include "core/Budgets.h"
#include "game/weapons/ShotGeometry.h"
#include "game/weapons/ShotItems.h"
#include "platform/Random.h"
#include "scene/ParticleSpawnRecord.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

const D3DXVECTOR3 kGravity(0.0f, 0.0f, -9.0f);
constexpr float kShortestLife = 20.0f;
constexpr float kLifeRange = 5.0f;
constexpr float kLongestTrail = 5.0f;
// A trail steps by draws up to the largest size: below this it would take
// millions of spots to end, or never end once the steps fall below the
// trail clock's precision.
constexpr double kSmallestStep = 0.01;

}  // namespace

bool CPBloodSplash::Init(const std::vector<std::string>& params) {
    ShotItems items(GetWeaponName(), params);
    spot_ = items.Text(0);
    secondName_ = items.Text(1);
    rays_ = items.Whole(2, "ray count", ShotItems::kParticleCount);
    smallest_ = items.Number(3, "smallest size", kAnyDistance);
    // The lower bound on the largest size applies only when there are rays to throw.
    largest_ = items.Number(4, "largest size", rays_ > 0 ? NumberRange{kSmallestStep, kFarthest} : kAnyDistance);
    spread_ = items.Number(5, "spread", kAnyAmount);
    return items.Usable();
}

CPRefPtr<CPShot> CPBloodSplash::Clone() {
    CPRefPtr<CPBloodSplash> clone(new CPBloodSplash(GetWeaponName()));
    CopyShotFields(*clone);
    clone->spot_ = spot_;
    clone->secondName_ = secondName_;
    clone->rays_ = rays_;
    clone->smallest_ = smallest_;
    clone->largest_ = largest_;
    clone->spread_ = spread_;
    return clone;
}

void CPBloodSplash::Launch(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float damageOverride,
                           CPRefPtr<CPGameObject> owner) {
    CPShot::Launch(position, direction, damageOverride, std::move(owner));
    D3DXVECTOR3 n;
    plat::gfxx::D3DXVec3Normalize(&n, &direction);
    // However the trails come out, a launch spawns no more spots than any
    // other burst.
    int32_t spots = 0;
    for (int32_t i = 0; i < rays_ && spots < kMostParticlesPerShot; ++i) {
        if (!ThrowRay(n, spots)) {
            break;
        }
    }
}

bool CPBloodSplash::ThrowRay(const D3DXVECTOR3& direction, int32_t& spots) const {
    ParticleSpawnRecord record;
    record.name = spot_;
    record.position = launchPosition_;
    record.acceleration = kGravity;
    record.fade = true;
    record.life = kShortestLife + UnitRand() * kLifeRange;
    const float baseSize = smallest_ + UnitRand() * (largest_ - smallest_);
    // Spread is in degrees and centred on the direction: spread 60 turns each ray by -30 to 30
    // degrees.
    const float turn = UnitRand() * spread_ - spread_ / 2.0f;
    return SpawnTrail(record, TurnedAboutZ(direction, plat::gfxx::D3DXToRadian(turn)), baseSize, spots);
}

// Spots along the ray, shrinking towards its end.
bool CPBloodSplash::SpawnTrail(ParticleSpawnRecord& record, const D3DXVECTOR3& direction, float baseSize,
                               int32_t& spots) const {
    const float trail = UnitRand() * kLongestTrail;
    // A trail of zero length places nothing and still counts as success, so the next ray is
    // thrown.
    if (!(trail > 0.0f)) {
        return true;
    }
    for (float t = 0.0f; t < trail && spots < kMostParticlesPerShot; ++spots) {
        // Each step is a random fraction of the largest size, and the spot is placed after the
        // move, so none sits on the launch point.
        const float step = UnitRand() * largest_;
        record.position = record.position + direction * step;
        record.velocity.x = static_cast<float>(plat::Rand() % 4);
        record.velocity.y = 0.0f;
        record.velocity.z = UnitRand() * 2.0f * plat::gfxx::D3DX_PI;
        // Size falls linearly to zero at the trail's end: trail 4 and t 1 give three quarters of
        // the base size.
        record.size = (trail - t) * baseSize / trail;
        if (!SpawnParticle(record)) {
            return false;
        }
        t += step;
    }
    return true;
}
