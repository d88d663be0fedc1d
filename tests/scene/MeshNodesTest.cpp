/*
 * Builds mesh files in memory with MeshWriter, writes them beside a model description through the
 * ModelFixture helpers, loads the model from the library and checks the resulting object tree. The
 * p3d tests check placement, physics shapes, part volumes and the weight_div mass setting. The
 * animated tests check that several animation files merge into one node tree. The damaged-file
 * cases each feed a corrupted plain, p3d or animated file and expect a failed load and a log line
 * naming that file. Each test writes its files before it calls LoadModel.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "core/Settings.h"
#include "scene/ModelFixture.h"
#include "scene/PAnimatedObject.h"
#include "support/LogCapture.h"

namespace {

using meshwriter::AnimatedNode;
using meshwriter::Collision;
using meshwriter::MeshWriter;
using meshwriter::P3dNode;
using meshwriter::PlainNode;
using plat::gfxx::D3DXQUATERNION;
using plat::gfxx::D3DXVECTOR3;
using scene_test::Frames;
using scene_test::PlainTriangle;

class MeshNodesTest : public scene_test::ModelFixture {
protected:
    // ResetSettings runs before the fixture's own teardown, so a weight_div changed by
    // WeightDivTest does not reach later tests.
    void TearDown() override {
        ResetSettings();
        ModelFixture::TearDown();
    }
};

// Builds a collision shape of the given kind, size and mass; the diameter is always 3.
Collision Shape(int32_t kind, const D3DXVECTOR3& size, float mass = 1.0f) {
    Collision shape;
    shape.kind = kind;
    shape.size = size;
    shape.diameter = 3.0f;
    shape.mass = mass;
    return shape;
}

// A p3d node at (1,2,3) with a body of mass 30 and three shapes of kinds 0, 1 and 9; the test
// below expects only the first two to become physics geometries.
P3dNode Crate(const std::string& name) {
    P3dNode node;
    node.name = name;
    node.position = D3DXVECTOR3(1, 2, 3);
    node.rotation = D3DXQUATERNION(0, 0, 0.6f, 0.8f);
    node.body = Shape(0, D3DXVECTOR3(2, 4, 6), 30.0f);
    node.geometry = scene_test::Triangle(5.0f);
    node.shapes = {Shape(0, D3DXVECTOR3(2, 4, 6)), Shape(1, D3DXVECTOR3(0, 7, 0)), Shape(9, D3DXVECTOR3(1, 1, 1))};
    return node;
}

TEST_F(MeshNodesTest, AP3dNodeGetsItsPlaceShapesAndVolumes) {
    P3dNode root = Crate("Crate");
    root.children.push_back(Crate("lid"));
    WriteMesh("crate.p3d", MeshWriter::P3dFile({root}));
    WriteModel("crate.rdf", "mesh = crate.p3d\n");
    const CPRefPtr<CPGameObject> crate = library.LoadModel("crate.rdf", 0);
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->GetPosition(), D3DXVECTOR3(1, 2, 3));
    // The loaded rotation has its z part negated: (0,0,0.6,0.8) in the file reads back as
    // (0,0,-0.6,0.8).
    EXPECT_EQ(crate->GetRotation(), D3DXQUATERNION(0, 0, -0.6f, 0.8f));
    ASSERT_TRUE(crate->FindChild("lid"));

    const CPPhysicData& physics = *crate->GetPhysicData();
    EXPECT_EQ(physics.GetBodyShape().size[0], 4.0f);
    EXPECT_EQ(physics.GetBodyShape().size[1], 2.0f);
    // Three shapes were written but two geometries are expected, a box and then a cylinder from
    // the kind-1 shape; the kind-9 shape is not among them.
    ASSERT_EQ(physics.GetGeometries().size(), 2u);
    EXPECT_EQ(physics.GetGeometries()[0].position, D3DXVECTOR3(0, 0, 2));
    EXPECT_EQ(physics.GetGeometries()[1].kind, CollisionGeometry::KindCylinder);
    EXPECT_EQ(physics.GetGeometries()[1].size[1], 7.0f);
    EXPECT_EQ(physics.GetGeometries()[1].size[0], 5.0f);

    // Only one part volume is expected from the three shapes.
    ASSERT_EQ(crate->GetPartVolumes().size(), 1u);
    EXPECT_EQ(crate->GetPartVolumes()[0].GetHalfExtents(), D3DXVECTOR3(1, 3, 2));
    EXPECT_EQ(crate->GetPartVolumes()[0].GetLocalMatrix()._43, 2.0f);
    EXPECT_EQ(crate->GetBoundingVolume().GetCentre(), D3DXVECTOR3(5, 1, 0));
    EXPECT_EQ(crate->GetBoundingVolume().GetHalfExtents().y, 1.0f);
}

// One weight_div setting and the body mass expected after loading Crate's mass of 30.
struct MassCase {
    const char* name;
    int32_t weightDiv;
    float mass;
};

// Lets gtest print the case by its name.
void PrintTo(const MassCase& c, std::ostream* out) { *out << c.name; }

class WeightDivTest : public MeshNodesTest, public ::testing::WithParamInterface<MassCase> {};

TEST_P(WeightDivTest, MassesAreDividedByWeightDiv) {
    // Set before LoadModel so the load sees it; TearDown puts the setting back.
    g_Settings.weight_div = GetParam().weightDiv;
    WriteMesh("crate.p3d", MeshWriter::P3dFile({Crate("crate")}));
    WriteModel("crate.rdf", "mesh = crate.p3d\n");
    const CPRefPtr<CPGameObject> crate = library.LoadModel("crate.rdf", 0);
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->GetPhysicData()->GetBodyShape().mass, GetParam().mass);
}

// 30 / 10 gives 3; a weight_div of 0 leaves the mass at 30 instead of dividing.
INSTANTIATE_TEST_SUITE_P(Mesh, WeightDivTest,
                         ::testing::Values(MassCase{"DividedByTen", 10, 3.0f}, MassCase{"ZeroLeavesIt", 0, 30.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A root named Man with a body of the given mass, one box shape and an animation of the given
// frame count, holding one child, arm, with the same frame count and no body of its own.
AnimatedNode Walker(int32_t frames, float bodyMass) {
    AnimatedNode root;
    root.name = "Man";
    root.body = Shape(0, D3DXVECTOR3(1, 2, 1), bodyMass);
    root.animation = Frames(frames);
    root.shapes = {Shape(0, D3DXVECTOR3(1, 1, 1))};
    AnimatedNode arm;
    arm.name = "arm";
    arm.animation = Frames(frames);
    root.children.push_back(arm);
    return root;
}

TEST_F(MeshNodesTest, TwoAnimatedFilesBuildOneTreeWithTwoAnimations) {
    // The walk file's root body has mass 5 and the idle file's has mass 0, so the physics the test
    // expects can come only from the walk file.
    WriteMesh("man_walk.bin", MeshWriter::AnimatedFile(Walker(3, 5.0f)));
    WriteMesh("man_idle.bin", MeshWriter::AnimatedFile(Walker(4, 0.0f)));
    // The spec lists name,file pairs after anim; the missing.bin entry is expected to be skipped,
    // leaving walk and idle on the same nodes, and the sprite line attaches halo to arm.
    WriteModel("man.rdf", "mesh = anim;walk,man_walk.bin;gone,missing.bin;idle,man_idle.bin\n"
                          "sprite = halo, 0, 0, 2, 0.5, arm\n");
    const CPRefPtr<CPGameObject> man = library.LoadModel("man.rdf", 0);
    ASSERT_TRUE(man);
    EXPECT_EQ(man->GetKind(), CPGameObject::KindAnimatedMesh);
    EXPECT_EQ(man->GetPosition(), D3DXVECTOR3()) << "an animated node's transform is ignored";
    ASSERT_TRUE(man->GetPhysicData());
    EXPECT_EQ(man->GetPartVolumes().size(), 1u) << "shapes of the first file only";
    EXPECT_EQ(man->GetBoundingVolume().GetHalfExtents().x, 1.0f) << "the walk's bounds: its frames span x 0..2";

    const CPRefPtr<CPGameObject> arm = man->FindChild("arm");
    ASSERT_TRUE(arm);
    EXPECT_FALSE(arm->GetPhysicData()) << "a body of mass 0 makes no attachment";
    EXPECT_TRUE(arm->GetDirectChild("halo"));
    // The arm's renderable holds every animation loaded for it, looked up by the name given in the
    // spec.
    const auto* animated = dynamic_cast<CPAnimatedObject*>(arm->GetRenderable().Get());
    ASSERT_NE(animated->FindAnimation("walk"), nullptr);
    ASSERT_NE(animated->FindAnimation("idle"), nullptr);
    // Each animation keeps its own file's frame count: idle has 4 frames while walk has 3.
    EXPECT_EQ(animated->FindAnimation("idle")->GetFrameCount(), 4);
    // The registry keys each loaded animation by node name and file name joined by &, and holds
    // the same object the node uses.
    EXPECT_EQ(registry.Find("arm&man_walk.bin"), animated->FindAnimation("walk").Get());
}

TEST_F(MeshNodesTest, AFurtherFileWithAStrangeChildKeepsWhatFits) {
    // A second file whose child is leg instead of arm; the run animation is still expected on the
    // root, with a log line naming that file.
    AnimatedNode other = Walker(2, 0.0f);
    other.children[0].name = "leg";
    WriteMesh("man_walk.bin", MeshWriter::AnimatedFile(Walker(3, 0.0f)));
    WriteMesh("man_run.bin", MeshWriter::AnimatedFile(other));
    WriteModel("man.rdf", "mesh = anim;walk,man_walk.bin;run,man_run.bin\n");
    LogCapture log;
    const CPRefPtr<CPGameObject> man = library.LoadModel("man.rdf", 0);
    ASSERT_TRUE(man);
    EXPECT_NE(dynamic_cast<CPAnimatedObject*>(man->GetRenderable().Get())->FindAnimation("run"), nullptr);
    EXPECT_TRUE(log.Contains("man_run.bin"));
}

// Damaged files: each fails its load with a log line and no model.
struct DamageCase {
    const char* name;
    // Builds the damaged file contents for the case.
    std::vector<uint8_t> (*bytes)();
    // The mesh file the model names, and how.
    const char* file = "bad.msh";
    const char* spec = "bad.msh";
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// Wraps a leaf in 200 parents, each holding the previous node as its only child, giving 201 levels
// with n199 outermost.
std::vector<uint8_t> Deep() {
    PlainNode node = PlainTriangle("leaf");
    for (int depth = 0; depth < 200; ++depth) {
        PlainNode parent = PlainTriangle("n" + std::to_string(depth));
        parent.children.push_back(node);
        node = parent;
    }
    return MeshWriter::PlainFile({node});
}

std::vector<uint8_t> Cut() {
    std::vector<uint8_t> bytes = MeshWriter::PlainFile({PlainTriangle("a")});
    // Drops 3 of the last count's 4 bytes, so the file ends inside a count.
    bytes.resize(bytes.size() - 3);
    return bytes;
}

std::vector<uint8_t> HugeVertexCount() {
    MeshWriter writer;
    // The second int is the root count, at the same offset NegativeRootCount overwrites; after the
    // name comes a count of 0x7FFFFFFF with no data behind it.
    writer.Int(0);
    writer.Int(1);
    writer.Int(0);
    writer.Name("a");
    writer.Int(0x7FFFFFFF);
    return writer.Bytes();
}

std::vector<uint8_t> HugeChildCount() {
    std::vector<uint8_t> bytes = MeshWriter::PlainFile({PlainTriangle("a")});
    // Replaces the node's trailing child count with 1000000 while no child data follows.
    bytes.resize(bytes.size() - 4);
    MeshWriter tail;
    tail.Int(1000000);
    bytes.insert(bytes.end(), tail.Bytes().begin(), tail.Bytes().end());
    return bytes;
}

// Three bytes, too few to hold even one 4-byte int.
std::vector<uint8_t> NoRoots() { return {1, 0, 0}; }

// A file with one count, at bytes from its end (from its start when
// negative), made -1.
std::vector<uint8_t> WithMinusOne(std::vector<uint8_t> bytes, std::ptrdiff_t fromEnd) {
    // Example: fromEnd 16 on a 40-byte file gives offset 24, and fromEnd -4 gives offset 4; the
    // offset must leave four bytes inside the buffer, and four 0xFF bytes read as -1 as a 32-bit
    // two's-complement int in either byte order.
    const auto at = static_cast<size_t>(fromEnd < 0 ? -fromEnd : static_cast<std::ptrdiff_t>(bytes.size()) - fromEnd);
    for (size_t i = 0; i < 4; ++i) {
        bytes[at + i] = 0xFF;
    }
    return bytes;
}

// A node without vertices, indices, boxes or children ends in those four
// counts.
std::vector<uint8_t> BarePlain() { return MeshWriter::PlainFile({PlainNode{"a", {}, {}, {}}}); }
// An empty file still has its header, and bytes 4 to 7 hold the root count.
std::vector<uint8_t> NegativeRootCount() { return WithMinusOne(MeshWriter::PlainFile({}), -4); }
// 16 bytes from the end is the first of the four trailing counts, the vertex count; 12, 8 and 4
// reach the index, box and child counts.
std::vector<uint8_t> NegativeVertexCount() { return WithMinusOne(BarePlain(), 16); }
std::vector<uint8_t> NegativeIndexCount() { return WithMinusOne(BarePlain(), 12); }
std::vector<uint8_t> NegativeBoxCount() { return WithMinusOne(BarePlain(), 8); }
std::vector<uint8_t> NegativeChildCount() { return WithMinusOne(BarePlain(), 4); }

std::vector<uint8_t> NegativeLocatorCount() {
    MeshWriter writer;
    writer.Int(-1);
    std::vector<uint8_t> bytes = MeshWriter::PlainFile({PlainTriangle("a")});
    // Appends a locator count of -1 after a complete plain file, where the loader is expected to
    // read that count.
    bytes.insert(bytes.end(), writer.Bytes().begin(), writer.Bytes().end());
    return bytes;
}

// p3d and animated nodes end in their shape and child counts.
std::vector<uint8_t> NegativeP3dShapeCount() {
    P3dNode node;
    node.name = "a";
    // 8 bytes from the end is the shape count, just before the trailing child count.
    return WithMinusOne(MeshWriter::P3dFile({node}), 8);
}

// An animated node with a one-frame animation and no shapes or children.
std::vector<uint8_t> AnimatedLeaf() {
    AnimatedNode node;
    node.name = "a";
    node.animation = Frames(1);
    return MeshWriter::AnimatedFile(node);
}
std::vector<uint8_t> NegativeAnimatedShapeCount() { return WithMinusOne(AnimatedLeaf(), 8); }
std::vector<uint8_t> NegativeAnimatedChildCount() { return WithMinusOne(AnimatedLeaf(), 4); }

class DamagedMeshTest : public MeshNodesTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedMeshTest, FailsWithALogLine) {
    // Writes the damaged bytes under the case's file name and a model whose mesh line is the
    // case's spec.
    WriteMesh(GetParam().file, GetParam().bytes());
    WriteModel("bad.rdf", std::string("mesh = ") + GetParam().spec + "\n");
    LogCapture log;
    EXPECT_FALSE(library.LoadModel("bad.rdf", 0));
    // The failure must be logged with the damaged file's name.
    EXPECT_TRUE(log.Contains(GetParam().file));
}

// Plain cases use the default bad.msh; the p3d and animated cases name a .p3d file or an anim
// spec, as the working tests above do for those formats.
INSTANTIATE_TEST_SUITE_P(Mesh, DamagedMeshTest,
                         ::testing::Values(DamageCase{"CutShort", Cut},
                                           DamageCase{"HugeVertexCount", HugeVertexCount},
                                           DamageCase{"HugeChildCount", HugeChildCount},
                                           DamageCase{"NestedTooDeep", Deep},
                                           DamageCase{"ShorterThanAHeader", NoRoots},
                                           DamageCase{"NegativeRootCount", NegativeRootCount},
                                           DamageCase{"NegativeVertexCount", NegativeVertexCount},
                                           DamageCase{"NegativeIndexCount", NegativeIndexCount},
                                           DamageCase{"NegativeBoxCount", NegativeBoxCount},
                                           DamageCase{"NegativeChildCount", NegativeChildCount},
                                           DamageCase{"NegativeLocatorCount", NegativeLocatorCount},
                                           DamageCase{"NegativeP3dShapeCount", NegativeP3dShapeCount, "bad.p3d",
                                                      "bad.p3d"},
                                           DamageCase{"NegativeAnimatedShapeCount", NegativeAnimatedShapeCount,
                                                      "bad.bin", "anim;walk,bad.bin"},
                                           DamageCase{"NegativeAnimatedChildCount", NegativeAnimatedChildCount,
                                                      "bad.bin", "anim;walk,bad.bin"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
