/*
 * Builds flat-shaded triangle lists for a few solids into one Geometry, which Get hands out. Each
 * shape method breaks its surface into quads and triangles and gives each corner texture
 * coordinates, through Projected or its own formula for the dome and arrow. It then passes them to
 * Triangle with an outward direction. Triangle reorders the corners to match that direction and
 * appends three new vertices with their indices, so no vertex is ever shared between triangles.
 * Shapes accumulate in the same geometry, and RepeatEvery changes how every later shape is
 * textured.
 */
#include "meshwriter/ShapeBuilder.h"

#include <cmath>
#include <utility>

namespace meshwriter {

using plat::gfxx::D3DXVECTOR3;

namespace {

// A quarter turn in radians, as a float close to π/2; four of them make the full circle used for
// azimuths.
constexpr float kQuarterTurn = 1.5707964f;

// Axis 0 is x, 1 is y, and any other value is z.
float& Axis(D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

int MainAxis(const D3DXVECTOR3& v) {
    const float x = std::fabs(v.x);
    const float y = std::fabs(v.y);
    const float z = std::fabs(v.z);
    // The axis of the largest absolute component. Ties go to z first, then to x over y, so (1, 1,
    // 0) gives x and (1, 1, 1) gives z.
    return z >= x && z >= y ? 2 : x >= y ? 0 : 1;
}

D3DXVECTOR3 Unit(const D3DXVECTOR3& v) {
    D3DXVECTOR3 unit;
    plat::gfxx::D3DXVec3Normalize(&unit, &v);
    return unit;
}

}  // namespace

// Corners come by value so that b and c can be swapped locally. If (b − a) × (c − a) points
// against facing, the order is flipped, so every triangle winds the same way relative to its
// facing whatever order the caller used. A zero dot product, as for a degenerate triangle, keeps
// the given order. All three vertices get the unit facing as their normal, white diffuse, zero
// specular and the same coordinates in both texture sets.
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

// Splits along the diagonal a–c and reorders each half on its own, so the corners may go round the
// quad in either direction.
void ShapeBuilder::Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d, const D3DXVECTOR3& facing) {
    Triangle(a, b, c, facing);
    Triangle(a, c, d, facing);
}

ShapeBuilder::Corner ShapeBuilder::Projected(const D3DXVECTOR3& position, const D3DXVECTOR3& facing,
                                             const D3DXVECTOR3& centre, const D3DXVECTOR3& half, float repeat) const {
    // The two axes other than the main one give u and v, in increasing order: facing x uses y and
    // z, facing y uses x and z, and facing z uses x and y.
    const int axis = MainAxis(facing);
    const int first = axis == 0 ? 1 : 0;
    const int second = axis == 2 ? 1 : 2;
    // With RepeatEvery set, coordinates come straight from the world position divided by the
    // units, so neighbouring shapes line up.
    if (repeatUnits_ > 0.0f) {
        return Corner{position, Axis(position, first) / repeatUnits_, -Axis(position, second) / repeatUnits_};
    }
    // Maps centre − half .. centre + half onto 0..repeat. For centre 0, half 2 and repeat 1, a
    // point at z 1 on an x face gets along(z) = (1 + 2) / 4 = 0.75 and so v 0.25. A zero extent
    // gives 0 instead of dividing by zero.
    const auto along = [&](int k) {
        const float span = 2.0f * Axis(half, k);
        return span > 0.0f ? (Axis(position, k) - Axis(centre, k) + Axis(half, k)) / span * repeat : 0.0f;
    };
    // Texture rows run downwards: v grows against the second axis.
    return Corner{position, along(first), repeat - along(second)};
}

ShapeBuilder& ShapeBuilder::RepeatEvery(float units) {
    repeatUnits_ = units;
    return *this;
}

ShapeBuilder& ShapeBuilder::BevelledBox(const D3DXVECTOR3& centre, const D3DXVECTOR3& half, float bevel,
                                        float repeat) {
    // Faces are drawn at the full half extent on their own axis but only to inner across it,
    // leaving room for the bevels. With bevel 0 the faces meet and form a plain box.
    const D3DXVECTOR3 inner(half.x - bevel, half.y - bevel, half.z - bevel);
    const auto corner = [&](const D3DXVECTOR3& offset, const D3DXVECTOR3& facing) {
        return Projected(centre + offset, facing, centre, half, repeat);
    };
    // The point of face (axis, sign) next to the corner of signs s.
    const auto facePoint = [&](int axis, const D3DXVECTOR3& s) {
        // Starts at the inner corner and pushes only the face's own axis out to the full extent.
        // For half (2, 2, 2), bevel 0.5, s (1, 1, 1) and axis 0, this gives (2, 1.5, 1.5).
        D3DXVECTOR3 p(s.x * inner.x, s.y * inner.y, s.z * inner.z);
        Axis(p, axis) = Axis(s, axis) * Axis(half, axis);
        return p;
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (const float sign : {-1.0f, 1.0f}) {
            D3DXVECTOR3 facing;
            Axis(facing, axis) = sign;
            // a and b follow axis cyclically, so each face's strips join it to face a. Over the
            // three axes, the pairs (x, y), (y, z) and (z, x), each with both signs, cover all
            // twelve edges exactly once.
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            Corner corners[4];
            // Sign pairs in order around the face, as Quad needs.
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
                // The strip faces along the diagonal between the two faces it joins, for example
                // (1, 1, 0) between +x and +y; Triangle normalises it.
                D3DXVECTOR3 strip = facing;
                Axis(strip, a) = other;
                D3DXVECTOR3 low = strip;
                D3DXVECTOR3 high = strip;
                Axis(low, b) = -1.0f;
                Axis(high, b) = 1.0f;
                // Without a bevel the strip would have zero width, so it is skipped.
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
    // Each of the eight corners gets one triangle through the three face points that meet there,
    // facing along the corner's sign diagonal.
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

// rings and segments must be positive, since both are divisors. Band k joins ring k to ring k + 1,
// and band rings is the skirt, so the dome has segments × (2 × rings + 1) triangles.
ShapeBuilder& ShapeBuilder::Dome(float radius, float skirtDepth, int rings, int segments, float horizon,
                                 float repeat) {
    // Elevation of ring k, from overhead (k = 0) to the horizon (k = rings)
    // and the skirt's lower edge (k = rings + 1), with its texture row.
    const auto ring = [&](int k, float& elevation, float& v) {
        if (k <= rings) {
            elevation = kQuarterTurn * (1.0f - static_cast<float>(k) / static_cast<float>(rings));
            v = horizon * static_cast<float>(k) / static_cast<float>(rings);
        } else {
            // Puts the skirt's lower edge at z = −skirtDepth: radius 100 and depth 50 give an
            // elevation of −asin(0.5), and 100 × sin of that is −50. A depth beyond the radius
            // clamps to straight down.
            elevation = -std::asin(std::min(skirtDepth / radius, 1.0f));
            v = 1.0f;
        }
    };
    const auto at = [&](float elevation, float v, int segment) {
        const float share = static_cast<float>(segment) / static_cast<float>(segments);
        // A full turn over segments. segment = segments gives the seam's position again, but with
        // u = repeat instead of 0, so the texture wraps without running backwards across the last
        // column.
        const float azimuth = 4.0f * kQuarterTurn * share;
        const D3DXVECTOR3 p(radius * std::cos(elevation) * std::cos(azimuth),
                            radius * std::cos(elevation) * std::sin(azimuth), radius * std::sin(elevation));
        return Corner{p, share * repeat, v};
    };
    for (int k = 0; k <= rings; ++k) {
        float topElevation = 0.0f;
        float topV = 0.0f;
        float bottomElevation = 0.0f;
        float bottomV = 0.0f;
        ring(k, topElevation, topV);
        ring(k + 1, bottomElevation, bottomV);
        for (int j = 0; j < segments; ++j) {
            const Corner a = at(topElevation, topV, j);
            const Corner b = at(topElevation, topV, j + 1);
            const Corner c = at(bottomElevation, bottomV, j + 1);
            const Corner d = at(bottomElevation, bottomV, j);
            // The negated sum of the corners points back towards the origin, so the faces turn to
            // a viewer inside.
            const D3DXVECTOR3 inward = -(a.position + b.position + c.position + d.position);
            // Ring 0 collapses to the overhead point, where a and b coincide, so the top band is
            // one triangle per segment.
            if (k == 0) {
                Triangle(a, c, d, inward);
            } else {
                Quad(a, b, c, d, inward);
            }
        }
    }
    return *this;
}

ShapeBuilder& ShapeBuilder::Gable(const D3DXVECTOR3& centre, const D3DXVECTOR3& half, float height, bool alongX,
                                  float repeat) {
    const int ridgeAxis = alongX ? 0 : 1;
    const int slopeAxis = alongX ? 1 : 0;
    // middle and bounds box the roof from eaves to ridge, and Projected spreads the texture over
    // this box.
    const D3DXVECTOR3 middle = centre + D3DXVECTOR3(0.0f, 0.0f, 0.5f * height);
    const D3DXVECTOR3 bounds(half.x, half.y, 0.5f * height);
    // ridge and slope run from −1 to 1 across the rectangle, and up runs from 0 at the eaves to 1
    // at the ridge.
    const auto point = [&](float ridge, float slope, float up) {
        D3DXVECTOR3 p = centre;
        Axis(p, ridgeAxis) += ridge * Axis(half, ridgeAxis);
        Axis(p, slopeAxis) += slope * Axis(half, slopeAxis);
        p.z += up * height;
        return p;
    };
    const auto corner = [&](const D3DXVECTOR3& p, const D3DXVECTOR3& facing) {
        return Projected(p, facing, middle, bounds, repeat);
    };
    // side picks both the slope and the gable end on that side, so two passes make the whole roof,
    // which stays open below.
    for (const float side : {-1.0f, 1.0f}) {
        // Perpendicular to the slope: going up the slope moves −side × half on the slope axis and
        // +height in z, and its dot product with this facing is zero. The facing's main axis
        // decides the projection. Half 2 and height 1 give (±1, 0, 2), projected from above, while
        // a roof taller than its half width projects sideways.
        D3DXVECTOR3 facing(0.0f, 0.0f, Axis(half, slopeAxis));
        Axis(facing, slopeAxis) = side * height;
        Quad(corner(point(-1, side, 0), facing), corner(point(1, side, 0), facing), corner(point(1, 0, 1), facing),
             corner(point(-1, 0, 1), facing), facing);
        D3DXVECTOR3 end;
        Axis(end, ridgeAxis) = side;
        Triangle(corner(point(side, -1, 0), end), corner(point(side, 1, 0), end), corner(point(side, 0, 1), end), end);
    }
    return *this;
}

ShapeBuilder& ShapeBuilder::Cone(const D3DXVECTOR3& base, float radius, float height, int sides, float repeat) {
    // middle and bounds box the cone for texture projection, as in Gable.
    const D3DXVECTOR3 middle = base + D3DXVECTOR3(0.0f, 0.0f, 0.5f * height);
    const D3DXVECTOR3 bounds(radius, radius, 0.5f * height);
    const D3DXVECTOR3 tip = base + D3DXVECTOR3(0.0f, 0.0f, height);
    const auto rim = [&](int k) {
        // k = sides comes back to angle zero, closing the rim.
        const float angle = 4.0f * kQuarterTurn * static_cast<float>(k) / static_cast<float>(sides);
        return base + D3DXVECTOR3(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
    };
    const D3DXVECTOR3 down(0.0f, 0.0f, -1.0f);
    for (int k = 0; k < sides; ++k) {
        const D3DXVECTOR3 a = rim(k);
        const D3DXVECTOR3 b = rim(k + 1);
        // The horizontal offset to the mid-edge plus r²/h upwards tilts by the cone's own slope.
        // For radius 1 and height 1 it leans 45° up; for height 2 it leans about 27° (atan 0.5).
        const D3DXVECTOR3 out = (a + b) * 0.5f - base + D3DXVECTOR3(0.0f, 0.0f, radius * radius / height);
        Triangle(Projected(a, out, middle, bounds, repeat), Projected(b, out, middle, bounds, repeat),
                 Projected(tip, out, middle, bounds, repeat), out);
        // The bottom is a fan round base; Triangle reorders each triangle to face down.
        Triangle(Projected(a, down, middle, bounds, repeat), Projected(b, down, middle, bounds, repeat),
                 Projected(base, down, middle, bounds, repeat), down);
    }
    return *this;
}

ShapeBuilder& ShapeBuilder::Arrow(const D3DXVECTOR3& from, const D3DXVECTOR3& direction, float length, float width) {
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 side;
    // up × direction is horizontal and as long as direction's horizontal part, so width spreads
    // across the arrow; a vertical direction leaves it zero.
    plat::gfxx::D3DXVec3Cross(&side, &up, &direction);
    // The texture's arrow: tip at v 0.1, head down to v 0.55, shaft of
    // half width 0.12 down to v 0.9, all across u 0..1.
    const auto at = [&](float u, float v) {
        // v 0.9 maps to from and v 0.1 to a full length along, so the texture's tip lands on the
        // arrow's tip. The head's base at v 0.55 lies 0.4375 × length from the tail.
        const float along = (0.9f - v) / 0.8f * length;
        const float across = (u - 0.5f) * width;
        return Corner{from + direction * along + side * across, u, v};
    };
    // 0.405, so the head spans u 0.095 to 0.905.
    const float headHalf = 0.45f * 0.9f;
    Triangle(at(0.5f, 0.1f), at(0.5f - headHalf, 0.55f), at(0.5f + headHalf, 0.55f), up);
    Quad(at(0.38f, 0.55f), at(0.62f, 0.55f), at(0.62f, 0.9f), at(0.38f, 0.9f), up);
    return *this;
}

}  // namespace meshwriter
