/*
 * Checks how CopyFrom copies a loaded model into another object, how flames start from a node's
 * flame type, and how burn materials spread through a tree. A fake particle service, OneFlame,
 * lives in the fixture and stays published while the fixture exists, so particle systems made
 * during loading and copying are FlameTasks that record their owner. Crate writes an animation, a
 * p3d mesh and a model description, then loads the model each test starts from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/ModelFixture.h"
#include "scene/PAnimatedObject.h"
#include "scene/PSprite.h"
#include "scene/ParticleSource.h"

namespace {

using meshwriter::MeshWriter;
using meshwriter::P3dNode;
using meshwriter::PartKey;
using meshwriter::PartTrack;
using plat::gfxx::D3DXVECTOR3;

// A task that does nothing on update and only records the object it was made for, so tests can
// check ownership.
class FlameTask : public CPTask {
public:
    void Update() override {}
    int32_t GetObjectSize() const override { return sizeof(*this); }
    const char* GetTypeName() const override { return "FlameTask"; }
    CPGameObject* owner = nullptr;
};

// The particle service as the scene sees it: one flame type (0).
class OneFlame : public CPParticleSource {
public:
    // Publishing on construction and clearing on destruction ties the service's lifetime to this
    // object.
    OneFlame() { Publish(this); }
    ~OneFlame() override { Publish(nullptr); }
    CPRefPtr<CPTask> CreateSystem(CPGameObject* owner, const std::vector<std::string>&, float) override {
        return Made(owner);
    }
    CPRefPtr<CPTask> CloneSystem(const CPTask&, CPGameObject* owner) override { return Made(owner); }
    // Only flame type 0 exists here; any other type gets no task.
    CPRefPtr<CPTask> CloneFlame(int32_t type, CPGameObject* owner) override {
        return type == 0 ? Made(owner) : nullptr;
    }

private:
    // Every create and clone goes through here, so each call returns a new task owned by the given
    // object.
    static CPRefPtr<CPTask> Made(CPGameObject* owner) {
        auto* const task = new FlameTask;
        task->owner = owner;
        return task;
    }
};

class ModelCopyTest : public scene_test::ModelFixture {
protected:
    // A crate (a p3d node with a box shape) holding a lid with an idle
    // animation, a sprite and a particle holder.
    CPRefPtr<CPGameObject> Crate() {
        P3dNode crate;
        crate.name = "crate";
        crate.position = D3DXVECTOR3(1, 0, 0);
        crate.geometry = scene_test::Triangle(0.0f);
        meshwriter::Collision box;
        box.size = D3DXVECTOR3(2, 2, 2);
        box.position = D3DXVECTOR3(0, 3, 0);
        crate.shapes = {box};
        // The lid starts as a copy of the crate with the box dropped, so it keeps the position and
        // geometry but has no shapes.
        P3dNode lid = crate;
        lid.name = "lid";
        lid.shapes.clear();
        crate.children.push_back(lid);
        PartKey key;
        key.time = 1.0f;
        key.matrix = plat::gfxx::IdentityMatrix();
        // Three identical keys with the identity matrix at time 1 make the lid's idle track.
        WriteBytes("data/animations/lid.anm", MeshWriter::PartAnimationFile({PartTrack{"lid", {key, key, key}}}));
        WriteMesh("crate.p3d", MeshWriter::P3dFile({crate}));
        // The description attaches the shine sprite to lid and the smoke particles to crate, adds
        // a lod entry, gives the lid an idle animation and flame type 0, and sets collision 0 in
        // the crate section.
        WriteModel("crate.rdf",
                   "mesh = crate.p3d\nsprite = shine, 0, 0, 1, 0.5, lid\npsystem = smoke, crate, 0, 0, 1, 0.5, "
                   "puff\nlod = null, 10\n[lid]\nanimation = idle,lid.anm\nflametype = 0\n[crate]\ncollision = 0\n");
        CPRefPtr<CPGameObject> model = library.LoadModel("crate.rdf", 0);
        EXPECT_TRUE(model);
        return model;
    }

    // Constructed with the fixture, so the service is published before Crate loads anything.
    OneFlame particles;
};

TEST_F(ModelCopyTest, ACopySharesWhatLoadsShareAndOwnsTheRest) {
    const CPRefPtr<CPGameObject> source = Crate();
    const CPRefPtr<CPGameObject> copy(new CPGameObject("blank"));
    copy->CopyFrom(source);

    EXPECT_EQ(copy->GetName(), "crate");
    EXPECT_EQ(copy->GetKind(), CPGameObject::KindMesh);
    // Material and mesh buffer are shared with the source; the physics data, checked below, is
    // not.
    EXPECT_EQ(MaterialOf(copy), MaterialOf(source));
    EXPECT_EQ(copy->GetRenderable()->GetMeshBuffer(), source->GetRenderable()->GetMeshBuffer());
    // The test expects the copy to drop the lod entry and to be collidable.
    EXPECT_TRUE(copy->GetLodEntries().empty());
    EXPECT_TRUE(copy->IsCollidable());
    ASSERT_EQ(copy->GetPartVolumes().size(), 1u);
    EXPECT_EQ(copy->GetPartVolumes()[0].GetLocalMatrix(), source->GetPartVolumes()[0].GetLocalMatrix());
    ASSERT_TRUE(copy->GetPhysicData());
    // The physics data is a new object whose owner is the copy, not the source.
    EXPECT_NE(copy->GetPhysicData(), source->GetPhysicData());
    EXPECT_EQ(copy->GetPhysicData()->GetOwner(), copy.Get());
    EXPECT_EQ(copy->GetPhysicData()->GetGeometries().size(), 1u);

    // Moving the copy to x 9 must leave the source's world matrix at its own x of 1.
    copy->SetPosition(D3DXVECTOR3(9, 0, 0));
    copy->UpdateTransform();
    source->UpdateTransform();
    EXPECT_EQ(source->GetWorldMatrix()._41, 1.0f);
    EXPECT_EQ(copy->GetWorldMatrix()._41, 9.0f);

    const CPRefPtr<CPGameObject> lid = copy->GetDirectChild("lid");
    ASSERT_TRUE(lid);
    // Children are new objects, and the lid's idle animation loops and drives the copied lid
    // rather than the source's.
    EXPECT_NE(lid, source->GetDirectChild("lid"));
    ASSERT_TRUE(lid->GetIdleAnimation());
    EXPECT_TRUE(lid->GetIdleAnimation()->IsLooping());
    EXPECT_EQ(lid->GetIdleAnimation()->GetTarget(), lid.Get());
    const CPRefPtr<CPGameObject> shine = lid->GetDirectChild("shine");
    ASSERT_TRUE(shine);
    EXPECT_EQ(shine->GetRenderable()->GetMaterial(), source->FindChild("shine")->GetRenderable()->GetMaterial());
    // The smoke's system is a new FlameTask whose owner is the copy's smoke node.
    const auto* smoke = static_cast<FlameTask*>(copy->GetDirectChild("smoke")->GetParticleSystem().Get());
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->owner, copy->GetDirectChild("smoke").Get());
}

TEST_F(ModelCopyTest, CopyingOverACopyLeavesOnlyTheNewParts) {
    const CPRefPtr<CPGameObject> copy(new CPGameObject("tile"));
    // A second CopyFrom replaces the whole copy: the name becomes the new model's, the crate's
    // children and physics go, and a null source changes nothing.
    copy->CopyFrom(Crate());
    WriteModel("plain.rdf", "mesh = empty\n");
    copy->CopyFrom(library.LoadModel("plain.rdf", 0));
    EXPECT_EQ(copy->GetName(), "empty");
    EXPECT_TRUE(copy->GetChildren().empty());
    EXPECT_FALSE(copy->GetPhysicData());
    copy->CopyFrom(nullptr);
    EXPECT_EQ(copy->GetName(), "empty");
}

TEST_F(ModelCopyTest, AFlameStartsOnceWhereAFlameTypeIsSet) {
    const CPRefPtr<CPGameObject> crate = Crate();
    const CPRefPtr<CPGameObject> lid = crate->GetDirectChild("lid");
    // OneFlame has no type 7, so the crate gets no flame, while the lid's flametype 0 from its
    // section does make one.
    crate->SetFlameType(7);
    crate->StartFlame();
    EXPECT_FALSE(crate->GetDirectChild("flame")) << "a flame type the flame list does not have";
    const CPRefPtr<CPGameObject> flame = lid->GetDirectChild("flame");
    ASSERT_TRUE(flame);
    EXPECT_EQ(flame->GetKind(), CPGameObject::KindParticles);
    const CPRefPtr<CPTask> system = flame->GetParticleSystem();
    EXPECT_TRUE(kernel_.IsRunning(system.Get()));
    // The flame task runs in the kernel with order key 200 and is owned by the flame node.
    EXPECT_EQ(system->GetOrderKey(), 200);
    EXPECT_EQ(static_cast<FlameTask*>(system.Get())->owner, flame.Get());

    // Starting again adds no second flame to the lid.
    crate->StartFlame();
    EXPECT_EQ(lid->GetChildren().size(), 2u) << "the sprite and one flame";
}

TEST_F(ModelCopyTest, BurningChangesMeshAndAnimatedPartsOnly) {
    const CPRefPtr<CPGameObject> crate = Crate();
    const CPRefPtr<CPMaterial> burnt = materials_->GetMaterial(20, "simple.fx", {"burnt.tga"});
    const CPRefPtr<CPGameObject> shine = crate->FindChild("shine");
    const CPRefPtr<CPMaterial> shineBefore = shine->GetRenderable()->GetMaterial();
    const CPRefPtr<CPGameObject> walker(new CPGameObject(CPGameObject::KindAnimatedMesh, "walker"));
    walker->SetRenderable(new CPAnimatedObject);
    crate->GetDirectChild("lid")->AddChild(walker);
    // Every object gets the burn material, the shine sprite included.
    for (const CPRefPtr<CPGameObject>& object : {crate, crate->GetDirectChild("lid"), shine, walker}) {
        object->SetBurnMaterial(burnt);
    }
    // Applying from the root reaches the mesh, its child mesh and the animated walker, but the
    // sprite keeps its material.
    crate->ApplyBurnMaterial();
    EXPECT_EQ(MaterialOf(crate), burnt.Get());
    EXPECT_EQ(MaterialOf(crate->GetDirectChild("lid")), burnt.Get());
    EXPECT_EQ(MaterialOf(walker), burnt.Get());
    EXPECT_EQ(shine->GetRenderable()->GetMaterial(), shineBefore);
}

}  // namespace
