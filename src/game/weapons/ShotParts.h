#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Render/PMaterial.h"
#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/PGameObject.h"
#include "scene/PRenderObject.h"
#include "scene/PSprite.h"

// Render parts the shot types build for themselves.

// The material of one texture on a layer; empty without a material manager.
CPRefPtr<CPMaterial> ShotMaterial(int32_t layer, const std::string& effect, const std::string& texture);

// A quad of four opaque white corners at the origin, drawn as the triangles
// 0 1 2 and 0 2 3, installed as the owner's render part. The texture
// coordinates are given corner by corner as (u, v).
CPRefPtr<CPRenderObject> NewShotQuad(CPGameObject& owner, const CPRefPtr<CPMaterial>& material,
                                     const std::array<plat::gfxx::D3DXVECTOR2, 4>& uv);

// The quad's corners moved to tail + side, head + side, head - side and
// tail - side, keeping their colours and texture coordinates.
std::vector<CPVertex> BandCorners(const CPRenderObject& quad, const plat::gfxx::D3DXVECTOR3& tail,
                                  const plat::gfxx::D3DXVECTOR3& head, const plat::gfxx::D3DXVECTOR3& side);
// Writes corners given in world space. The owner itself never moves, so its
// transform must not place them again.
void SetBandCorners(CPGameObject& owner, CPRenderObject& quad, std::vector<CPVertex> corners);

// A sprite object of that name showing the sprite with the material.
CPRefPtr<CPGameObject> NewSpriteObject(const std::string& name, const CPRefPtr<CPSprite>& sprite,
                                       const CPRefPtr<CPMaterial>& material);
