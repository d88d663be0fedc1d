/*
 * Exercises CPRenderObject, the mesh part an object renders. FillVertices writes the part's
 * vertices, placed by the owner's world matrix, and its indices, offset by a base, into buffers
 * the caller sizes from GetVertexCount and GetIndexCount. The fixture gives the part one triangle
 * and places its owner at (10, 0, 0), so vertex (1, 0, 0) fills as x = 11. Further tests cover
 * when placement is redone, batching, 16-bit index wrapping, the modifier chain, copying, and
 * which changes clear the fill mark set after a fill.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "scene/PGameObject.h"
#include "scene/PRenderObject.h"
#include "scene/SceneObjects.h"

namespace {

using plat::gfxx::D3DXMATRIX;
using plat::gfxx::D3DXVECTOR3;

// Normal (0, 0, 1) and fixed colours and texture coordinates, so tests can check that these pass
// through unchanged.
CPVertex Vertex(float x, float y, float z, uint32_t diffuse = 0xFF102030) {
    return CPVertex{x, y, z, 0, 0, 1, diffuse, 0xFF00FF00, 0.25f, 0.75f, 0, 0};
}

// Adds to or doubles the first texture coordinate, to tell the modifiers'
// order apart.
class UModifier : public CPVertexModifier {
public:
    explicit UModifier(bool doubles) : doubles_(doubles) {}
    void Update(float) override {}
    void Apply(CPVertex* destination, const CPVertex* source, int32_t count) override {
        // The two kinds change u0 differently, so the final value shows which ran first: from
        // 0.25, adding then doubling gives 2.5, while doubling then adding gives 1.5.
        ForEachVertex(destination, source, count, [this](CPVertex& v) { v.u0 = doubles_ ? v.u0 * 2 : v.u0 + 1; });
    }
    // Clone copies the doubles_ flag, so a copied part gets an equivalent modifier of its own.
    std::unique_ptr<CPVertexModifier> Clone() const override { return std::make_unique<UModifier>(*this); }

private:
    bool doubles_;
};

class RenderObjectTest : public ::testing::Test {
protected:
    RenderObjectTest() {
        owner->SetRenderable(mesh);
        mesh->SetGeometry({Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(0, 1, 0)}, {0, 1, 2});
        owner->SetPosition(D3DXVECTOR3(10, 0, 0));
        owner->UpdateTransform();
    }
    void TearDown() override { CollectGarbage(); }

    // What the next frame gets: as many vertices and indices as counted.
    std::vector<CPVertex> Fill(uint16_t base = 0) {
        // Pre-filled with -7 and 0xEEEE so any slot the fill leaves untouched stands out.
        std::vector<CPVertex> vertices(mesh->GetVertexCount(), Vertex(-7, -7, -7));
        indices.assign(mesh->GetIndexCount(), 0xEEEE);
        mesh->FillVertices(vertices.data(), indices.data(), base, 0);
        return vertices;
    }

    CPRefPtr<CPGameObject> owner{new CPGameObject(CPGameObject::KindMesh, "node")};
    CPRefPtr<CPRenderObject> mesh{new CPRenderObject(owner.Get())};
    std::vector<uint16_t> indices;
};

TEST_F(RenderObjectTest, VerticesArePlacedAgainOnlyAfterTheOwnerMoved) {
    ASSERT_TRUE(owner->IsGeometryChanged());
    std::vector<CPVertex> vertices = Fill();
    // Filling clears the owner's geometry-changed flag.
    EXPECT_FALSE(owner->IsGeometryChanged());
    EXPECT_EQ(vertices[1].x, 11.0f);
    EXPECT_EQ(vertices[1].diffuse, 0xFF102030u);
    EXPECT_EQ(vertices[1].specular, 0xFF00FF00u);
    EXPECT_EQ(vertices[1].v0, 0.75f);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2}));

    // A new position not yet brought into the matrices: the same vertices.
    owner->SetPosition(D3DXVECTOR3(20, 0, 0));
    // SetPosition alone leaves the world matrix as it was, so the fill still places at 10 + 1 =
    // 11; after UpdateTransform it gives 21.
    EXPECT_EQ(Fill()[1].x, 11.0f);
    owner->UpdateTransform();
    EXPECT_EQ(Fill()[1].x, 21.0f);
    EXPECT_EQ(*mesh->GetWorldMatrix(), owner->GetWorldMatrix()) << "the world matrix reaches the mesh part";
}

// A part held past its object (the physics service holds a level's
// ground) keeps what it last placed and never reaches back to the object.
TEST_F(RenderObjectTest, APartThatOutlivesItsOwnerFillsWhatItLastPlaced) {
    ASSERT_EQ(Fill()[1].x, 11.0f);
    owner->SetPosition(D3DXVECTOR3(20, 0, 0));
    owner->UpdateTransform();
    owner = nullptr;
    CollectGarbage();
    // The owner moved to x = 20 but was freed before any fill, so the part still fills with its
    // last placement, 11, not 21.
    EXPECT_EQ(Fill()[1].x, 11.0f);
}

TEST_F(RenderObjectTest, NormalsTurnWithTheOwner) {
    owner->SetRotation(scene_test::RotationZ(plat::gfxx::D3DX_PI / 2));
    owner->UpdateTransform();
    const CPVertex moved = Fill()[1];
    EXPECT_NEAR(moved.x, 10.0f, 1e-5f);
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0), and the owner's offset then gives (10,
    // 1, 0); a normal along z is unchanged by the turn.
    EXPECT_NEAR(moved.y, 1.0f, 1e-5f);
    EXPECT_NEAR(moved.nz, 1.0f, 1e-6f);
}

TEST_F(RenderObjectTest, ABatchedPartWritesNothing) {
    mesh->SetBatchFlag(true);
    const std::vector<CPVertex> vertices = Fill();
    EXPECT_EQ(vertices[0].x, -7.0f);
    // A batched part leaves both buffers untouched and does not clear the owner's geometry-changed
    // flag.
    EXPECT_EQ(indices[0], 0xEEEE);
    EXPECT_TRUE(owner->IsGeometryChanged()) << "the owner's flag stays for later";
}

TEST_F(RenderObjectTest, IndicesWrapAtSixteenBits) {
    mesh->SetGeometry({Vertex(0, 0, 0)}, {10, 0});
    Fill(65530);
    // Indices are offset by the base modulo 65536: 10 + 65530 = 65540 wraps to 4, and 0 becomes
    // 65530.
    EXPECT_EQ(indices, (std::vector<uint16_t>{4, 65530}));
}

TEST_F(RenderObjectTest, ModifiersRunInOrderOnEachOthersOutput) {
    mesh->AddModifier(std::make_unique<UModifier>(false));
    mesh->AddModifier(std::make_unique<UModifier>(true));
    // Modifiers run only once they are enabled.
    EXPECT_EQ(Fill()[0].u0, 0.25f) << "modifiers switched off";
    mesh->SetModifiersEnabled(true);
    // They run in the order added: +1 then ×2, so 0.25 → 1.25 → 2.5.
    EXPECT_EQ(Fill()[0].u0, 2.5f);
    // Modifiers act only on the filled output; the world vertices keep u0 = 0.25.
    EXPECT_EQ(mesh->GetWorldVertices()[0].u0, 0.25f) << "the world vertices stay as they are";
}

TEST_F(RenderObjectTest, TransformVerticesMovesPositionsAndKeepsNormals) {
    D3DXMATRIX shift;
    plat::gfxx::D3DXMatrixTranslation(&shift, 0, 0, 5);
    // Rewrites the local vertices themselves: each position moves by 5 in z, and the normals stay
    // as they were.
    mesh->TransformVertices(shift);
    const CPVertex& moved = mesh->GetLocalVertices()[1];
    EXPECT_EQ(moved.x, 1.0f);
    EXPECT_EQ(moved.z, 5.0f);
    EXPECT_EQ(moved.nz, 1.0f);
    EXPECT_EQ(moved.nx, 0.0f);
}

TEST_F(RenderObjectTest, ACopyTakesTheGeometryAndClonesTheModifiers) {
    mesh->AddModifier(std::make_unique<UModifier>(false));
    mesh->SetModifiersEnabled(true);
    const auto record = std::make_shared<MeshBufferRecord>();
    mesh->SetMeshBuffer("house&roof", record);
    // This part has no owner, yet it still fills from what it copied.
    CPRefPtr<CPRenderObject> copy(new CPRenderObject(nullptr));
    copy->CopyFrom(mesh);
    EXPECT_EQ(copy->GetIndices(), mesh->GetIndices());
    EXPECT_EQ(copy->GetMeshBuffer(), nullptr) << "only a batched part shares its buffer";
    uint16_t copied[3];
    CPVertex written[3];
    copy->FillVertices(written, copied, 0, 0);
    // The copy took the enabled add-one modifier, so 0.25 fills as 1.25.
    EXPECT_EQ(written[0].u0, 1.25f);

    mesh->SetBatchFlag(true);
    copy->CopyFrom(mesh);
    EXPECT_TRUE(copy->GetBatchFlag());
    // Once the source is batched, the copy shares its buffer record and key.
    EXPECT_EQ(copy->GetMeshBuffer(), record.get());
    EXPECT_EQ(copy->GetBufferKey(), "house&roof");

    uint16_t first = 0;
    uint16_t last = 0;
    mesh->FillIndices(copied, 0, &first, &last);
    EXPECT_EQ(first, 0);
    // For indices {0, 1, 2} at base 0, the first and last values reported are 0 and 2.
    EXPECT_EQ(last, 2);
}

// A change to a filled part, and whether the filling's mark still holds
// after it.
struct FillChange {
    const char* name;
    std::function<void(CPGameObject&, CPRenderObject&)> change;
    bool markHolds;
};

void PrintTo(const FillChange& c, std::ostream* out) { *out << c.name; }

class RenderObjectFillMarkTest : public RenderObjectTest, public ::testing::WithParamInterface<FillChange> {};

TEST_P(RenderObjectFillMarkTest, MarkHoldsUntilWhatFillingWritesMayDiffer) {
    // A part starts with a default mark; the fixture's address serves as the mark's pointer.
    EXPECT_EQ(mesh->GetFillMark(), CPFillMark{});
    Fill();
    const CPFillMark mark{this, 1};
    mesh->SetFillMark(mark);
    ASSERT_EQ(mesh->GetFillMark(), mark);
    GetParam().change(*owner, *mesh);
    // Only filling again keeps the mark; every other change listed below resets it to the default.
    EXPECT_EQ(mesh->GetFillMark() == mark, GetParam().markHolds);
    EXPECT_EQ(mesh->GetFillMark() == CPFillMark{}, !GetParam().markHolds);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RenderObjectFillMarkTest,
    ::testing::Values(
        FillChange{"FilledAgain", [](CPGameObject&, CPRenderObject& m) {
                       CPVertex vertices[3];
                       uint16_t indices[3];
                       // Base 9 differs from the first fill's 0, yet the mark still holds.
                       m.FillVertices(vertices, indices, 9, 0);
                   }, true},
        FillChange{"OwnerMoved",
                   [](CPGameObject& o, CPRenderObject&) {
                       o.SetPosition(D3DXVECTOR3(0, 5, 0));
                       o.UpdateTransform();
                   }, false},
        FillChange{"NewGeometry",
                   [](CPGameObject&, CPRenderObject& m) { m.SetGeometry({Vertex(0, 0, 0)}, {0, 0, 0}); }, false},
        FillChange{"ModifiersOn",
                   [](CPGameObject&, CPRenderObject& m) {
                       m.AddModifier(std::make_unique<UModifier>(true));
                       m.SetModifiersEnabled(true);
                   }, false},
        FillChange{"Recoloured", [](CPGameObject&, CPRenderObject& m) { m.SetWorldDiffuse(0xFF00FF00); }, false},
        FillChange{"Batched", [](CPGameObject&, CPRenderObject& m) { m.SetBatchFlag(true); }, false},
        FillChange{"GeometryDropped", [](CPGameObject&, CPRenderObject& m) { m.DropGeometry(); }, false},
        FillChange{"CopiedOver",
                   [](CPGameObject&, CPRenderObject& m) {
                       CPRefPtr<CPRenderObject> other(new CPRenderObject(nullptr));
                       m.CopyFrom(other);
                   }, false}),
    [](const ::testing::TestParamInfo<FillChange>& info) { return info.param.name; });

}  // namespace
