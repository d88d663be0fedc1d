#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/weapons/PShot.h"

// A model placed by the shot and left where it is: it never finishes on
// its own, so it is drawn every pass until the level stops.
class CPSimpleShot : public CPShot {
public:
    explicit CPSimpleShot(const std::string& weaponName) : CPShot(weaponName) {}

    CPRefPtr<CPShot> Clone() override;
    bool Update() override { return true; }
    // Model, side word, two numbers and a text, then the launch sound.
    bool Init(const std::vector<std::string>& params) override;
    // Launches again with no owner.
    virtual void Relaunch(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& direction,
                          float damageOverride);
    virtual const char* GetShotKind() const { return "simple"; }

    float GetFirstNumber() const { return firstNumber_; }
    float GetSecondNumber() const { return secondNumber_; }
    const std::string& GetText() const { return text_; }
    bool IsPlayerShot() const { return playerSide_ != 0; }

private:
    float firstNumber_ = 0.0f;
    float secondNumber_ = 0.0f;
    int32_t relaunchWord_ = 0;
    std::string text_;
    uint8_t playerSide_ = 0;
};
