/*
 * Builds a tree of boxes over scenery objects so that ray and sphere queries can skip whole groups
 * of them. SetObjects bounds a node's objects with one merged box and registers each non-group
 * object of their subtrees with the world and physics. It also records the distinct materials of
 * static meshes and sorts the objects into static and dynamic lists. Build then halves the list at
 * the midpoint of the object centres, keeps the axis whose halves hold the fewest materials in
 * total, and recurses into both halves. Queries descend only into nodes whose box passes the test,
 * and objects are tested only at leaves.
 */
#include "game/puzzle/PLevelBranch.h"

#include <algorithm>

#include "Render/PRender.h"
#include "core/Settings.h"
#include "scene/RayQuery.h"

using plat::gfxx::D3DXVECTOR3;

namespace {

constexpr size_t kMaterialBuckets = 100;
// Scenery with a body joins the simulation with this geometry value.
constexpr uint32_t kPhysicsMode = 2;

// Any axis other than 0 or 1 reads z.
float Component(const D3DXVECTOR3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

const D3DXVECTOR3& CentreOf(const CPRefPtr<CPGameObject>& object) { return object->GetBoundsBox().centre; }

}  // namespace

CPLevelBranch::CPLevelBranch() : materials_(kMaterialBuckets) {}

CPLevelBranch::~CPLevelBranch() {
    staticObjects_.clear();
    dynamicObjects_.clear();
    objects_.clear();
    highChild_ = nullptr;
    lowChild_ = nullptr;
    materials_.clear();
}

void CPLevelBranch::SetObjects(const ObjectList& objects) {
    objects_ = objects;
    // An empty list leaves hasBox_ false, so both queries return at once on this node.
    if (objects_.empty()) {
        return;
    }
    box_ = objects_.front()->GetBoundsBox();
    for (size_t i = 1; i < objects_.size(); ++i) {
        box_.Merge(objects_[i]->GetBoundsBox());
    }
    hasBox_ = true;
    ObjectList subtree;
    for (const CPRefPtr<CPGameObject>& object : objects_) {
        object->CollectSubtree(subtree);
    }
    RegisterSubtree(subtree);
    SortObjects();
}

// Groups only hold other objects: they neither enter the world nor carry
// a material. Activating a body or adding an object twice does nothing.
void CPLevelBranch::RegisterSubtree(const ObjectList& subtree) {
    for (const CPRefPtr<CPGameObject>& entry : subtree) {
        if (entry->GetKind() == CPGameObject::KindGroup) {
            continue;
        }
        // Only collidable objects that also have physics data are activated.
        if (entry->IsCollidable() && entry->GetPhysicData()) {
            entry->GetPhysicData()->Activate(kPhysicsMode);
        }
        entry->Add(kWorldOrderKey);
        // Every non-group object joins the world, but only static meshes add materials to the
        // count.
        if (!entry->IsStatic() || entry->GetKind() != CPGameObject::KindMesh) {
            continue;
        }
        if (const CPRefPtr<CPRenderable>& part = entry->GetRenderable()) {
            AddMaterial(part->GetMaterial());
        }
        if (entry->HasShadow()) {
            AddMaterial(entry->GetShadowMaterial());
        }
    }
}

void CPLevelBranch::AddMaterial(const CPRefPtr<CPMaterial>& material) {
    if (material) {
        // The map is keyed by the raw pointer, so a material shared by many meshes counts once;
        // emplace leaves an existing entry untouched.
        materials_.emplace(material.Get(), material);
    }
}

void CPLevelBranch::SortObjects() {
    // Without the static setting or a renderer, staticBlock stays empty and the objects are only
    // sorted into the two lists.
    CPRender* const render = g_Settings.staticMode != 0 ? GetRender() : nullptr;
    const CPRefPtr<CPRenderBlock> staticBlock = render != nullptr ? render->GetStaticBlock() : nullptr;
    for (const CPRefPtr<CPGameObject>& object : objects_) {
        if (object->IsStatic() && staticBlock) {
            staticBlock->CollectObject(*object);
        }
        (object->IsStatic() ? staticObjects_ : dynamicObjects_).push_back(object);
    }
}

void CPLevelBranch::Build(int32_t depth) {
    if (objects_.empty()) {
        return;
    }
    D3DXVECTOR3 low = CentreOf(objects_.front());
    D3DXVECTOR3 high = low;
    for (const CPRefPtr<CPGameObject>& object : objects_) {
        const D3DXVECTOR3& centre = CentreOf(object);
        low = D3DXVECTOR3(std::min(low.x, centre.x), std::min(low.y, centre.y), std::min(low.z, centre.z));
        high = D3DXVECTOR3(std::max(high.x, centre.x), std::max(high.y, centre.y), std::max(high.z, centre.z));
    }
    // For example, centres at x = 0, 4 and 10 give a midpoint of 5, so 0 and 4 go low and 10 goes
    // high.
    const D3DXVECTOR3 midpoint = (low + high) * 0.5f;
    Children chosen;
    for (int axis = 0; axis < 3; ++axis) {
        Children candidate;
        if (!SplitAlong(axis, Component(midpoint, axis), candidate)) {
            continue;
        }
        // The first successful split is always taken; the strict < keeps the earlier axis on a
        // tie, so x wins over y and y wins over z.
        if (!chosen.high || candidate.MaterialCount() < chosen.MaterialCount()) {
            chosen = candidate;
        }
    }
    // If every axis leaves one side empty, for instance when all centres coincide, the node stays
    // a leaf.
    if (!chosen.high) {
        return;
    }
    highChild_ = chosen.high;
    lowChild_ = chosen.low;
    highChild_->Build(depth + 1);
    lowChild_->Build(depth + 1);
}

// A centre on the midpoint goes to the low half.
bool CPLevelBranch::SplitAlong(int axis, float midpoint, Children& children) const {
    ObjectList high;
    ObjectList low;
    for (const CPRefPtr<CPGameObject>& object : objects_) {
        (Component(CentreOf(object), axis) > midpoint ? high : low).push_back(object);
    }
    // Refusing an empty half makes each child strictly smaller than its parent, which ends the
    // recursion.
    if (high.empty() || low.empty()) {
        return false;
    }
    children.high = new CPLevelBranch();
    children.high->SetObjects(high);
    children.low = new CPLevelBranch();
    children.low->SetObjects(low);
    return true;
}

bool CPLevelBranch::IntersectRay(RayQuery& query) const {
    if (!hasBox_ || !box_.IntersectsSegment(query.origin, query.direction, query.length)) {
        return false;
    }
    if (!IsLeaf()) {
        // Both results are computed before they are combined, so the || cannot skip the low child.
        const bool highHit = highChild_->IntersectRay(query);
        const bool lowHit = lowChild_->IntersectRay(query);
        return highHit || lowHit;
    }
    bool hit = false;
    for (const CPRefPtr<CPGameObject>& object : objects_) {
        // The call comes first so that an earlier hit does not stop the remaining objects from
        // being tested.
        hit = object->IntersectRay(query) || hit;
    }
    return hit;
}

void CPLevelBranch::QuerySphere(const D3DXVECTOR3& centre, float radius, ObjectList& result) const {
    if (!hasBox_ || !box_.IntersectsSphere(centre, radius)) {
        return;
    }
    // An inner node's objects are exactly its two children's together, so only leaves test objects
    // and no object is appended twice.
    if (!IsLeaf()) {
        highChild_->QuerySphere(centre, radius, result);
        lowChild_->QuerySphere(centre, radius, result);
        return;
    }
    for (const CPRefPtr<CPGameObject>& object : objects_) {
        if (object->GetPickBox().IntersectsSphere(centre, radius)) {
            result.push_back(object);
        }
    }
}

void CPLevelBranch::RemoveDynamicObjects() {
    // Only this node's own list is walked; the children are not visited.
    for (const CPRefPtr<CPGameObject>& object : dynamicObjects_) {
        object->Remove();
    }
}
