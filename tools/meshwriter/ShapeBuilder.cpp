#include "meshwriter/ShapeBuilder.h"

#include <cmath>
#include <utility>

namespace meshwriter {

using plat::gfxx::D3DXVECTOR3;

namespace {

float& Axis(D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

int MainAxis(const D3DXVECTOR3& v) {
    const float x = std::fabs(v.x);
    const float y = std::fabs(v.y);
    const float z = std::fabs(v.z);
    return z >= x && z >= y ? 2 : x >= y ? 0 : 1;
}

D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
    D3DXVECTOR3 unit;
    plat::gfxx::D3DXVec3Normalize(&unit, &v);
    return unit;
}

}  // namespace

void ShapeBuilder::Triangle(Corner a, Corner b, Corner c, const D3DXVECTOR3& facing) {
    const D3DXVECTOR3 ab = b.position - a.position;
    const D3DXVECTOR3 ac = c.position - a.position;
    D3DXVECTOR3 cross;
    plat::gfxx::D3DXVec3Cross(&cross, &ab, &ac);
    if (plat::gfxx::D3DXVec3Dot(&cross, &facing) < 0.0f) {
        std::swap(b, c);
    }
    const D3DXVECTOR3 normal = Unit(facing);
    for (const Corner& corner : {a, b, c}) {
        geometry_.indices.push_back(static_cast<uint16_t>(geometry_.vertices.size()));
        const D3DXVECTOR3& p = corner.position;
        geometry_.vertices.push_back(CPVertex{p.x, p.y, p.z, normal.x, normal.y, normal.z, 0xFFFFFFFF, 0, corner.u,
                                              corner.v, corner.u, corner.v});
    }
}

void ShapeBuilder::Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, const D3DXVECTOR3& facing) {
    Triangle(a, b, c, facing);
    Triangle(a, c, d, facing);
}

ShapeBuilder::Corner ShapeBuilder::Projected(const D3DXVECTOR3& position, const D3DXVECTOR3& facing,
                                             const D3DXVECTOR3& centre, const D3DXVECTOR3& half, float repeat) const {
    const int axis = MainAxis(facing);
    const int first = axis == 0 ? 1 : 0;
    const int second = axis == 2 ? 1 : 2;
    const auto along = [&](int k) {
        const float span = 2.0f * Axis(half, k);
        return span > 0.0f ? (Axis(position, k) - Axis(centre, k) + Axis(half, k)) / span * repeat : 0.0f;
    };
    // Texture rows run downwards: v grows against the second axis.
    return Corner{position, along(first), repeat - along(second)};
}

ShapeBuilder& ShapeBuilder::BevelledBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& half, float bevel,
                                        float repeat) {
    const D3DXVECTOR3 inner(half.x - bevel, half.y - bevel, half.z - bevel);
    const auto corner = [&](const D3DXVECTOR3& offset, const D3DXVECTOR3& facing) {
        return Projected(centre + offset, facing, centre, half, repeat);
    };
    // The point of face (axis, sign) next to the corner of signs s.
    const auto facePoint = [&](int axis, const D3DXVECTOR3& s) {
        D3DXVECTOR3 p(s.x * inner.x, s.y * inner.y, s.z * inner.z);
        Axis(p, axis) = Axis(s, axis) * Axis(half, axis);
        return p;
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            D3DXVECTOR3 facing;
            Axis(facing, axis) = sign;
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            Corner corners[4];
            const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                D3DXVECTOR3 s = facing;
                Axis(s, a) = signs[k][0];
                Axis(s, b) = signs[k][1];
                corners[k] = corner(facePoint(axis, s), facing);
            }
            Quad(corners[0], corners[1], corners[2], corners[3], facing);
            // The strip along the edge towards +a, joining this face to
            // face (a, ±1) for the two signs of the other face.
            for (const float other : {-1.0f, 1.0f}) {
                D3DXVECTOR3 strip = facing;
                Axis(strip, a) = other;
                D3DXVECTOR3 low = strip;
                D3DXVECTOR3 high = strip;
                Axis(low, b) = -1.0f;
                Axis(high, b) = 1.0f;
                if (bevel > 0.0f) {
                    Quad(corner(facePoint(axis, low), strip), corner(facePoint(axis, high), strip),
                         corner(facePoint(a, high), strip), corner(facePoint(a, low), strip), strip);
                }
            }
        }
    }
    if (bevel <= 0.0f) {
        return *this;
    }
    for (const float sx : {-1.0f, 1.0f}) {
        for (const float sy : {-1.0f, 1.0f}) {
            for (const float sz : {-1.0f, 1.0f}) {
                const D3DXVECTOR3 s(sx, sy, sz);
                Triangle(corner(facePoint(0, s), s), corner(facePoint(1, s), s), corner(facePoint(2, s), s), s);
            }
        }
    }
    return *this;
}

ShapeBuilder& ShapeBuilder::InsideBox(const D3DXVECTOR3& half) {
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            D3DXVECTOR3 inward;
            Axis(inward, axis) = -sign;
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            Corner corners[4];
            const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (int k = 0; k < 4; ++k) {
                D3DXVECTOR3 p;
                Axis(p, axis) = sign * Axis(half, axis);
                Axis(p, a) = signs[k][0] * Axis(half, a);
                Axis(p, b) = signs[k][1] * Axis(half, b);
                corners[k] = Projected(p, inward, D3DXVECTOR3(), half, 1.0f);
                // The sky darkens upwards on the walls; floor and ceiling
                // take the colour of their edge.
                const float height = (p.z + half.z) / (2.0f * half.z);
                corners[k].v = axis == 2 ? (sign > 0 ? 0.0f : 1.0f) : 1.0f - height;
            }
            Quad(corners[0], corners[1], corners[2], corners[3], inward);
        }
    }
    return *this;
}

ShapeBuilder& ShapeBuilder::Arrow(const D3DXVECTOR3& from, const D3DXVECTOR3& direction, float length, float width) {
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 side;
    plat::gfxx::D3DXVec3Cross(&side, &up, &direction);
    // The texture's arrow: tip at v 0.1, head down to v 0.55, shaft of
    // half width 0.12 down to v 0.9, all across u 0..1.
    const auto at = [&](float u, float v) {
        const float along = (0.9f - v) / 0.8f * length;
        const float across = (u - 0.5f) * width;
        return Corner{from + direction * along + side * across, u, v};
    };
    const float headHalf = 0.45f * 0.9f;
    Triangle(at(0.5f, 0.1f), at(0.5f - headHalf, 0.55f), at(0.5f + headHalf, 0.55f), up);
    Quad(at(0.38f, 0.55f), at(0.62f, 0.55f), at(0.62f, 0.9f), at(0.38f, 0.9f), up);
    return *this;
}

}  // namespace meshwriter
