#pragma once

#include <cstdint>

#include "platform/gfxx/Math.h"

// What a game object asks of the controller that drives an enemy through it.
class CPEnemyController {
public:
    virtual ~CPEnemyController() = default;

    virtual void OnDamage(const plat::gfxx::D3DXVECTOR3& source, const plat::gfxx::D3DXVECTOR3& direction,
                          float amount, int32_t weaponKind, bool silent) = 0;
    virtual void OnAnimationEnd() = 0;
    virtual void Update() = 0;

    // Whether the enemy's body bursts when it dies.
    uint8_t GetGibFlag() const { return gib_; }
    void SetGibFlag(uint8_t gib) { gib_ = gib; }

private:
    uint8_t gib_ = 0;
};
