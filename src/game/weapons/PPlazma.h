#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"
#include "scene/PSprite.h"

// A plasma charge: a cloud of flip-book sprites hanging from the object
// that fired it, drawing together and fading in while the charge time
// runs, then firing its shot weapon from where the carrier has taken it,
// in the carrier's present direction.
class CPPlazma : public CPShot {
public:
    explicit CPPlazma(const std::string& weaponName) : CPShot(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    // False without a carrier, and once charged (the shot weapon fired).
    bool Update() override;
    // Charge time, cloud radius, sprite count, layer offset, effect,
    // texture, sprite size, columns, rows, frame time, shot weapon, then the
    // launch sound. False when items are missing, for a charge or frame time
    // that is not above 0, a flip-book without columns or rows, or a sprite
    // count out of range.
    bool Init(const std::vector<std::string>& params) override;
    std::vector<std::string> GetFollowUps() const override { return {shotWeapon_}; }
    // The owner carries the charge; the position and direction count in its
    // frame.
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    void Drop() override { carrier_ = nullptr; }

    float GetElapsed() const { return elapsed_; }
    const std::vector<CPRefPtr<CPSprite>>& GetSprites() const { return sprites_; }
    const CPRefPtr<CPGameObject>& GetCarrier() const { return carrier_; }

private:
    void Scatter();
    int32_t CurrentFrame() const;
    void Contract(int32_t frame);
    void FollowCarrier();
    void FireCharged();

    std::string shotWeapon_;
    float elapsed_ = 0.0f;
    float chargeTime_ = 0.0f;
    float cloudRadius_ = 0.0f;
    int32_t spriteCount_ = 0;
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    float frameTime_ = 0.0f;
    int32_t frameCount_ = 0;
    std::vector<CPRefPtr<CPSprite>> sprites_;
    CPRefPtr<CPGameObject> carrier_;
};
