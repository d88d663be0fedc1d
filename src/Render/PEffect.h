#pragma once

#include <string>
#include <vector>

#include "Render/PDeviceResource.h"
#include "core/PRefPtr.h"
#include "platform/gfx/Unknown.h"
#include "platform/gfxx/Effect.h"

class CPFileReader;
class CPTextureBlock;

// One compiled effect made from a request text ("file.fx" optionally
// followed by ",shared"), with the handles the renderer feeds.
class CPEffect : public CPRefObject, public CPDeviceResource {
public:
    CPEffect() = default;
    ~CPEffect() override;

    int32_t GetObjectSize() const override { return sizeof(CPEffect); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    // True when the object holds a compiled effect afterwards. A missing file
    // is compiled from "simple.fx" instead, under the requested name.
    bool Load(const std::string& name);

    // What tells effects apart: the file a request names, under the file
    // lookup's key, and "shared", the one option that changes what is
    // built. Every spelling of a file, and any other option, is one effect.
    static std::string KeyOf(const std::string& name);
    // The key of the cache entry the effect was made for; empty for one
    // made outside the cache.
    const std::string& GetCacheKey() const { return cacheKey_; }
    void SetCacheKey(const std::string& key) { cacheKey_ = key; }
    // Binds the block's textures to "tex0", "tex1", ... as far as both go.
    void SetTextures(const CPTextureBlock& block);

    void OnLostDevice() override;
    void OnResetDevice() override;

    plat::gfxx::Effect* GetEffect() const { return effect_.get(); }
    plat::gfxx::D3DXHANDLE GetTimeHandle() const { return time_; }
    const std::string& GetName() const { return name_; }
    size_t GetTextureHandleCount() const { return textureHandles_.size(); }

private:
    void SetName(const std::string& name);
    bool Compile(const CPFileReader& file, bool pooled, int reportLine);
    void FindHandles();

    std::vector<plat::gfxx::D3DXHANDLE> textureHandles_;
    plat::gfx::Owned<plat::gfxx::Effect> effect_;
    plat::gfxx::D3DXHANDLE time_ = nullptr;
    std::string name_;
    std::string cacheKey_;
    std::string typeName_ = "CPEffect - ";
};
