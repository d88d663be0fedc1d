#pragma once

#include <array>
#include <cstdint>

#include "Render/ScreenQuad.h"
#include "platform/gfxx/Math.h"

// The radial blur's mesh: 4 x 4 cells over the screen, with each vertex's
// direction away from the blur's centre. The frame does not draw it; the
// scripts set its strength and move its centre.
struct CPBlurGrid {
    static constexpr int kCells = 4;
    static constexpr int kSide = kCells + 1;
    static constexpr int kVertexCount = kSide * kSide;
    static constexpr int kIndexCount = kCells * kCells * 6;

    // The vertices over a screen of width x height, the cells' indices and
    // the directions away from the screen's centre.
    void Build(int32_t width, int32_t height);
    // Directions from the centre (x, y) to each vertex, normalised.
    void Aim(float x, float y);

    std::array<ScreenVertex, kVertexCount> vertices{};
    // Same size as the vertices; nothing fills it.
    std::array<ScreenVertex, kVertexCount> work{};
    std::array<uint16_t, kIndexCount> indices{};
    std::array<plat::gfxx::D3DXVECTOR2, kVertexCount> directions{};
    int32_t vertexCount = kVertexCount;
    float strength = 0.0f;
};
