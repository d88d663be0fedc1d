/*
 * Reads a layer file and builds its clouds, sharing each cloud's shape through the asset load.
 * Load and Read both run ReadClouds inside AssetLoad::Build. ReadClouds reads a header of carried
 * values and the offset, then one group of fields per cloud, and counts puffs against the layer's
 * cap as it goes.
 */
#include "DynamicSky/PCloudLayer.h"

#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/SkyLineReader.h"
#include "core/AssetLoad.h"
#include "core/Budgets.h"
#include "core/PLog.h"
#include "core/TextUtils.h"

void CPCloudLayer::Load(const std::string& name) {
    Build(name, [&](AssetLoad& load) {
        const auto file = load.Read(CloudsPath(name), "Cloud layer " + name);
        if (file->read) {
            ReadClouds(name, file->bytes.data(), static_cast<int32_t>(file->bytes.size()), load);
        }
    });
}

void CPCloudLayer::Read(const std::string& name, const void* data, int32_t size) {
    Build(name, [&](AssetLoad& load) { ReadClouds(name, data, size, load); });
}

// A layer refused for the memory it would take has no clouds.
template <class Body>
void CPCloudLayer::Build(const std::string& name, Body&& body) {
    AssetLoad::Build("Cloud layer " + CloudsPath(name), body, [this] { clouds_.clear(); });
}

void CPCloudLayer::ReadClouds(const std::string& name, const void* data, int32_t size, AssetLoad& load) {
    SkyLineReader reader(data, size);
    size_t held = 0;
    offset_ = reader.ReadVector();
    carriedFloat_ = reader.ReadFloat();
    carriedInt_ = reader.ReadInt();
    carriedVector_ = reader.ReadVector();
    carriedLast_ = reader.ReadFloat();
    const int32_t count = reader.ReadInt();
    // A negative count reads no clouds, and run-out stops a large count early.
    for (int32_t i = 0; i < count && !reader.HasRunOut(); ++i) {
        const std::string cloudName = reader.ReadName();
        const plat::gfxx::D3DXVECTOR3 position = reader.ReadVector();
        const float scale = reader.ReadFloat();
        const float rotation = reader.ReadFloat();
        const float value = reader.ReadFloat();
        // A cloud whose fields ran out is not made, so no shape is loaded for a half-read entry.
        if (reader.HasRunOut()) {
            break;
        }
        const std::shared_ptr<const CloudShape> shape = LoadCloudShape(load, cloudName);
        const size_t puffs = shape->puffs.size();
        // Written as a subtraction so that held plus puffs cannot overflow. Held never passes the
        // cap, so the difference never wraps. For example, with a cap of 100 and 90 held, a
        // 15-puff cloud is refused but a 10-puff one fits.
        if (puffs > kMostPuffsPerLayer - held) {
            LogMessage(GetLogStream(), 0,
                       "Cloud layer file \"%s\": cloud %d (\"%s\") would take it past the %zu puffs it may hold; it "
                       "and the clouds after it are left out",
                       name.c_str(), i + 1, ClipForLog(cloudName).c_str(), kMostPuffsPerLayer);
            break;
        }
        held += puffs;
        auto cloud = std::make_unique<CPCloud>();
        cloud->Build(*shape, scale, rotation);
        // The position includes the layer offset. The base position keeps the raw value so
        // PlaceClouds can add the offset again later.
        cloud->SetPosition(position + offset_);
        cloud->SetBasePosition(position);
        clouds_.push_back(Entry{std::move(cloud), value});
    }
    if (reader.HasRunOut()) {
        LogMessage(GetLogStream(), 0, "Cloud layer file \"%s\" ends early; %zu clouds kept", name.c_str(),
                   clouds_.size());
    }
}

void CPCloudLayer::SetVisible(bool show, bool setAlpha) {
    shown_ = show;
    hiding_ = !show;
    for (const Entry& entry : clouds_) {
        // Each cloud gets the same show and alpha setting; the layer's own flags only record the
        // last call.
        entry.cloud->SetShown(show, setAlpha);
    }
}

void CPCloudLayer::PlaceClouds() {
    for (const Entry& entry : clouds_) {
        entry.cloud->SetPosition(entry.cloud->GetBasePosition() + offset_);
    }
}
