#pragma once

#include <string>
#include <vector>

#include "DynamicSky/VertexObject.h"
#include "platform/gfxx/Math.h"

// A textured quad circling the sky dome (a sun, a moon): its orbit turns
// about a pole; the quad faces the centre with its top edge along the sky.
class CPSkyBody : public CPVertexObject {
public:
    CPSkyBody() { plat::gfxx::D3DXMatrixIdentity(&baseRotation_); }
    ~CPSkyBody() override = default;

    // Places, turns and draws the body.
    virtual void Update(float step);

    // The orbit: its unit pole (from the given direction), radius and offset.
    void SetOrbit(const plat::gfxx::D3DXVECTOR3& pole, float distance, float angleOffset);
    void SetEffectNames(const std::string& first, const std::string& second);
    void AddTexture(const std::string& name);
    // Loads effect name 0 or 1 into the first slot; other indices are ignored.
    void SelectEffect(int32_t index);
    // Moves on to the next texture name, round to the first.
    void NextTexture();
    // The quad of the half size, its texture and its second effect.
    void Build(float halfSize);
    // Alpha in the top byte of the four drawn vertices' colour.
    void SetQuadAlpha(int32_t alpha);

    void SetOrbitAngle(float angle) { orbitAngle_ = angle; }
    void SetSize(float size) { size_ = size; }
    const plat::gfxx::D3DXVECTOR3& GetPosition() const { return position_; }
    const plat::gfxx::D3DXVECTOR3& GetPole() const { return pole_; }
    const plat::gfxx::D3DXMATRIX& GetBaseRotation() const { return baseRotation_; }
    int32_t GetEffectIndex() const { return effectIndex_; }
    int32_t GetTextureIndex() const { return textureIndex_; }
    // Where the orbit puts the body and the matrix that scales, faces and
    // moves the quad there.
    plat::gfxx::D3DXVECTOR3 OrbitPosition() const;
    plat::gfxx::D3DXMATRIX WorldMatrix(const plat::gfxx::D3DXVECTOR3& position) const;

private:
    plat::gfxx::D3DXVECTOR3 pole_{0.0f, 0.0f, 1.0f};
    plat::gfxx::D3DXVECTOR3 position_{0.0f, 0.0f, 0.0f};
    float distance_ = 0.0f;
    std::string effectNames_[2];
    int32_t effectIndex_ = 0;
    float angleOffset_ = 0.0f;
    float orbitAngle_ = 0.0f;
    float size_ = 0.0f;
    std::vector<std::string> textures_;
    int32_t textureIndex_ = 0;
    plat::gfxx::D3DXMATRIX baseRotation_;
};
