/*
 * Sets each vertex's second texture pair from its position divided by the scale plus half its
 * normal.
 */
#include "Render/PTexGenModifier.h"

void CPTexGenModifier::Apply(CPVertex* destination, const CPVertex* source, int32_t count) {
    const float scale = scale_;
    ForEachVertex(destination, source, count, [scale](CPVertex& v) {
        // With x 10, scale 4 and nx 1, u1 is 2.5 + 0.5 = 3.
        v.u1 = v.x / scale + v.nx * 0.5f;
        v.v1 = v.y / scale + v.ny * 0.5f;
    });
}

std::unique_ptr<CPVertexModifier> CPTexGenModifier::Clone() const { return std::make_unique<CPTexGenModifier>(*this); }
