/*
 * Declares the environment modifier, whose one scale is fixed at construction and divides vertex
 * positions.
 */
#pragma once

#include "Render/PVertexModifier.h"

// "environment": second texture pair from position and normal.
class CPTexGenModifier : public CPVertexModifier {
public:
    explicit CPTexGenModifier(float scale) : scale_(scale) {}

    // There is no time-driven state to advance.
    void Update(float seconds) override {}
    void Apply(CPVertex* destination, const CPVertex* source, int32_t count) override;
    std::unique_ptr<CPVertexModifier> Clone() const override;

private:
    float scale_;
};
