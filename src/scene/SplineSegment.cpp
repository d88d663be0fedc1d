/*
 * Evaluates a cubic Bezier segment, approximates its length by ten chords, and maps a distance
 * along it to a point and a forward difference.
 */
#include "scene/SplineSegment.h"

#include "platform/gfxx/Math.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr int kLengthSamples = 10;
constexpr float kDirectionStep = 0.1f;

}  // namespace

D3DXVECTOR3 SplineSegment::Evaluate(float t) const {
    const float s = 1.0f - t;
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}

float SplineSegment::MeasureLength() const {
    float sum = 0.0f;
    D3DXVECTOR3 previous = p0;
    for (int i = 1; i <= kLengthSamples; ++i) {
        const D3DXVECTOR3 next = Evaluate(static_cast<float>(i) / kLengthSamples);
        const D3DXVECTOR3 chord = next - previous;
        sum += plat::gfxx::D3DXVec3Length(&chord);
        previous = next;
    }
    return sum;
}

void SplineSegment::PointAtDistance(float distance, D3DXVECTOR3& position, D3DXVECTOR3& direction) const {
    const float t = length > 0.0f ? distance / length : 0.0f;
    position = Evaluate(t);
    // The step is fixed in t, so the direction's length follows the curve's speed there; at t = 1
    // it reaches past the end onto the continued cubic.
    direction = Evaluate(t + kDirectionStep) - position;
}
