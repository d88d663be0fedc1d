#include "Render/PTextureManager.h"

#include <algorithm>

#include "Render/PTextureBlock.h"

namespace {

CPTextureManager* g_TextureManager = nullptr;

bool IsVideoName(const std::string& name) { return name == "video" || name == "video1"; }

// The manager's own video textures are known by their names as written;
// every other request by the file it loads.
std::string CacheKey(const std::string& name) { return IsVideoName(name) ? name : CPTexture::KeyOf(name); }

CPRefPtr<CPTexture> MakeVideoTexture(const std::string& name) {
    CPRefPtr<CPTexture> texture(new CPTexture);
    texture->SetName(name);
    return texture;
}

}  // namespace

CPTextureManager* GetTextureManager() { return g_TextureManager; }

CPTextureManager::CPTextureManager() {
    g_TextureManager = this;
    video_ = MakeVideoTexture("video");
    video1_ = MakeVideoTexture("video1");
    cache_.Insert("video", video_.Get());
    cache_.Insert("video1", video1_.Get());
}

CPTextureManager::~CPTextureManager() {
    // Cleared first, so the video textures' release finds no manager entry
    // to touch; textures and blocks still held later find no manager.
    g_TextureManager = nullptr;
    video_ = nullptr;
    video1_ = nullptr;
    cache_.Clear();
    blocks_.clear();
}

CPRefPtr<CPTexture> CPTextureManager::GetTexture(const std::string& name) {
    return cache_.Get(CacheKey(name), name, "error.tga");
}

CPTexture* CPTextureManager::FindTexture(const std::string& key) const {
    return IsVideoName(key) ? nullptr : cache_.Find(key);
}

void CPTextureManager::ShareTexture(CPTexture& texture, const std::string& key) {
    if (!IsVideoName(key)) {
        texture.SetCacheKey(key);
        cache_.Insert(key, &texture);
    }
}

CPRefPtr<CPTextureBlock> CPTextureManager::GetTextureBlock(const std::vector<std::string>& names) {
    std::vector<CPRefPtr<CPTexture>> textures;
    textures.reserve(names.size());
    for (const std::string& name : names) {
        textures.push_back(GetTexture(name));
    }
    for (CPTextureBlock* block : blocks_) {
        if (block->GetTextures() == textures) {
            return block;
        }
    }
    CPRefPtr<CPTextureBlock> block(new CPTextureBlock(textures));
    blocks_.push_back(block.Get());
    return block;
}

// The video textures are known by identity: a player renames them, and a
// failed request for the same name must still take its own entry out.
void CPTextureManager::RemoveTexture(const CPTexture& texture) {
    if (&texture != video_.Get() && &texture != video1_.Get()) {
        cache_.Remove(texture.GetCacheKey());
    }
}

void CPTextureManager::RemoveBlock(const CPTextureBlock& block) {
    const auto it = std::find(blocks_.begin(), blocks_.end(), &block);
    if (it != blocks_.end()) {
        blocks_.erase(it);
    }
}
