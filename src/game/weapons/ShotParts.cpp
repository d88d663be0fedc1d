/*
 * Render parts for shots. A material looked up on a layer, a textured four-corner quad installed
 * on its owner, and a sprite wrapped in a new game object. BandCorners lays out its four corners
 * in the same order as NewShotQuad's index list, so a band is drawn as the triangles tail+side,
 * head+side, head-side and tail+side, head-side, tail-side.
 */
#include "game/weapons/ShotParts.h"

#include "Render/PMaterialManager.h"

using plat::gfxx::D3DXVECTOR2;
using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr size_t kCorners = 4;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

}  // namespace

CPRefPtr<CPMaterial> ShotMaterial(int32_t layer, const std::string& effect, const std::string& texture) {
    CPMaterialManager* const materials = GetMaterialManager();
    // Without a material manager the result is an empty pointer rather than a call through null.
    return materials != nullptr ? materials->GetMaterial(layer, effect, {texture}) : nullptr;
}

CPRefPtr<CPRenderObject> NewShotQuad(CPGameObject& owner, const CPRefPtr<CPMaterial>& material,
                                     const std::array<D3DXVECTOR2, 4>& uv) {
    CPRefPtr<CPRenderObject> quad(new CPRenderObject(&owner));
    // Positions are left at the origin; BandCorners places the corners later.
    std::vector<CPVertex> corners(kCorners, CPVertex{});
    for (size_t i = 0; i < kCorners; ++i) {
        corners[i].diffuse = kOpaqueWhite;
        corners[i].u0 = uv[i].x;
        corners[i].v0 = uv[i].y;
    }
    // The two triangles share the 0 to 2 diagonal.
    quad->SetGeometry(corners, {0, 1, 2, 0, 2, 3});
    quad->SetMaterial(material);
    owner.SetRenderable(quad);
    return quad;
}

std::vector<CPVertex> BandCorners(const CPRenderObject& quad, const D3DXVECTOR3& tail, const D3DXVECTOR3& head,
                                  const D3DXVECTOR3& side) {
    std::vector<CPVertex> corners = quad.GetLocalVertices();
    // Corners 0 and 2 sit across the band's diagonal, matching the shared edge of the two
    // triangles.
    const D3DXVECTOR3 at[kCorners] = {tail + side, head + side, head - side, tail - side};
    // The i < corners.size() test keeps a quad with fewer than four vertices from being written
    // past its end.
    for (size_t i = 0; i < corners.size() && i < kCorners; ++i) {
        corners[i].x = at[i].x;
        corners[i].y = at[i].y;
        corners[i].z = at[i].z;
    }
    return corners;
}

void SetBandCorners(CPGameObject& owner, CPRenderObject& quad, std::vector<CPVertex> corners) {
    // The indices are copied out of the quad before SetGeometry replaces its geometry.
    quad.SetGeometry(std::move(corners), std::vector<uint16_t>(quad.GetIndices()));
    owner.ClearGeometryChanged();
}

CPRefPtr<CPGameObject> NewSpriteObject(const std::string& name, const CPRefPtr<CPSprite>& sprite,
                                       const CPRefPtr<CPMaterial>& material) {
    CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindSprite, name));
    // The sprite is linked to the object, and the object draws the sprite, so each refers to the
    // other.
    sprite->SetLinkedObject(object.Get());
    object->SetRenderable(sprite);
    sprite->SetLinkedRef(material);
    return object;
}
