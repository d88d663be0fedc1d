/*
 * Turns a parsed cloud shape into a cloud's placed puffs and records the cloud's extent and fade
 * state. Build does all the placing, and Read is Build applied to ReadCloudShape's result.
 * SetShown only sets the flags and alphas that the layer reads back.
 */
#include "DynamicSky/PCloud.h"

#include <algorithm>
#include <cmath>

using namespace plat::gfxx;

namespace {

// Running bounds of the puffs, starting at 0 on every side.
struct Bounds {
    D3DXVECTOR3 low{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 high{0.0f, 0.0f, 0.0f};

    // Each axis widens to cover the centre plus or minus the extent. Because the bounds start at
    // 0, the origin is always inside them.
    void Take(const D3DXVECTOR3& centre, float extent) {
        low.x = std::min(low.x, centre.x - extent);
        low.y = std::min(low.y, centre.y - extent);
        low.z = std::min(low.z, centre.z - extent);
        high.x = std::max(high.x, centre.x + extent);
        high.y = std::max(high.y, centre.y + extent);
        high.z = std::max(high.z, centre.z + extent);
    }
};

// Gives the distance of the farther side from 0; for example, low -3 and high 2 give 3.
float Reach(float low, float high) { return std::max(std::fabs(low), std::fabs(high)); }

}  // namespace

void CPCloud::Read(const std::string& name, const void* data, int32_t size, float scale, float rotation) {
    Build(ReadCloudShape(name, data, size), scale, rotation);
}

void CPCloud::Build(const CloudShape& shape, float scale, float rotation) {
    scale_ = scale;
    rotation_ = rotation;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, rotation);
    const auto place = [&](const D3DXVECTOR3& point) {
        const D3DXVECTOR3 scaled = point * scale;
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &scaled, &turn);
        return out;
    };
    Bounds bounds;
    puffs_.clear();
    puffs_.reserve(shape.puffs.size());
    for (const CloudShapePuff& read : shape.puffs) {
        CloudPuff puff;
        puff.centre = place(read.centre);
        puff.carriedInts[0] = read.carriedInts[0];
        puff.carriedInts[1] = read.carriedInts[1];
        puff.carriedValue = read.carriedValue;
        puff.width = read.width * scale;
        puff.height = read.height * scale;
        puff.lightDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        if (read.lit) {
            // Both ends go through the same scale and turn, so the direction is measured in the
            // placed frame. An unlit puff keeps the zero direction.
            const D3DXVECTOR3 away = puff.centre - place(read.lightPoint);
            D3DXVec3Normalize(&puff.lightDirection, &away);
        }
        // A puff's extent is its width-height diagonal, so width 3 and height 4 reach 5 along
        // every axis.
        bounds.Take(puff.centre, std::sqrt(puff.width * puff.width + puff.height * puff.height));
        puffs_.push_back(puff);
    }
    halfHeight_ = 0.5f * Reach(bounds.low.z, bounds.high.z);
    radius_ = std::max({Reach(bounds.low.x, bounds.high.x), Reach(bounds.low.y, bounds.high.y),
                        Reach(bounds.low.z, bounds.high.z)});
    // The first pair is stored swapped: closing[0] goes to index 1 and closing[1] to index 0.
    firstPair_[1] = shape.closing[0];
    firstPair_[0] = shape.closing[1];
    std::copy(shape.closing + 2, shape.closing + 8, values_);
}

// A layer calls this; NeedsUpdate turns true here because both update flags are set together.
void CPCloud::SetShown(bool show, bool setAlpha) {
    fadingOut_ = !show;
    fadingIn_ = show;
    if (setAlpha) {
        alpha_[0] = show ? 255.0f : 0.0f;
        alpha_[1] = show ? 0.0f : 255.0f;
    }
    updateFlags_[0] = true;
    updateFlags_[1] = true;
}
