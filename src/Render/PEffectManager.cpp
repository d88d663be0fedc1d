/*
 * Keeps one process-wide manager, holding the effect cache and the parameter pool. The constructor
 * registers it, and the destructor clears the registration only if this manager is still the one
 * registered. The first pooled effect to compile fixes the eight shared handles; removing that
 * effect clears them, and they are not looked up again.
 */
#include "Render/PEffectManager.h"

#include <algorithm>
#include <iterator>

using namespace plat::gfxx;

namespace {

CPEffectManager* g_EffectManager = nullptr;

const char* const kSharedNames[CPEffectManager::kSharedHandleCount] = {
    "g_mViewInv",   "g_vLight",   "g_vLightColor", "g_mWorldViewProjection", "g_mViewProjection",
    "g_mWorldView", "g_vAmbient", "g_vCameraPos",
};

}  // namespace

CPEffectManager* GetEffectManager() { return g_EffectManager; }

CPEffectManager::CPEffectManager() {
    g_EffectManager = this;
    EffectPool* pool = nullptr;
    D3DXCreateEffectPool(&pool);
    pool_.reset(pool);
}

CPEffectManager::~CPEffectManager() {
    // The cache is emptied while the manager is still registered, so any effect destroyed here
    // still reaches RemoveEffect through GetEffectManager.
    cache_.Clear();
    if (g_EffectManager == this) {
        g_EffectManager = nullptr;
    }
}

CPRefPtr<CPEffect> CPEffectManager::GetEffect(const std::string& name) {
    return cache_.Get(CPEffect::KeyOf(name), name, "error.fx");
}

void CPEffectManager::RemoveEffect(const CPEffect& effect) {
    cache_.Remove(effect.GetCacheKey());
    if (&effect == sharedOwner_) {
        std::fill(std::begin(sharedHandles_), std::end(sharedHandles_), nullptr);
    }
}

void CPEffectManager::OfferSharedOwner(CPEffect& effect) {
    if (sharedOwner_ != nullptr) {
        return;
    }
    sharedOwner_ = &effect;
    for (int i = 0; i < kSharedHandleCount; ++i) {
        sharedHandles_[i] = effect.GetEffect()->GetParameterByName(nullptr, kSharedNames[i]);
    }
}
