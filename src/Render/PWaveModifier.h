#pragma once

#include "Render/PVertexModifier.h"

// "flick": the alpha swings on a sine between a low and a high byte.
class CPWaveModifier : public CPVertexModifier {
public:
    CPWaveModifier(float frequency, uint8_t low, uint8_t high);

    void Update(float seconds) override;
    void Apply(CPVertex* destination, const CPVertex* source, int32_t count) override;
    std::unique_ptr<CPVertexModifier> Clone() const override;

    float GetAmplitude() const { return amplitude_; }
    uint8_t GetBase() const { return base_; }
    int32_t GetValue() const { return value_; }

private:
    float frequency_;
    uint8_t base_;
    uint8_t high_;
    int32_t value_ = 0xFFFFFF;
    float amplitude_;
    float clock_ = 0.0f;
};
