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
    // A box seen from inside (a sky box): faces turned inwards.
    ShapeBuilder& InsideBox(const plat::gfxx::D3DXVECTOR3& half);
    // A flat arrow lying at height z, its tail at from and its tip length
    // further along the unit direction, facing up.
    ShapeBuilder& Arrow(const plat::gfxx::D3DXVECTOR3& from, const plat::gfxx::D3DXVECTOR3& direction, float length,
                        float width);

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
};

}  // namespace meshwriter
