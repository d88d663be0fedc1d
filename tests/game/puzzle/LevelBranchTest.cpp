/*
 * Checks CPLevelBranch, a tree that takes a list of game objects, registers them with the world
 * and splits them into high and low children for ray and sphere queries. The fixture owns five
 * materials and every mesh it makes; Tree hands the list to SetObjects, calls Build(0) and returns
 * the root, and Shape prints the tree so split choices compare as text. The shape cases show the
 * split rule: a leaf splits along an axis that separates its centres, a centre on the midpoint
 * goes low, and the axis whose halves use fewer distinct materials in sum wins, ties keeping x. A
 * randomised test compares tree queries with a test of every object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "Render/PMaterial.h"
#include "game/puzzle/PLevelBranch.h"
#include "scene/PPhysics.h"
#include "scene/PRenderObject.h"
#include "scene/RayQuery.h"

namespace {

using plat::gfxx::D3DXVECTOR3;
using ObjectList = CPLevelBranch::ObjectList;

class LevelBranchTest : public ::testing::Test {
protected:
    LevelBranchTest() {
        for (CPRefPtr<CPMaterial>& material : materials) {
            material = new CPMaterial(20, nullptr, nullptr);
        }
    }
    ~LevelBranchTest() override {
        // The fixture's references go first so they are no longer held when CollectGarbage runs.
        objects.clear();
        materials = {};
        CollectGarbage();
    }

    // A static mesh box of the given half extent at a centre, drawn with
    // material m (none for -1).
    CPRefPtr<CPGameObject> Mesh(const std::string& name, const D3DXVECTOR3& centre, int m, float half = 1.0f) {
        // A cube of side 2 * half.
        return Mesh(name, centre, m, D3DXVECTOR3(half, half, half));
    }
    CPRefPtr<CPGameObject> Mesh(const std::string& name, const D3DXVECTOR3& centre, int m, const D3DXVECTOR3& half) {
        CPRefPtr<CPGameObject> object(new CPGameObject(CPGameObject::KindMesh, name));
        // The same box, centred on the object, serves as its part volume and its bounding volume.
        const CPBoundingVolume volume(D3DXVECTOR3(), half);
        object->AddPartVolume(volume);
        object->SetBoundingVolume(volume);
        object->SetPosition(centre);
        CPRefPtr<CPRenderObject> part(new CPRenderObject(object.Get()));
        // A material index of -1 leaves the part without a material.
        if (m >= 0) {
            part->SetMaterial(materials[static_cast<size_t>(m)]);
        }
        object->SetRenderable(part);
        // The transform is updated after the position is set, so the object stands at its centre
        // before Tree reads it.
        object->UpdateTransform();
        objects.push_back(object);
        return object;
    }

    CPRefPtr<CPLevelBranch> Tree() {
        CPRefPtr<CPLevelBranch> root(new CPLevelBranch());
        root->SetObjects(objects);
        root->Build(0);
        return root;
    }

    // A leaf as "{a,b}", an inner node as "(high low)".
    static std::string Shape(const CPLevelBranch& node) {
        // Inner nodes print the high child first.
        if (node.GetHighChild()) {
            return "(" + Shape(*node.GetHighChild()) + " " + Shape(*node.GetLowChild()) + ")";
        }
        std::string names;
        for (const CPRefPtr<CPGameObject>& object : node.GetObjects()) {
            names += (names.empty() ? "" : ",") + object->GetName();
        }
        return "{" + names + "}";
    }

    // Indexed by the material number of a mesh or spec.
    std::array<CPRefPtr<CPMaterial>, 5> materials;
    // Every mesh made so far, in creation order; Tree builds from this list.
    ObjectList objects;
};

struct ObjectSpec {
    const char* name;
    D3DXVECTOR3 centre;
    int material;
};

struct ShapeCase {
    const char* name;
    std::vector<ObjectSpec> objects;
    std::string shape;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class BranchShapeTest : public LevelBranchTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(BranchShapeTest, SplitsUntilNoAxisSeparatesALeaf) {
    for (const ObjectSpec& spec : GetParam().objects) {
        Mesh(spec.name, spec.centre, spec.material);
    }
    EXPECT_EQ(Shape(*Tree()), GetParam().shape);
}

// With a and b on material 0 at y 0 and c and d on 1 at y 10, splitting on x gives halves using 2
// materials each, 4 in all, while y gives 1 and 1, so y wins; in the equal case both axes sum to 3
// and x is kept.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BranchShapeTest,
    ::testing::Values(
        ShapeCase{"one_object_is_a_leaf", {{"a", {3, 4, 5}, 0}}, "{a}"},
        ShapeCase{"equal_centres_stay_together", {{"a", {1, 1, 1}, 0}, {"b", {1, 1, 1}, 1}}, "{a,b}"},
        ShapeCase{"higher_on_x_goes_high", {{"a", {0, 0, 0}, 0}, {"b", {10, 0, 0}, 0}}, "({b} {a})"},
        ShapeCase{"three_in_a_row_split_twice",
                  {{"a", {0, 0, 0}, 0}, {"b", {10, 0, 0}, 0}, {"c", {20, 0, 0}, 0}},
                  "({c} ({b} {a}))"},
        ShapeCase{"a_centre_on_the_midpoint_goes_low",
                  {{"a", {0, 0, 0}, 0}, {"c", {10, 0, 0}, 0}, {"b", {5, 0, 0}, 0}},
                  "({c} ({b} {a}))"},
        ShapeCase{"equal_material_sums_keep_x",
                  {{"a", {0, 0, 0}, 0}, {"b", {10, 0, 0}, 1}, {"c", {0, 10, 0}, 1}, {"d", {10, 10, 0}, 1}},
                  "(({d} {b}) ({c} {a}))"},
        ShapeCase{"fewer_materials_on_y_win",
                  {{"a", {0, 0, 0}, 0}, {"b", {10, 0, 0}, 0}, {"c", {0, 10, 0}, 1}, {"d", {10, 10, 0}, 1}},
                  "(({d} {c}) ({b} {a}))"},
        ShapeCase{"fewer_materials_on_z_win",
                  {{"a", {0, 0, 0}, 0}, {"b", {10, 0, 0}, 0}, {"c", {0, 0, 10}, 1}, {"d", {10, 0, 10}, 1}},
                  "(({d} {c}) ({b} {a}))"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// An empty tree has no box and no children, both queries find nothing and RemoveDynamicObjects
// runs with nothing to remove.
TEST_F(LevelBranchTest, AnEmptyTreeFindsNothing) {
    const CPRefPtr<CPLevelBranch> root = Tree();
    EXPECT_FALSE(root->HasBox());
    EXPECT_FALSE(root->GetHighChild());
    RayQuery query;
    query.direction = D3DXVECTOR3(1, 0, 0);
    query.length = 1000.0f;
    EXPECT_FALSE(root->IntersectRay(query));
    ObjectList found;
    root->QuerySphere(D3DXVECTOR3(), 1000.0f, found);
    EXPECT_TRUE(found.empty());
    root->RemoveDynamicObjects();
}

// Objects join the world and give their materials; a group only takes
// part in the box, the split and the queries; moving objects leave the
// world when the level stops, static ones stay.
TEST_F(LevelBranchTest, ObjectsAreRegisteredAndSortedByTheirStaticFlag) {
    const CPRefPtr<CPGameObject> wall = Mesh("wall", {0, 0, 0}, 0);
    wall->SetShadowMaterial(materials[1]);
    const CPRefPtr<CPGameObject> crate = Mesh("crate", {0, 0, 0}, 2);
    crate->SetStatic(0);
    const CPRefPtr<CPGameObject> group = Mesh("group", {0, 0, 0}, 3);
    group->SetKind(CPGameObject::KindGroup);
    const CPRefPtr<CPLevelBranch> root = Tree();
    EXPECT_EQ(root->GetMaterialCount(), 2u) << "the wall's material and shadow; the crate moves";
    EXPECT_TRUE(wall->IsAdded());
    EXPECT_TRUE(crate->IsAdded());
    EXPECT_FALSE(group->IsAdded());
    // The group counts as static alongside the wall, though it is never added to the world.
    EXPECT_EQ(root->GetStaticObjects(), (ObjectList{wall, group}));
    EXPECT_EQ(root->GetDynamicObjects(), ObjectList{crate});
    // RemoveDynamicObjects takes the crate out of the world but keeps it in the tree's object
    // list.
    root->RemoveDynamicObjects();
    EXPECT_FALSE(crate->IsAdded());
    EXPECT_TRUE(wall->IsAdded());
    EXPECT_EQ(root->GetObjects().size(), 3u);
}

// Scenery that collides and has a body shape gets its body; scenery that
// does not collide gets none.
TEST_F(LevelBranchTest, CollidingSceneryJoinsTheSimulation) {
    const CPRefPtr<CPPhysics> physics(new CPPhysics());
    std::vector<CPRefPtr<CPGameObject>> shaped;
    for (const bool collides : {true, false}) {
        CPRefPtr<CPGameObject> rock = Mesh(collides ? "rock" : "ghost", {collides ? 0.0f : 10.0f, 0, 0}, 0);
        CPRefPtr<CPPhysicData> data(new CPPhysicData(rock.Get()));
        data->SetBoxMass(2, 2, 2, 0);
        data->AddBoxGeometry(D3DXVECTOR3(), plat::gfxx::D3DXQUATERNION(0, 0, 0, 1), 2, 2, 2, 0);
        rock->SetPhysicData(data);
        rock->SetCollidable(collides);
        shaped.push_back(rock);
    }
    const CPRefPtr<CPLevelBranch> root = Tree();
    EXPECT_TRUE(shaped[0]->GetPhysicData()->HasBody());
    EXPECT_FALSE(shaped[1]->GetPhysicData()->HasBody());
    // The bodies are released before the local CPPhysics goes out of scope.
    for (const CPRefPtr<CPGameObject>& rock : shaped) {
        rock->GetPhysicData()->ReleaseBody();
    }
}

TEST_F(LevelBranchTest, TheHighChildsFindsComeFirst) {
    const CPRefPtr<CPGameObject> low = Mesh("low", {0, 0, 0}, 0);
    const CPRefPtr<CPGameObject> high = Mesh("high", {10, 0, 0}, 0);
    ObjectList found;
    // The sphere reaches both objects, and the high one at x 10 comes first.
    Tree()->QuerySphere(D3DXVECTOR3(5, 0, 0), 20.0f, found);
    EXPECT_EQ(found, (ObjectList{high, low}));
}

// Ray and sphere queries through the tree find what a test of every object
// finds: the same nearest hit and the same objects.
TEST_F(LevelBranchTest, QueriesMatchATestOfEveryObject) {
    // A fixed seed keeps the 300 boxes and 400 queries the same on every run.
    std::mt19937 random(20240531);
    std::uniform_real_distribution<float> place(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.2f, 4.0f);
    std::uniform_int_distribution<int> material(0, 4);
    for (int i = 0; i < 300; ++i) {
        Mesh("o" + std::to_string(i), D3DXVECTOR3(place(random), place(random), place(random)), material(random),
             D3DXVECTOR3(size(random), size(random), size(random)));
    }
    const CPRefPtr<CPLevelBranch> root = Tree();
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        RayQuery query;
        query.origin = D3DXVECTOR3(place(random), place(random), place(random));
        const D3DXVECTOR3 towards(place(random), place(random), place(random));
        plat::gfxx::D3DXVec3Normalize(&query.direction, &towards);
        query.length = 30.0f + size(random) * 20.0f;
        // The copy gives the every-object pass the same origin, direction and length the tree
        // query starts with.
        RayQuery every = query;
        const bool treeHit = root->IntersectRay(query);
        bool everyHit = false;
        for (const CPRefPtr<CPGameObject>& object : objects) {
            // The object's call comes before the || so no object is skipped once a hit is found;
            // the same every query goes to each object in turn and must end with the tree's
            // hitObject and length.
            everyHit = object->IntersectRay(every) || everyHit;
        }
        ASSERT_EQ(treeHit, everyHit) << "ray " << i;
        EXPECT_EQ(query.hitObject, every.hitObject) << "ray " << i;
        EXPECT_EQ(query.length, every.length) << "ray " << i;
        hits += treeHit ? 1 : 0;

        const D3DXVECTOR3 centre(place(random), place(random), place(random));
        const float radius = size(random) * 3.0f;
        ObjectList found;
        root->QuerySphere(centre, radius, found);
        ObjectList expected;
        for (const CPRefPtr<CPGameObject>& object : objects) {
            if (object->GetPickBox().IntersectsSphere(centre, radius)) {
                expected.push_back(object);
            }
        }
        // Tree order differs from list order, so both lists are sorted by address before
        // comparing.
        const auto byAddress = [](const CPRefPtr<CPGameObject>& a, const CPRefPtr<CPGameObject>& b) {
            return a.Get() < b.Get();
        };
        std::sort(found.begin(), found.end(), byAddress);
        std::sort(expected.begin(), expected.end(), byAddress);
        EXPECT_EQ(found, expected) << "sphere " << i;
    }
    EXPECT_GT(hits, 40) << "the rays must hit something to tell";
}

}  // namespace
