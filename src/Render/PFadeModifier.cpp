#include "Render/PFadeModifier.h"

#include <cmath>

#include "core/FrameValues.h"

void CPFadeModifier::Update(float seconds) {
    alpha_ -= seconds * rate_;
    if (!(alpha_ >= 0.0f)) {
        alpha_ = 0.0f;
    }
}

void CPFadeModifier::Apply(CPVertex* destination, const CPVertex* source, int32_t count) {
    Update(DeltaTime);
    // A negative rate raises alpha without limit; only its byte counts, so
    // wrap before converting rather than overflow the integer.
    const float wrapped = std::fmod(alpha_, 256.0f);
    const uint32_t color = WhiteWithAlpha(std::isfinite(wrapped) ? static_cast<int64_t>(wrapped) : 0);
    ForEachVertex(destination, source, count, [color](CPVertex& v) { v.diffuse = color; });
}

std::unique_ptr<CPVertexModifier> CPFadeModifier::Clone() const { return std::make_unique<CPFadeModifier>(*this); }
