#pragma once

#include <string>
#include <vector>

#include "Render/PEffect.h"
#include "Render/PTextureBlock.h"

class CPIVBlock;

// What a drawable names to be drawn: an effect, a texture block and a render
// layer. During a frame it collects the render blocks holding its geometry.
class CPMaterial : public CPRefObject {
public:
    CPMaterial(int32_t layer, CPEffect* effect, CPTextureBlock* textureBlock);
    ~CPMaterial() override;

    int32_t GetObjectSize() const override { return sizeof(CPMaterial); }
    const char* GetTypeName() const override { return typeName_.c_str(); }

    // Keeps a block of this frame that holds geometry (the caller leaves out
    // empty ones). True when the material is not in the render queue yet:
    // it counts as queued from now on, and the caller enters it.
    bool AddBlock(CPIVBlock* block);
    void ClearBlocks() { blocks_.clear(); }

    CPEffect* GetEffect() const { return effect_.Get(); }
    CPTextureBlock* GetTextureBlock() const { return textureBlock_.Get(); }
    const std::vector<CPIVBlock*>& GetBlocks() const { return blocks_; }
    int32_t GetLayer() const { return layer_; }
    bool IsQueued() const { return queued_; }
    void SetQueued(bool queued) { queued_ = queued; }

private:
    CPRefPtr<CPEffect> effect_;
    CPRefPtr<CPTextureBlock> textureBlock_;
    std::vector<CPIVBlock*> blocks_;
    int32_t layer_;
    bool queued_ = false;
    std::string typeName_;
};
