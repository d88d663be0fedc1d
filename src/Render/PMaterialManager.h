#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Render/PEffectManager.h"
#include "Render/PMaterial.h"
#include "Render/PTextureManager.h"

// The single source of materials: one shared material per equal layer,
// effect request and ordered list of texture requests. It owns the texture
// and effect managers.
class CPMaterialManager {
public:
    CPMaterialManager();
    ~CPMaterialManager();
    CPMaterialManager(const CPMaterialManager&) = delete;
    CPMaterialManager& operator=(const CPMaterialManager&) = delete;

    CPRefPtr<CPMaterial> GetMaterial(int32_t layer, const std::string& effect, const std::vector<std::string>& textures);
    void RemoveMaterial(const CPMaterial& material);
    // Empties every material's blocks of the frame.
    void ClearFrame();

    CPTextureManager& GetTextures() { return *textures_; }
    CPEffectManager& GetEffects() { return *effects_; }

private:
    std::list<CPMaterial*> materials_;
    std::unique_ptr<CPTextureManager> textures_;
    std::unique_ptr<CPEffectManager> effects_;
};

CPMaterialManager* GetMaterialManager();
