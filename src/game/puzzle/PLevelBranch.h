#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Render/PMaterial.h"
#include "core/PRefPtr.h"
#include "platform/gfxx/Math.h"
#include "scene/BoundingBox.h"
#include "scene/PGameObject.h"

struct RayQuery;

// A node of the tree that holds a level's scenery. Each node bounds its
// objects with one box and knows the distinct materials of their static
// meshes; an inner node splits its objects in two along the axis that
// leaves the fewest materials in the halves, so queries skip whole
// subtrees the box test rules out. An inner node keeps its objects too.
class CPLevelBranch : public CPRefObject {
public:
    using ObjectList = std::vector<CPRefPtr<CPGameObject>>;

    // Objects join the world with this order key.
    static constexpr int32_t kWorldOrderKey = 200;

    CPLevelBranch();
    ~CPLevelBranch() override;

    int32_t GetObjectSize() const override { return sizeof(CPLevelBranch); }
    const char* GetTypeName() const override { return "CPLevelBranch"; }

    // Takes the objects, bounds them, puts their subtrees into the world,
    // gathers the materials and sorts the objects into static and dynamic.
    // Called once per node.
    void SetObjects(const ObjectList& objects);
    // Splits the node until no axis separates a leaf's objects.
    void Build(int32_t depth);

    // The objects of every node the segment reaches; true on any hit. Both
    // children are always tested, the high one first.
    bool IntersectRay(RayQuery& query) const;
    // Appends every object of the subtree whose collision box meets the
    // sphere, the high child's before the low child's.
    void QuerySphere(const plat::gfxx::D3DXVECTOR3& centre, float radius, ObjectList& result) const;
    // Takes the node's moving objects out of the world; the lists stay.
    void RemoveDynamicObjects();

    bool HasBox() const { return hasBox_; }
    const BoundingBox& GetBox() const { return box_; }
    const CPRefPtr<CPLevelBranch>& GetHighChild() const { return highChild_; }
    const CPRefPtr<CPLevelBranch>& GetLowChild() const { return lowChild_; }
    const ObjectList& GetObjects() const { return objects_; }
    const ObjectList& GetStaticObjects() const { return staticObjects_; }
    const ObjectList& GetDynamicObjects() const { return dynamicObjects_; }
    uint32_t GetMaterialCount() const { return static_cast<uint32_t>(materials_.size()); }

private:
    struct Children {
        CPRefPtr<CPLevelBranch> high;
        CPRefPtr<CPLevelBranch> low;

        uint32_t MaterialCount() const { return high->GetMaterialCount() + low->GetMaterialCount(); }
    };

    void RegisterSubtree(const ObjectList& subtree);
    void AddMaterial(const CPRefPtr<CPMaterial>& material);
    void SortObjects();
    // The two halves along an axis (0 x, 1 y, 2 z) about the midpoint of
    // the objects' centres; none when one half would be empty.
    bool SplitAlong(int axis, float midpoint, Children& children) const;
    bool IsLeaf() const { return !highChild_; }

    std::unordered_map<const CPMaterial*, CPRefPtr<CPMaterial>> materials_;
    BoundingBox box_;
    bool hasBox_ = false;
    CPRefPtr<CPLevelBranch> highChild_;
    CPRefPtr<CPLevelBranch> lowChild_;
    ObjectList objects_;
    ObjectList dynamicObjects_;
    ObjectList staticObjects_;
};
