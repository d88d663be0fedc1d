#pragma once

#include <array>
#include <cstdint>

#include "Render/PVertex.h"

// A rectangle of a texture in texture coordinates 0 to 1.
struct TextureRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// Two triangles over the four corners of InterfaceQuad.
constexpr std::array<uint16_t, 6> kQuadIndices = {0, 1, 2, 0, 2, 3};

// The screen quad of a window or a glyph, y growing downwards: corners
// (x, y), (x + w, y), (x + w, y + h), (x, y + h) with the rectangle's
// matching corners. Interface vertices are white and face the viewer.
inline std::array<CPVertex, 4> InterfaceQuad(float x, float y, float w, float h, const TextureRect& rect) {
    const auto corner = [](float cx, float cy, float u, float v) {
        return CPVertex{cx, cy, 0.0f, 0.0f, 0.0f, -1.0f, 0xFFFFFFFFu, 0u, u, v, 0.0f, 0.0f};
    };
    return {corner(x, y, rect.left, rect.top), corner(x + w, y, rect.right, rect.top),
            corner(x + w, y + h, rect.right, rect.bottom), corner(x, y + h, rect.left, rect.bottom)};
}
