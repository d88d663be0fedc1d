/*
 * Builds one path node from two points: its line equation, heading and bounding rectangle in the
 * x-y plane, plus a side test against that line.
 */
#include "scene/PLine.h"

#include <algorithm>
#include <cmath>

#include "core/GeometryUtilities.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfNodeLength = 5.25f;

}  // namespace

bool CPLine::Place(const D3DXVECTOR3& first, const D3DXVECTOR3& second, float startDistance) {
    first_ = first;
    second_ = second;
    distance_ = startDistance + kHalfNodeLength;
    const float dx = second.x - first.x;
    const float dy = second.y - first.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Coincident or non-finite points stop here, with the points and the distance already stored.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return false;
    }
    // For (0,0) to (3,4): length 5, a 0.8, b -0.6, c 0.
    a_ = dy / length;
    b_ = -dx / length;
    c_ = (dx * first.y - dy * first.x) / length;
    const float cosine = std::clamp(dx / length, -1.0f, 1.0f);
    // The sign of a (that is, of dy) picks the half turn; (3,4) gives 0.927 + pi.
    heading_ = (a_ > 0.0f ? SafeAcos(cosine) : -SafeAcos(cosine)) + kPi;
    rectMin_.x = std::min(first.x, second.x);
    rectMin_.y = std::min(first.y, second.y);
    rectMax_.x = std::max(first.x, second.x);
    rectMax_.y = std::max(first.y, second.y);
    centre_.x = (rectMin_.x + rectMax_.x) * 0.5f;
    centre_.y = (rectMin_.y + rectMax_.y) * 0.5f;
    return true;
}

float CPLine::SignedDistance(float x, float y) const {
    const float x1 = first_.x;
    const float y1 = first_.y;
    const float x2 = second_.x;
    const float y2 = second_.y;
    // Equals a x + b y + c, taken from the stored points; (1,0) against (0,0)-(3,4) gives 0.8.
    return ((x1 - x2) * y + (y2 - y1) * x - (y2 * x1 - x2 * y1)) /
           std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}
