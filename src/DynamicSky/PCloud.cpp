#include "DynamicSky/PCloud.h"

#include <algorithm>
#include <cmath>

#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/SkyLineReader.h"
#include "core/PFileReader.h"
#include "core/PLog.h"

using namespace plat::gfxx;

namespace {

// Running bounds of the puffs, starting at 0 on every side.
struct Bounds {
    D3DXVECTOR3 low{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 high{0.0f, 0.0f, 0.0f};

    void Take(const D3DXVECTOR3& centre, float extent) {
        low.x = std::min(low.x, centre.x - extent);
        low.y = std::min(low.y, centre.y - extent);
        low.z = std::min(low.z, centre.z - extent);
        high.x = std::max(high.x, centre.x + extent);
        high.y = std::max(high.y, centre.y + extent);
        high.z = std::max(high.z, centre.z + extent);
    }
};

float Reach(float low, float high) { return std::max(std::fabs(low), std::fabs(high)); }

}  // namespace

void CPCloud::Load(const std::string& name, float scale, float rotation) {
    CPFileReader file(CloudsPath(name));
    if (plat::Succeeded(file.Load())) {
        Read(name, file.GetData(), static_cast<int32_t>(file.GetLength()), scale, rotation);
    }
}

void CPCloud::Read(const std::string& name, const void* data, int32_t size, float scale, float rotation) {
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
    SkyLineReader reader(data, size);
    std::vector<D3DXVECTOR3> lightPoints;
    const int32_t pointCount = reader.ReadInt();
    for (int32_t i = 0; i < pointCount && !reader.HasRunOut(); ++i) {
        lightPoints.push_back(place(reader.ReadVector()));
    }
    Bounds bounds;
    const int32_t puffCount = reader.ReadInt();
    for (int32_t i = 0; i < puffCount && !reader.HasRunOut(); ++i) {
        CloudPuff puff;
        puff.centre = place(reader.ReadVector());
        reader.Next();
        puff.carriedInts[0] = reader.Int(0);
        puff.carriedInts[1] = reader.Int(1);
        puff.carriedValue = reader.ReadFloat();
        const int32_t light = reader.ReadInt();
        reader.Next();
        puff.width = reader.Float(0) * scale;
        puff.height = reader.Float(1) * scale;
        if (reader.HasRunOut()) {
            break;
        }
        puff.lightDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        if (light >= 0 && light < static_cast<int32_t>(lightPoints.size())) {
            const D3DXVECTOR3 away = puff.centre - lightPoints[static_cast<size_t>(light)];
            D3DXVec3Normalize(&puff.lightDirection, &away);
        }
        bounds.Take(puff.centre, std::sqrt(puff.width * puff.width + puff.height * puff.height));
        puffs_.push_back(puff);
    }
    halfHeight_ = 0.5f * Reach(bounds.low.z, bounds.high.z);
    radius_ = std::max({Reach(bounds.low.x, bounds.high.x), Reach(bounds.low.y, bounds.high.y),
                        Reach(bounds.low.z, bounds.high.z)});
    firstPair_[1] = reader.ReadFloat();
    firstPair_[0] = reader.ReadFloat();
    for (float& value : values_) {
        value = reader.ReadFloat();
    }
    if (reader.HasRunOut()) {
        LogMessage(GetLogStream(), 0, "Cloud file \"%s\" ends early; %zu puffs kept", name.c_str(), puffs_.size());
    }
}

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
