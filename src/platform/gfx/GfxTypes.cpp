/*
 * Small stateless helpers for the device's value types: reinterpreting render-state bits, sizing
 * mip chains, testing colour formats, and building the default capability record and 4 x 4
 * matrices.
 */
#include "platform/gfx/GfxTypes.h"

#include <cstring>

#include "core/Budgets.h"

namespace plat::gfx {

// memcpy moves the bit pattern without breaking aliasing rules, so 1.0f travels as 0x3F800000 and
// comes back unchanged through DwordToFloat.
DWORD FloatToDword(float value) {
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float DwordToFloat(DWORD value) {
    float result = 0.0f;
    std::memcpy(&result, &value, sizeof(result));
    return result;
}

UINT FullMipCount(UINT width, UINT height) {
    UINT levels = 1;
    // Each side is halved, floored, and held at 1 until both reach 1, so the longer side decides:
    // 256 x 64 gives 9 levels (256, 128, 64, 32, 16, 8, 4, 2, 1); 1 x 1 and 0 x 0 give 1.
    while ((width | height) > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

bool IsColorFormat(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            return true;
        default:
            return false;
    }
}

D3DCAPS9 StandardCaps() {
    // Fields not set below stay zero, AdapterOrdinal among them.
    D3DCAPS9 caps{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.MaxTextureWidth = kMostTextureSidePixels;
    caps.MaxTextureHeight = kMostTextureSidePixels;
    caps.MaxAnisotropy = 1;
    caps.MaxActiveLights = 8;
    caps.MaxTextureBlendStages = kMaxTextureStages;
    caps.MaxSimultaneousTextures = kMaxTextureStages;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFF;
    caps.MaxStreams = 1;
    return caps;
}

D3DMATRIX IdentityMatrix() {
    D3DMATRIX matrix{};
    for (int i = 0; i < 4; ++i) {
        matrix.m[i][i] = 1.0f;
    }
    return matrix;
}

D3DMATRIX MultiplyMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX result{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Row of a times column of b, so for a row vector v, v * (a x b) applies a first
                // and then b.
                sum += a.m[row][k] * b.m[k][col];
            }
            result.m[row][col] = sum;
        }
    }
    return result;
}

}  // namespace plat::gfx
