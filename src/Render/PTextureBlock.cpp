/*
 * A dying block takes itself out of the texture manager, if one exists.
 */
#include "Render/PTextureBlock.h"

#include "Render/PTextureManager.h"

CPTextureBlock::~CPTextureBlock() {
    if (CPTextureManager* manager = GetTextureManager()) {
        manager->RemoveBlock(*this);
    }
}
