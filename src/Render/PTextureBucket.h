#pragma once

#include "Render/PMaterial.h"
#include "Render/PQueueRecord.h"
#include "Render/PTextureBlock.h"

// One texture set used with an effect in a layer, and the material that
// combines them.
struct CPTextureBucket : CPQueueRecord {
    CPRefPtr<CPTextureBlock> textureBlock;
    CPRefPtr<CPMaterial> material;
};
