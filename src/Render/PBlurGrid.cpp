/*
 * Builds a 5 x 5 grid of screen vertices whose texture coordinates step by quarters from 0 to 1,
 * two triangles per cell, and each vertex's unit direction from a centre point. Build ends by
 * aiming at the screen's centre; Aim can later move the centre without touching the vertices.
 */
#include "Render/PBlurGrid.h"

#include <algorithm>
#include <iterator>

using plat::gfxx::D3DXVECTOR2;

namespace {

// A grid line's screen position; the outer lines sit on the pixel centres'
// edge as screen quads do.
float LineAt(int line, int32_t extent) {
    const float position = static_cast<float>(line * extent) / CPBlurGrid::kCells;
    return line == 0 || line == CPBlurGrid::kCells ? position - 0.5f : position;
}

}  // namespace

void CPBlurGrid::Build(int32_t width, int32_t height) {
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            const float u = static_cast<float>(c) / kCells;
            const float v = static_cast<float>(r) / kCells;
            vertices[r * kSide + c] = ScreenVertex{LineAt(c, width), LineAt(r, height), 1.0f, 1.0f, 0xFFFFFFFF, u, v};
        }
    }
    for (int r = 0; r < kCells; ++r) {
        for (int c = 0; c < kCells; ++c) {
            // For the cell at r = 1, c = 2, a = 7, giving the triangles 7, 8, 12 and 12, 8, 13.
            const auto a = static_cast<uint16_t>(kSide * r + c);
            const uint16_t cell[6] = {a,
                                      static_cast<uint16_t>(a + 1),
                                      static_cast<uint16_t>(a + kSide),
                                      static_cast<uint16_t>(a + kSide),
                                      static_cast<uint16_t>(a + 1),
                                      static_cast<uint16_t>(a + kSide + 1)};
            std::copy(std::begin(cell), std::end(cell), indices.begin() + 6 * (kCells * r + c));
        }
    }
    Aim(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f);
}

void CPBlurGrid::Aim(float x, float y) {
    for (int i = 0; i < kVertexCount; ++i) {
        const D3DXVECTOR2 away(vertices[i].x - x, vertices[i].y - y);
        D3DXVec2Normalize(&directions[i], &away);
    }
}
