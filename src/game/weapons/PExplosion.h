#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"
#include "platform/gfx/GfxTypes.h"
#include "scene/PSprite.h"

// A blast standing where it was fired: a stack of camera-facing sprites
// running through a flip-book, a glow and a point light that flash for 0.4
// s, three particle bursts, debris weapons fired outwards, and a push and
// damage for every object in reach, falling off with distance. Variant 0
// ("s_explosion") sets objects on fire and tells their scripts of the
// damage; variant 1 ("s_explosion1") does neither.
class CPExplosion : public CPShot {
public:
    static constexpr float kFlashTime = 0.4f;

    CPExplosion(const std::string& weaponName, uint8_t variant) : CPShot(weaponName), variant_(variant) {}

    CPRefPtr<CPShot> Clone() override;
    // One flip-book frame; false once the flip-book has run through.
    bool Update() override;
    // The twenty items of the table; false for a number out of its range: a
    // flip-book without columns or rows, a frame rate that cannot run it
    // through within a day, a negative sprite count, a size too small to
    // reach anything among them.
    bool Init(const std::vector<std::string>& params) override;
    std::vector<std::string> GetFollowUps() const override { return debris_; }
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;
    // Fills a new explosion from this prototype: fields, object tree, and
    // sprites of its own.
    void CopyExplosionFields(CPExplosion& clone);

    uint8_t GetVariant() const { return variant_; }
    int32_t GetFrameCount() const { return frameCount_; }
    int32_t GetCurrentFrame() const { return currentFrame_; }
    float GetSize() const { return size_; }
    const std::vector<std::string>& GetDebrisWeapons() const { return debris_; }
    const std::vector<CPRefPtr<CPSprite>>& GetSprites() const { return sprites_; }
    const CPRefPtr<CPSprite>& GetGlowSprite() const { return glow_; }
    const plat::gfx::D3DLIGHT9& GetLight() const { return light_; }
    // Left, top, right, bottom of a flip-book frame.
    plat::gfxx::D3DXVECTOR4 GetFrameRect(int32_t frame) const;

private:
    void ReadLight(const plat::gfxx::D3DXVECTOR3& colour);
    CPRefPtr<CPGameObject> AddSpriteObject(const CPRefPtr<CPSprite>& sprite, const CPRefPtr<CPMaterial>& material,
                                           float depth);
    CPGameObject* GlowObject() const;
    void FaceCamera();
    void Flash();
    void SpawnFirstBurst() const;
    void SpawnSecondBurst() const;
    void SpawnThirdBurst() const;
    void FireDebris(const plat::gfxx::D3DXVECTOR3& position) const;
    void PushAndDamage(const plat::gfxx::D3DXVECTOR3& centre) const;
    void PushObject(CPGameObject& object, const plat::gfxx::D3DXVECTOR3& centre) const;

    std::vector<std::string> debris_;
    float debrisSpeed_ = 0.0f;
    float pushFactor_ = 0.0f;
    float damageFactor_ = 0.0f;
    plat::gfx::D3DCOLORVALUE colour_{0.0f, 0.0f, 0.0f, 1.0f};
    plat::gfx::D3DLIGHT9 light_{};
    int32_t frameCount_ = 0;
    float frameRate_ = 0.0f;
    int32_t currentFrame_ = 0;
    float elapsed_ = 0.0f;
    int32_t spriteCount_ = 0;
    std::string spareName_;
    std::vector<CPRefPtr<CPSprite>> sprites_;
    CPRefPtr<CPSprite> glow_;
    int32_t columns_ = 1;
    int32_t rows_ = 1;
    float size_ = 0.0f;
    std::string thirdBurst_;
    std::string secondBurst_;
    int32_t secondBurstCount_ = 0;
    std::string firstBurst_;
    int32_t firstBurstCount_ = 0;
    uint8_t variant_;
};
