#pragma once

#include <memory>
#include <vector>

#include "Render/PEffect.h"
#include "Render/PTextureBucket.h"

// One effect used in a layer, with its texture buckets in the order they
// entered the queue.
struct CPEffectBucket : CPQueueRecord {
    CPRefPtr<CPEffect> effect;
    std::vector<std::unique_ptr<CPTextureBucket>> textures;

    CPTextureBucket& BucketFor(const CPTextureBlock* key) {
        return FindOrAddRecord<CPTextureBucket, CPTextureBlock>(textures, key,
                                       [](const CPTextureBucket& bucket) -> const CPTextureBlock* { return bucket.textureBlock.Get(); });
    }
};
