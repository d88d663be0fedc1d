/*
 * Builds a CPQuadTreeNode over five box objects inside a root box spanning -10..10 in x and y and
 * -5..5 in z, then checks the leaves it makes. The fixture places the objects and sets the root
 * box. Build writes the requested depth into the global settings before building, and the
 * destructor resets those settings so the next test starts from defaults. Leaves are found by
 * walking children, then counted, and their items and boxes are compared with expected values.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "scene/PQuadTreeNode.h"
#include "scene/SceneObjects.h"

namespace {

using plat::gfxx::D3DXVECTOR3;

// A node counts as a leaf when its first child is null; otherwise every one of its kChildCount
// children is walked.
void CollectLeaves(const CPQuadTreeNode& node, std::vector<const CPQuadTreeNode*>& leaves) {
    if (node.GetChild(0) == nullptr) {
        leaves.push_back(&node);
        return;
    }
    for (int i = 0; i < CPQuadTreeNode::kChildCount; ++i) {
        CollectLeaves(*node.GetChild(i), leaves);
    }
}

void ExpectBox(const BoundingBox& box, const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum) {
    for (int axis = 0; axis < 3; ++axis) {
        // Reads x, y and z as three consecutive floats indexed by axis; the centre must equal the
        // midpoint of the expected corners.
        EXPECT_NEAR((&box.minimum.x)[axis], (&minimum.x)[axis], 1e-5f) << "minimum " << axis;
        EXPECT_NEAR((&box.maximum.x)[axis], (&maximum.x)[axis], 1e-5f) << "maximum " << axis;
        EXPECT_NEAR((&box.centre.x)[axis], ((&minimum.x)[axis] + (&maximum.x)[axis]) / 2, 1e-5f) << "centre " << axis;
    }
}

class QuadTreeTest : public ::testing::Test {
protected:
    QuadTreeTest() {
        // Three objects lie wholly inside one quadrant each, one straddles the x = 0 line (half 1
        // at x = 0) and one lies far outside the root.
        for (auto [name, position, half] : {Placed{"low_left", {-3.7f, -6.2f, 0}, 0.5f},
                                            Placed{"high_right", {6.3f, 3.8f, 0}, 2},
                                            Placed{"high_left", {-3.8f, 6.1f, 1}, 0.5f}, Placed{"on_border", {0, 3, 0}, 1},
                                            Placed{"outside", {50, 5, 0}, 1}}) {
            objects.push_back(scene_test::BoxObject(name, position, half));
            // Brings each object's bounds to its position before any Build reads them.
            objects.back()->UpdateTransform();
        }
        // Centre and half extents: the expected boxes below put this root at -10..10, -10..10,
        // -5..5.
        root.SetBox(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(10, 10, 5));
    }
    ~QuadTreeTest() override { ResetSettings(); }

    struct Placed {
        const char* name;
        D3DXVECTOR3 position;
        float half;
    };

    void Build(int32_t levels) {
        g_Settings.quadlevels = levels;
        root.Build(objects, 0);
    }

    std::vector<CPRefPtr<CPGameObject>> objects;
    CPQuadTreeNode root;
};

struct DepthCase {
    std::string name;
    int32_t levels;
    size_t leaves;
    size_t itemsInLeaves;
};

void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.name; }

class QuadTreeDepthTest : public QuadTreeTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(QuadTreeDepthTest, SplitsDownToTheSettingsDepth) {
    Build(GetParam().levels);
    std::vector<const CPQuadTreeNode*> leaves;
    CollectLeaves(root, leaves);
    EXPECT_EQ(leaves.size(), GetParam().leaves);
    size_t items = 0;
    for (const CPQuadTreeNode* leaf : leaves) {
        items += leaf->GetItems().size();
    }
    EXPECT_EQ(items, GetParam().itemsInLeaves);
}

// At depths 1 and 2 only the three objects wholly inside a quadrant reach a leaf; a depth of 1000
// stops at 65536 = 4^8 leaves, so at eight levels.
INSTANTIATE_TEST_SUITE_P(QuadTree, QuadTreeDepthTest,
                         ::testing::Values(DepthCase{"NegativeMakesTheRootALeafOfAll", -2, 1, 5},
                                           DepthCase{"ZeroMakesTheRootALeafOfAll", 0, 1, 5},
                                           DepthCase{"OneMakesFourLeaves", 1, 4, 3},
                                           DepthCase{"TwoMakesSixteenLeaves", 2, 16, 3},
                                           DepthCase{"AHugeDepthIsBounded", 1000, 65536, 3}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

TEST_F(QuadTreeTest, LeavesTakeTheirObjectsBoundsAndTheRootTheirUnion) {
    Build(1);
    // Once children are built the root keeps no items, so the straddling and outside objects are
    // held by no node.
    EXPECT_TRUE(root.GetItems().empty());
    const auto items = [&](int child) {
        std::vector<std::string> names;
        for (const auto& object : root.GetChild(child)->GetItems()) {
            names.push_back(object->GetName());
        }
        return names;
    };
    EXPECT_EQ(items(0), std::vector<std::string>{"low_left"});
    EXPECT_EQ(items(1), std::vector<std::string>{"high_right"});
    // Child 2 is the x > 0, y < 0 quadrant, where no object lies.
    EXPECT_TRUE(items(2).empty());
    EXPECT_EQ(items(3), std::vector<std::string>{"high_left"});

    // A leaf with items shrinks to its objects' bounds: low_left at (-3.7, -6.2, 0) with half 0.5
    // gives -4.2..-3.2, -6.7..-5.7, -0.5..0.5.
    ExpectBox(*root.GetChild(0)->GetBox(), {-4.2f, -6.7f, -0.5f}, {-3.2f, -5.7f, 0.5f});
    ExpectBox(*root.GetChild(1)->GetBox(), {4.3f, 1.8f, -2}, {8.3f, 5.8f, 2});
    // An empty leaf keeps its quadrant's box.
    ExpectBox(*root.GetChild(2)->GetBox(), {0, -10, -5}, {10, 0, 5});
    ExpectBox(*root.GetChild(3)->GetBox(), {-4.3f, 5.6f, 0.5f}, {-3.3f, 6.6f, 1.5f});
    // The root becomes the union of its children: x runs from high_left's -4.3 to child 2's 10,
    // and y from child 2's -10 to high_left's 6.6.
    ExpectBox(*root.GetBox(), {-4.3f, -10, -5}, {10, 6.6f, 5});
}

// A node never given a box keeps a null box and builds neither children nor items, even at depth
// 1.
TEST_F(QuadTreeTest, ANodeWithoutABoxBuildsNothing) {
    CPQuadTreeNode bare;
    g_Settings.quadlevels = 1;
    bare.Build(objects, 0);
    EXPECT_EQ(bare.GetBox(), nullptr);
    EXPECT_EQ(bare.GetChild(0), nullptr);
    EXPECT_TRUE(bare.GetItems().empty());
}

}  // namespace
