#pragma once

#include <memory>
#include <vector>

#include "Render/PBaseCamera.h"
#include "Render/PEffectBucket.h"

// One render layer: its camera, its optional world matrix and its effect
// buckets in the order they entered the queue.
struct CPRenderLayer : CPQueueRecord {
    int32_t number = 0;
    CPRefPtr<CPBaseCamera> camera;
    bool hasWorld = false;
    plat::gfxx::D3DXMATRIX world;
    std::vector<std::unique_ptr<CPEffectBucket>> effects;

    CPEffectBucket& BucketFor(const CPEffect* key) {
        return FindOrAddRecord<CPEffectBucket, CPEffect>(effects, key,
                                       [](const CPEffectBucket& bucket) -> const CPEffect* { return bucket.effect.Get(); });
    }
};
