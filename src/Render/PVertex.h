#pragma once

#include <cstdint>

// The one vertex of every mesh, block, line and buffer (format 0x2D2).
struct CPVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;   // ARGB
    uint32_t specular;  // ARGB
    float u0, v0;
    float u1, v1;
};

static_assert(sizeof(CPVertex) == 48, "CPVertex must stay 48 bytes");

// Position, normal, diffuse, specular, two texture coordinate pairs.
constexpr uint32_t kVertexFvf = 0x2D2;
