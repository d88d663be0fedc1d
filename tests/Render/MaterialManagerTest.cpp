/*
 * Checks how the material manager shares materials. A material is found again by its layer, effect
 * text and texture list, and a released one is revived until CollectGarbage runs. The tests also
 * cover the per-frame queue of blocks and the texture manager's shared objects and fallbacks.
 * SetUp writes shad2.fx with two texture slots before any material asks for it.
 */
#include <gtest/gtest.h>

#include "MaterialsFixture.h"

namespace rendertest {
namespace {

using Names = std::vector<std::string>;

class MaterialManagerTest : public MaterialsFixture {
protected:
    void SetUp() override {
        OpenMaterials(true);
        WriteEffect("shad2.fx", EffectText("texture tex0; texture tex1;"));
    }
    // Lets each request read as layer, effect text and texture names.
    CPRefPtr<CPMaterial> Get(int32_t layer, const std::string& effect, const Names& textures) {
        return materials_->GetMaterial(layer, effect, textures);
    }
};

TEST_F(MaterialManagerTest, EqualRequestsShareOneMaterial) {
    CPRefPtr<CPMaterial> material = Get(16, "shad2.fx", {});
    EXPECT_EQ(Get(16, "shad2.fx", {}), material);
    EXPECT_STREQ(material->GetTypeName(), "CPMaterial - shad2.fx");
    // Another layer makes another material, yet the effect and the texture block are still shared.
    CPRefPtr<CPMaterial> otherLayer = Get(20, "shad2.fx", {});
    EXPECT_NE(otherLayer.Get(), material.Get());
    EXPECT_EQ(otherLayer->GetEffect(), material->GetEffect());
    EXPECT_EQ(otherLayer->GetTextureBlock(), material->GetTextureBlock());
    EXPECT_EQ(material->GetTextureBlock()->GetCount(), 0);
}

TEST_F(MaterialManagerTest, TextureOrderAndEffectOptionsMakeOtherMaterials) {
    CPRefPtr<CPMaterial> ab = Get(16, "shad2.fx", {"a.tga", "b.tga"});
    EXPECT_EQ(Get(16, "shad2.fx", {"a.tga", "b.tga"}), ab);
    CPRefPtr<CPMaterial> ba = Get(16, "shad2.fx", {"b.tga", "a.tga"});
    EXPECT_NE(ba.Get(), ab.Get());
    EXPECT_NE(ba->GetTextureBlock(), ab->GetTextureBlock());
    // The two blocks differ but reuse the same texture objects: a.tga sits second in one block and
    // first in the other.
    EXPECT_EQ(ba->GetTextureBlock()->GetTextures()[1], ab->GetTextureBlock()->GetTextures()[0]);
    // Effect options and texture options are both part of the key.
    EXPECT_NE(Get(16, "shad2.fx,shared", {"a.tga", "b.tga"}).Get(), ab.Get());
    EXPECT_NE(Get(16, "shad2.fx", {"a.tga,nomip", "b.tga"}).Get(), ab.Get());
}

TEST_F(MaterialManagerTest, ReleasedMaterialIsRevivedInThePassAndLeavesAfter) {
    // The temporary reference is dropped at once, yet asking again before CollectGarbage returns
    // the same object.
    CPMaterial* first = Get(16, "shad2.fx", {"a.tga"}).Get();
    EXPECT_EQ(Get(16, "shad2.fx", {"a.tga"}).Get(), first);
    CollectGarbage();
    CPRefPtr<CPMaterial> again = Get(16, "shad2.fx", {"a.tga"});
    // After collection the request is built afresh and holds a single reference, the caller's own.
    EXPECT_EQ(again->GetRefCount(), 1);
    EXPECT_EQ(again->GetLayer(), 16);
    EXPECT_EQ(again->GetTextureBlock()->GetCount(), 1);
}

TEST_F(MaterialManagerTest, BlocksAreQueuedOnceAndClearedByTheFrame) {
    CPRefPtr<CPMaterial> material = Get(16, "shad2.fx", {});
    // Made-up addresses that serve only as distinct markers, compared by address.
    auto* first = reinterpret_cast<CPIVBlock*>(0x10);
    auto* second = reinterpret_cast<CPIVBlock*>(0x20);
    // Only the first block of a frame returns true and marks the material queued; later blocks are
    // appended after it.
    EXPECT_TRUE(material->AddBlock(first));
    EXPECT_FALSE(material->AddBlock(second));
    EXPECT_EQ(material->GetBlocks(), (std::vector<CPIVBlock*>{first, second}));
    // ClearFrame empties the blocks but leaves the queued flag set, so the flag must be cleared
    // before AddBlock returns true again.
    materials_->ClearFrame();
    EXPECT_TRUE(material->GetBlocks().empty());
    EXPECT_TRUE(material->IsQueued());
    material->SetQueued(false);
    EXPECT_TRUE(material->AddBlock(first));
}

TEST_F(MaterialManagerTest, MaterialOutlivingTheManagerIsDestroyedSafely) {
    CPRefPtr<CPMaterial> material = Get(16, "shad2.fx", {"a.tga"});
    // The manager goes first, and the material's last release and collection must still finish
    // without failing.
    materials_.reset();
    material = nullptr;
    CollectGarbage();
    SUCCEED();
}

TEST_F(MaterialManagerTest, TextureRequestsShareObjectsAndFallBackToError) {
    // A missing file gives a texture named error.tga that still has a real device texture. Later
    // requests with the same text share that texture, while the nomip option makes a separate
    // object.
    CPRefPtr<CPTexture> missing = Textures().GetTexture("missing.tga");
    EXPECT_EQ(missing->GetName(), "error.tga");
    EXPECT_NE(missing->GetTexture(), nullptr);
    EXPECT_EQ(Textures().GetTexture("missing.tga"), missing);
    EXPECT_NE(Textures().GetTexture("missing.tga,nomip"), missing);
    // The video textures are the manager's own and read no file.
    CPRefPtr<CPTexture> video = Textures().GetTexture("video");
    EXPECT_EQ(video->GetName(), "video");
    EXPECT_EQ(video->GetBaseTexture(), nullptr);
    EXPECT_EQ(Textures().GetTexture("video"), video);
    EXPECT_EQ(Textures().GetTextureBlock({}), Textures().GetTextureBlock({}));
    // A name too short for the jpg and png candidates is looked up as it is.
    EXPECT_EQ(Textures().GetTexture("a")->GetName(), "error.tga");
}

}  // namespace
}  // namespace rendertest
