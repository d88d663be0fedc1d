/*
 * Names the material after its effect for GetTypeName, removes it from the material manager when
 * destroyed, and collects blocks, returning true only for the first block added while unqueued.
 */
#include "Render/PMaterial.h"

#include "Render/PMaterialManager.h"

CPMaterial::CPMaterial(int32_t layer, CPEffect* effect, CPTextureBlock* textureBlock)
    : effect_(effect), textureBlock_(textureBlock), layer_(layer) {
    typeName_ = "CPMaterial - " + (effect != nullptr ? effect->GetName() : std::string());
}

CPMaterial::~CPMaterial() {
    if (CPMaterialManager* manager = GetMaterialManager()) {
        manager->RemoveMaterial(*this);
    }
}

bool CPMaterial::AddBlock(CPIVBlock* block) {
    blocks_.push_back(block);
    if (queued_) {
        return false;
    }
    queued_ = true;
    return true;
}
