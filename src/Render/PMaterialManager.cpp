/*
 * Hands out one shared material per layer, effect and texture block, looking up the effect and
 * texture block through the two owned managers and reusing a listed material when all three match.
 * The constructor makes this instance the one returned by GetMaterialManager, and the destructor
 * clears that only while it still points here.
 */
#include "Render/PMaterialManager.h"

#include <algorithm>

namespace {
CPMaterialManager* g_MaterialManager = nullptr;
}

CPMaterialManager* GetMaterialManager() { return g_MaterialManager; }

CPMaterialManager::CPMaterialManager()
    : textures_(std::make_unique<CPTextureManager>()), effects_(std::make_unique<CPEffectManager>()) {
    g_MaterialManager = this;
}

CPMaterialManager::~CPMaterialManager() {
    // The managers go before the list. Clearing the list only drops raw pointers and destroys no
    // material.
    textures_.reset();
    effects_.reset();
    materials_.clear();
    if (g_MaterialManager == this) {
        g_MaterialManager = nullptr;
    }
}

CPRefPtr<CPMaterial> CPMaterialManager::GetMaterial(int32_t layer, const std::string& effectName,
                                                    const std::vector<std::string>& textureNames) {
    const CPRefPtr<CPEffect> effect = effects_->GetEffect(effectName);
    const CPRefPtr<CPTextureBlock> block = textures_->GetTextureBlock(textureNames);
    // Linear search comparing effect and block by address, so a match needs the managers to return
    // the same objects for equal names.
    for (CPMaterial* material : materials_) {
        if (material->GetLayer() == layer && material->GetEffect() == effect.Get() &&
            material->GetTextureBlock() == block.Get()) {
            return material;
        }
    }
    CPRefPtr<CPMaterial> material(new CPMaterial(layer, effect.Get(), block.Get()));
    // The list keeps only a raw pointer and does not own the material. Entries leave it through
    // RemoveMaterial.
    materials_.push_back(material.Get());
    return material;
}

void CPMaterialManager::RemoveMaterial(const CPMaterial& material) {
    // Matches by address. A material that is not listed is ignored.
    const auto it = std::find(materials_.begin(), materials_.end(), &material);
    if (it != materials_.end()) {
        materials_.erase(it);
    }
}

void CPMaterialManager::ClearFrame() {
    for (CPMaterial* material : materials_) {
        material->ClearBlocks();
    }
}
