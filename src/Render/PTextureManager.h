#pragma once

#include <list>
#include <string>
#include <vector>

#include "Render/PResourceCache.h"
#include "Render/PTexture.h"

class CPTextureBlock;

// The single cache of textures, one for each file and options however the
// request spells them (CPTexture::KeyOf), and of texture blocks by ordered
// texture list. It also keeps the two textures "video" and "video1" through
// which video pictures are shown. Textures live on across loads while held.
class CPTextureManager {
public:
    CPTextureManager();
    ~CPTextureManager();
    CPTextureManager(const CPTextureManager&) = delete;
    CPTextureManager& operator=(const CPTextureManager&) = delete;

    // Never empty: a request that cannot be loaded is answered by "error.tga".
    CPRefPtr<CPTexture> GetTexture(const std::string& name);
    CPRefPtr<CPTextureBlock> GetTextureBlock(const std::vector<std::string>& names);

    // The texture cached under a key (CPTexture::KeyOf, FileKeyOf), if any.
    // The video textures are the players' and never stand for a file.
    CPTexture* FindTexture(const std::string& key) const;
    // Caches a texture made outside GetTexture under the key, but never in
    // the place of a video texture.
    void ShareTexture(CPTexture& texture, const std::string& key);
    void RemoveTexture(const CPTexture& texture);
    void RemoveBlock(const CPTextureBlock& block);

private:
    CPResourceCache<CPTexture> cache_;
    std::list<CPTextureBlock*> blocks_;
    CPRefPtr<CPTexture> video_;
    CPRefPtr<CPTexture> video1_;
};

CPTextureManager* GetTextureManager();
