#pragma once

#include "Render/PVertexModifier.h"

// "fade": the alpha of every vertex falls from 255 at a rate per second.
class CPFadeModifier : public CPVertexModifier {
public:
    explicit CPFadeModifier(float rate) : rate_(rate) {}

    void Update(float seconds) override;
    void Apply(CPVertex* destination, const CPVertex* source, int32_t count) override;
    std::unique_ptr<CPVertexModifier> Clone() const override;
    void Reset() override { alpha_ = kStartAlpha; }

    float GetAlpha() const { return alpha_; }

private:
    static constexpr float kStartAlpha = 255.0f;

    float rate_;
    float alpha_ = kStartAlpha;
};
