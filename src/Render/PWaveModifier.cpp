/*
 * Fades vertex alpha along a sine between two bytes, advancing its clock on every Apply.
 */
#include "Render/PWaveModifier.h"

#include <cmath>

#include "core/FrameValues.h"

CPWaveModifier::CPWaveModifier(float frequency, uint8_t low, uint8_t high)
    : frequency_(frequency),
      high_(high),
      amplitude_(static_cast<float>(static_cast<int32_t>(high) - static_cast<int32_t>(low)) * 0.5f) {
    // Set here because it needs amplitude_, which is declared and so initialized after base_: low
    // 64 and high 192 give amplitude 64 and base 128, a swing of 64..192.
    base_ = static_cast<uint8_t>(low + static_cast<int32_t>(amplitude_));
}

void CPWaveModifier::Update(float seconds) {
    clock_ += seconds;
    value_ = static_cast<int32_t>(std::sin(clock_ * frequency_) * amplitude_ + static_cast<float>(base_));
}

void CPWaveModifier::Apply(CPVertex* destination, const CPVertex* source, int32_t count) {
    Update(DeltaTime);
    // 0.003921569 is 1/255: value 128 scales alpha 200 to 100.
    const float scale = static_cast<float>(value_) * 0.003921569f;
    ForEachVertex(destination, source, count, [scale](CPVertex& v) {
        const float alpha = static_cast<float>(v.diffuse >> 24);
        v.diffuse = WhiteWithAlpha(static_cast<int64_t>(alpha * scale));
    });
}

std::unique_ptr<CPVertexModifier> CPWaveModifier::Clone() const { return std::make_unique<CPWaveModifier>(*this); }
