#include "DynamicSky/PCloudLayer.h"

#include "DynamicSky/PSkyWeather.h"
#include "DynamicSky/SkyLineReader.h"
#include "core/PFileReader.h"
#include "core/PLog.h"

void CPCloudLayer::Load(const std::string& name) {
    CPFileReader file(CloudsPath(name));
    if (plat::Succeeded(file.Load())) {
        Read(name, file.GetData(), static_cast<int32_t>(file.GetLength()));
    }
}

void CPCloudLayer::Read(const std::string& name, const void* data, int32_t size) {
    SkyLineReader reader(data, size);
    offset_ = reader.ReadVector();
    carriedFloat_ = reader.ReadFloat();
    carriedInt_ = reader.ReadInt();
    carriedVector_ = reader.ReadVector();
    carriedLast_ = reader.ReadFloat();
    const int32_t count = reader.ReadInt();
    for (int32_t i = 0; i < count && !reader.HasRunOut(); ++i) {
        const std::string cloudName = reader.ReadName();
        const plat::gfxx::D3DXVECTOR3 position = reader.ReadVector();
        const float scale = reader.ReadFloat();
        const float rotation = reader.ReadFloat();
        const float value = reader.ReadFloat();
        if (reader.HasRunOut()) {
            break;
        }
        auto cloud = std::make_unique<CPCloud>();
        cloud->Load(cloudName, scale, rotation);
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
        entry.cloud->SetShown(show, setAlpha);
    }
}

void CPCloudLayer::PlaceClouds() {
    for (const Entry& entry : clouds_) {
        entry.cloud->SetPosition(entry.cloud->GetBasePosition() + offset_);
    }
}
