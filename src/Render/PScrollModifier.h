#pragma once

#include "Render/PVertexModifier.h"

// "movingtex": scrolls the first texture pair; each instance starts at its
// own random phase.
class CPScrollModifier : public CPVertexModifier {
public:
    CPScrollModifier(float uSpeed, float vSpeed);

    void Update(float seconds) override;
    void Apply(CPVertex* destination, const CPVertex* source, int32_t count) override;
    std::unique_ptr<CPVertexModifier> Clone() const override;

    float GetUOffset() const { return uOffset_; }
    float GetVOffset() const { return vOffset_; }

private:
    float uSpeed_;
    float vSpeed_;
    float uOffset_;
    float vOffset_;
};
