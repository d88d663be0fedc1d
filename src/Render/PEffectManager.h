#pragma once

#include <string>

#include "Render/PEffect.h"
#include "Render/PResourceCache.h"
#include "platform/gfxx/EffectPool.h"

// The single cache that turns effect request texts into shared effects,
// and the one pool in which "shared" effects share their parameters.
class CPEffectManager {
public:
    static constexpr int kSharedHandleCount = 8;

    CPEffectManager();
    ~CPEffectManager();
    CPEffectManager(const CPEffectManager&) = delete;
    CPEffectManager& operator=(const CPEffectManager&) = delete;

    // The cached effect for the file and option the text names
    // (CPEffect::KeyOf), else a new one; a request that cannot be compiled
    // is answered by "error.fx".
    CPRefPtr<CPEffect> GetEffect(const std::string& name);
    // Drops the entry under the effect's cache key, whatever it holds.
    void RemoveEffect(const CPEffect& effect);

    plat::gfxx::EffectPool* GetPool() const { return pool_.get(); }
    // The first effect compiled into the pool: its shared handles are looked
    // up once and kept. The owner is never chosen again, and its handles are
    // dropped when it goes, since they point into it.
    void OfferSharedOwner(CPEffect& effect);
    // For identity only; it may be gone.
    const CPEffect* GetSharedOwner() const { return sharedOwner_; }
    plat::gfxx::D3DXHANDLE GetSharedHandle(int index) const { return sharedHandles_[index]; }

private:
    CPResourceCache<CPEffect> cache_;
    plat::gfx::Owned<plat::gfxx::EffectPool> pool_;
    const CPEffect* sharedOwner_ = nullptr;
    plat::gfxx::D3DXHANDLE sharedHandles_[kSharedHandleCount] = {};
};

CPEffectManager* GetEffectManager();
