#pragma once

#include "meshwriter/MeshRecords.h"

namespace meshwriter {

// Builds the geometry of one mesh node from simple solids: flat-shaded
// faces turned to face outwards (clockwise seen from the front, as the
// renderer culls), texture coordinates projected along each face's main
// axis.
class ShapeBuilder {
public:
    // A box around centre with rounded-off edges: faces inset by bevel and
    // joined by slanted strips and corner triangles. Each face's texture
    // runs over repeat times.
    ShapeBuilder& BevelledBox(const plat::gfxx::D3DXVECTOR3& centre, const plat::gfxx::D3DXVECTOR3& half, float bevel,
                              float repeat = 1.0f);
    // A sky seen from inside: a half sphere of the radius round the origin
    // and a skirt below it down to skirtDepth under the horizon. The
    // texture's top row is overhead and the horizon lies at v horizon; the
    // skirt takes the rows below. The texture goes round repeat times.
    ShapeBuilder& Dome(float radius, float skirtDepth, int rings, int segments, float horizon, float repeat);
    // A roof over the rectangle half around centre (its eaves at centre's
    // height), rising by height to a ridge along x when alongX, else y,
    // with a triangle closing each end.
    ShapeBuilder& Gable(const plat::gfxx::D3DXVECTOR3& centre, const plat::gfxx::D3DXVECTOR3& half, float height,
                        bool alongX, float repeat = 1.0f);
    // A cone of the given sides standing on the circle of the radius round
    // base, its tip height above it, closed below.
    ShapeBuilder& Cone(const plat::gfxx::D3DXVECTOR3& base, float radius, float height, int sides,
                       float repeat = 1.0f);
    // A flat arrow lying at height z, its tail at from and its tip length
    // further along the unit direction, facing up.
    ShapeBuilder& Arrow(const plat::gfxx::D3DXVECTOR3& from, const plat::gfxx::D3DXVECTOR3& direction, float length,
                        float width);

    // From here on a texture repeats every units along each axis, whatever
    // a shape's size; 0 goes back to each shape's own repeat.
    ShapeBuilder& RepeatEvery(float units);

    const Geometry& Get() const { return geometry_; }

private:
    struct Corner {
        plat::gfxx::D3DXVECTOR3 position;
        float u = 0.0f;
        float v = 0.0f;
    };

    void Triangle(Corner a, Corner b, Corner c, const plat::gfxx::D3DXVECTOR3& facing);
    // Corners in order around the quad.
    void Quad(const Corner& a, const Corner& b, const Corner& c, const Corner& d,
              const plat::gfxx::D3DXVECTOR3& facing);
    // Texture coordinates by projection along the facing's main axis, one
    // repeat over the span 2 * half.
    Corner Projected(const plat::gfxx::D3DXVECTOR3& position, const plat::gfxx::D3DXVECTOR3& facing,
                     const plat::gfxx::D3DXVECTOR3& centre, const plat::gfxx::D3DXVECTOR3& half, float repeat) const;

    Geometry geometry_;
    float repeatUnits_ = 0.0f;
};

}  // namespace meshwriter
