/*
 * Scrolls the first texture pair by offsets that move at fixed u and v speeds and are kept within
 * 0..1. Apply advances them by the frame's DeltaTime, then adds the same two offsets to the
 * vertices.
 */
#include "Render/PScrollModifier.h"

#include <cmath>

#include "core/FrameValues.h"
#include "platform/Random.h"

namespace {

// Brings an offset into 0..1 as stepping by whole units would (above 1 it
// lands in (0, 1], below 0 in [0, 1)), but at once whatever its size.
float WrapOffset(float offset) {
    // Worked in double. For example, 2.3 loses ceil(1.3) and gives 0.3, -1.25 loses floor(-1.25)
    // and gives 0.75, and a whole 3.0 gives 1.0.
    double value = offset;
    if (value > 1.0) {
        value -= std::ceil(value - 1.0);
    }
    if (value < 0.0) {
        value -= std::floor(value);
    }
    // A NaN or infinite sum starts over at 0.
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

}  // namespace

CPScrollModifier::CPScrollModifier(float uSpeed, float vSpeed) : uSpeed_(uSpeed), vSpeed_(vSpeed) {
    const float phase = static_cast<float>(plat::Rand());
    uOffset_ = phase * uSpeed;
    vOffset_ = phase * vSpeed;
}

void CPScrollModifier::Update(float seconds) {
    uOffset_ = WrapOffset(uOffset_ + seconds * uSpeed_);
    vOffset_ = WrapOffset(vOffset_ + seconds * vSpeed_);
}

void CPScrollModifier::Apply(CPVertex* destination, const CPVertex* source, int32_t count) {
    Update(DeltaTime);
    const float du = uOffset_;
    const float dv = vOffset_;
    ForEachVertex(destination, source, count, [du, dv](CPVertex& v) {
        v.u0 += du;
        v.v0 += dv;
    });
}

std::unique_ptr<CPVertexModifier> CPScrollModifier::Clone() const { return std::make_unique<CPScrollModifier>(*this); }
