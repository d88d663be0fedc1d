#pragma once

// Small scenes drawn the same way on the OpenGL and the recording device.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"

namespace gfxtest {

using namespace plat;
using namespace plat::gfx;

constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;                               // 0x144
constexpr DWORD kMeshFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;  // 0x2D2

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(MeshVertex) == 48);

inline MeshVertex Mesh(float x, float y, float z, D3DCOLOR color) {
    return MeshVertex{x, y, z, 0, 0, -1, color, 0, 0, 0, 0, 0};
}

// A strip of two triangles over [left, right) x [top, bottom) in pixels.
inline std::vector<ScreenVertex> ScreenQuad(float left, float top, float right, float bottom, float z, D3DCOLOR color) {
    return {{right - 0.5f, top - 0.5f, z, 1, color, 1, 0},
            {right - 0.5f, bottom - 0.5f, z, 1, color, 1, 1},
            {left - 0.5f, top - 0.5f, z, 1, color, 0, 0},
            {left - 0.5f, bottom - 0.5f, z, 1, color, 0, 1}};
}

// Plain colour, no lighting, no depth, no culling.
inline void FlatStates(Device& device) {
    device.SetRenderState(D3DRS_LIGHTING, FALSE);
    device.SetRenderState(D3DRS_ZENABLE, FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device.SetFVF(kScreenFvf);
}

inline HRESULT DrawScreen(Device& device, const std::vector<ScreenVertex>& vertices,
                          D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP) {
    const UINT count =
        type == D3DPT_TRIANGLESTRIP ? static_cast<UINT>(vertices.size()) - 2 : static_cast<UINT>(vertices.size()) / 3;
    return device.DrawPrimitiveUP(type, count, vertices.data(), sizeof(ScreenVertex));
}

// One quad over the whole target, added onto black: each pixel once.
inline void AdditiveFullScreenQuad(Device& device, UINT width, UINT height) {
    device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    FlatStates(device);
    device.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device.BeginScene();
    DrawScreen(device, ScreenQuad(0, 0, static_cast<float>(width), static_cast<float>(height), 0.5f, 0x40404040));
    device.EndScene();
}

// Two pixel triangles: the one at the left turns clockwise on screen, the
// one at the right counter-clockwise.
inline void WoundTriangles(Device& device, D3DCULL cull) {
    device.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    FlatStates(device);
    device.SetRenderState(D3DRS_CULLMODE, cull);
    const std::vector<ScreenVertex> triangles = {
        {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},  {30, 0, 0.5f, 1, 0xFFFF0000, 0, 0},  {0, 30, 0.5f, 1, 0xFFFF0000, 0, 0},
        {34, 0, 0.5f, 1, 0xFF00FF00, 0, 0}, {34, 30, 0.5f, 1, 0xFF00FF00, 0, 0}, {64, 0, 0.5f, 1, 0xFF00FF00, 0, 0}};
    DrawScreen(device, triangles, D3DPT_TRIANGLELIST);
}

// Two quads at the given depths, the first red, the second green.
inline void DepthPair(Device& device, float first, float second) {
    device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    FlatStates(device);
    device.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    DrawScreen(device, ScreenQuad(0, 0, 64, 64, first, 0xFFFF0000));
    DrawScreen(device, ScreenQuad(0, 0, 64, 64, second, 0xFF00FF00));
}

inline D3DMATRIX Translation(float x, float y, float z) {
    D3DMATRIX matrix = IdentityMatrix();
    matrix._41 = x;
    matrix._42 = y;
    matrix._43 = z;
    return matrix;
}

// Left-handed perspective, 90 degrees, square, near 1 and far 3, written
// out by hand: depth = 1.5 - 1.5 / z.
inline D3DMATRIX Perspective90() {
    D3DMATRIX matrix{};
    matrix._11 = 1.0f;
    matrix._22 = 1.0f;
    matrix._33 = 1.5f;
    matrix._34 = 1.0f;
    matrix._43 = -1.5f;
    return matrix;
}

// A unit quad from the origin to (1, 1), moved to z = 2 by the world
// matrix: on a 64 x 64 target it covers x 32..47 and rows 16..31, at depth 0.75.
inline HRESULT PerspectiveQuad(Device& device, IndexBuffer* indices, VertexBuffer* vertices, bool lighting = false) {
    device.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device.SetRenderState(D3DRS_LIGHTING, lighting ? TRUE : FALSE);
    device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DMATRIX world = Translation(0, 0, 2);
    const D3DMATRIX view = IdentityMatrix();
    const D3DMATRIX projection = Perspective90();
    device.SetTransform(D3DTS_WORLD, &world);
    device.SetTransform(D3DTS_VIEW, &view);
    device.SetTransform(D3DTS_PROJECTION, &projection);
    device.SetFVF(kMeshFvf);
    device.SetStreamSource(0, vertices, 0, sizeof(MeshVertex));
    device.SetIndices(indices);
    return device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
}

inline void FillUnitQuad(VertexBuffer* vertices, IndexBuffer* indices, D3DCOLOR color) {
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    auto* v = static_cast<MeshVertex*>(data);
    v[0] = Mesh(0, 0, 0, color);
    v[1] = Mesh(1, 0, 0, color);
    v[2] = Mesh(0, 1, 0, color);
    v[3] = Mesh(1, 1, 0, color);
    vertices->Unlock();
    indices->Lock(0, 0, &data, 0);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::copy(quad, quad + 6, static_cast<uint16_t*>(data));
    indices->Unlock();
}

}  // namespace gfxtest
