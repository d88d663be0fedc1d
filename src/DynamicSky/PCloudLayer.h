#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "DynamicSky/PCloud.h"

// A named group of clouds that a weather state shows.
class CPCloudLayer {
public:
    struct Entry {
        std::unique_ptr<CPCloud> cloud;
        float value = 0.0f;  // carried along only
    };

    CPCloudLayer() = default;
    virtual ~CPCloudLayer() = default;
    CPCloudLayer(const CPCloudLayer&) = delete;
    CPCloudLayer& operator=(const CPCloudLayer&) = delete;

    // Reads the layer file of the clouds folder and loads its clouds, within
    // the load under way or one of its own; one that cannot be read leaves
    // the layer empty.
    void Load(const std::string& name);
    // The same from a layer file's text. The cloud files are read through
    // the load. A file cut short keeps the clouds read whole, with a log
    // line; a cloud that would take the layer past its puffs is left out
    // with those after it, with a log line.
    void Read(const std::string& name, const void* data, int32_t size);

    // Shown and hiding flags, and every cloud shown or hidden.
    void SetVisible(bool show, bool setAlpha);
    // Every cloud back at its base position plus the layer's offset.
    void PlaceClouds();

    const std::vector<Entry>& GetClouds() const { return clouds_; }
    const plat::gfxx::D3DXVECTOR3& GetOffset() const { return offset_; }
    bool IsShown() const { return shown_; }
    bool IsHiding() const { return hiding_; }

private:
    template <class Body>
    void Build(const std::string& name, Body&& body);
    void ReadClouds(const std::string& name, const void* data, int32_t size, AssetLoad& load);

    std::vector<Entry> clouds_;
    plat::gfxx::D3DXVECTOR3 offset_{0.0f, 0.0f, 0.0f};
    float carriedFloat_ = 0.0f;
    int32_t carriedInt_ = 0;
    plat::gfxx::D3DXVECTOR3 carriedVector_{0.0f, 0.0f, 0.0f};
    float carriedLast_ = 0.0f;
    bool shown_ = false;
    bool hiding_ = false;
};
