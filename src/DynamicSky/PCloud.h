#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DynamicSky/CloudShape.h"
#include "platform/gfxx/Math.h"

// One puff of a cloud.
struct CloudPuff {
    plat::gfxx::D3DXVECTOR3 centre;
    int32_t carriedInts[2] = {};
    float carriedValue = 0.0f;
    plat::gfxx::D3DXVECTOR3 lightDirection;  // unit, from the puff's light point to its centre
    float width = 0.0f;
    float height = 0.0f;
};

// One cloud: puffs around a position, with its fade state.
class CPCloud {
public:
    CPCloud() = default;
    virtual ~CPCloud() = default;
    CPCloud(const CPCloud&) = delete;
    CPCloud& operator=(const CPCloud&) = delete;

    // Takes the puffs of a cloud file's shape, scaled and turned about z by
    // `rotation` radians; a light-point index outside the file's points
    // gives the puff no light direction.
    void Build(const CloudShape& shape, float scale, float rotation);
    // The same from a cloud file's text (ReadCloudShape).
    void Read(const std::string& name, const void* data, int32_t size, float scale, float rotation);

    // The layer shows or hides the cloud: the fade flags, and with
    // `setAlpha` the two alpha values.
    void SetShown(bool show, bool setAlpha);

    const std::vector<CloudPuff>& GetPuffs() const { return puffs_; }
    float GetHalfHeight() const { return halfHeight_; }
    float GetRadius() const { return radius_; }
    const plat::gfxx::D3DXVECTOR3& GetPosition() const { return position_; }
    void SetPosition(const plat::gfxx::D3DXVECTOR3& position) { position_ = position; }
    const plat::gfxx::D3DXVECTOR3& GetBasePosition() const { return basePosition_; }
    void SetBasePosition(const plat::gfxx::D3DXVECTOR3& position) { basePosition_ = position; }
    float GetAlpha(int index) const { return alpha_[index]; }
    bool IsFadingIn() const { return fadingIn_; }
    bool IsFadingOut() const { return fadingOut_; }
    bool NeedsUpdate() const { return updateFlags_[0] && updateFlags_[1]; }

private:
    std::vector<CloudPuff> puffs_;
    float alpha_[2] = {0.0f, 255.0f};
    bool fadingOut_ = false;
    bool fadingIn_ = false;
    float firstPair_[2] = {20.0f, 20.0f};
    float values_[6] = {128.0f, 128.0f, 128.0f, 128.0f, 128.0f, 128.0f};
    float halfHeight_ = 0.0f;
    float radius_ = 0.0f;
    plat::gfxx::D3DXVECTOR3 position_{0.0f, 0.0f, 0.0f};
    bool updateFlags_[2] = {false, false};
    float scale_ = 1.0f;
    float rotation_ = 0.0f;
    plat::gfxx::D3DXVECTOR3 basePosition_{0.0f, 0.0f, 0.0f};
};
