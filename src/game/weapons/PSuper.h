#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"
#include "scene/PRenderObject.h"

// The super weapon's flash over the whole screen: at launch a named sound
// of the sound bank and "say_super" to every script of the category "main";
// then a screen-sized quad turns from black to white within 0.2 s, stays
// white until 1 s and fades back to black by 2 s, when the shot ends. What
// the super weapon does to the game is up to those scripts.
class CPSuper : public CPShot {
public:
    enum Phase : int32_t { PhaseRising = 0, PhaseHolding = 1, PhaseFalling = 2, PhaseFinished = 3 };

    static constexpr int32_t kLayer = 197;
    static constexpr float kRiseRate = 1000.0f;
    static constexpr float kFallRate = 255.0f;
    static constexpr float kRiseTime = 0.2f;
    static constexpr float kHoldUntil = 1.0f;
    static constexpr float kFallUntil = 2.0f;

    explicit CPSuper(const std::string& weaponName) : CPShot(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    // One step of the flash; false in the step that ends it.
    bool Update() override;
    // The sound-bank name, then the launch sound; one item is both.
    bool Init(const std::vector<std::string>& params) override;
    void Launch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                float damageOverride, CPRefPtr<CPGameObject> owner) override;

    Phase GetPhase() const { return phase_; }
    float GetBrightness() const { return brightness_; }
    float GetElapsed() const { return elapsed_; }
    const std::string& GetSoundName() const { return soundName_; }
    const CPRefPtr<CPRenderObject>& GetQuad() const { return quad_; }

private:
    void BuildQuad();
    void Step(float dt);
    void ShowBrightness();

    float elapsed_ = 0.0f;
    Phase phase_ = PhaseRising;
    float brightness_ = 0.0f;
    std::string soundName_;
    CPRefPtr<CPRenderObject> quad_;
};
